/*
 * Registers the particle struct with Oxbind: its fields first, then the properties that read and
 * write them.
 */
#include "Scripts/QuarnEngine/Particle.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Particle;

OXBIND_DEFINE_STRUCT(QuarnEngine, Particle)
void Particle::Bind(ClassBuilder<Particle>& c)
{
    // The fields are private for scripts although the C++ struct leaves them public, which makes
    // the properties below the script's way in.
    c.Field("m_Position", &Particle::m_Position, Access::Private);
    c.Field("m_Velocity", &Particle::m_Velocity, Access::Private);
    c.Field("m_Size", &Particle::m_Size, Access::Private);
    c.Field("m_Rotation", &Particle::m_Rotation, Access::Private);
    c.Field("m_AngularVelocity", &Particle::m_AngularVelocity, Access::Private);
    c.Field("m_Energy", &Particle::m_Energy, Access::Private);
    c.Field("m_StartEnergy", &Particle::m_StartEnergy, Access::Private);
    c.Field("m_Color", &Particle::m_Color, Access::Private);
    // Each property name is the field name without m_ and with a lower-case first letter, so
    // m_StartEnergy becomes startEnergy. A new field needs an entry in both groups to be reachable
    // in the same way.
    c.Property("position", &Particle::get_position, &Particle::set_position);
    c.Property("velocity", &Particle::get_velocity, &Particle::set_velocity);
    c.Property("energy", &Particle::get_energy, &Particle::set_energy);
    c.Property("startEnergy", &Particle::get_startEnergy, &Particle::set_startEnergy);
    c.Property("size", &Particle::get_size, &Particle::set_size);
    c.Property("rotation", &Particle::get_rotation, &Particle::set_rotation);
    c.Property("angularVelocity", &Particle::get_angularVelocity, &Particle::set_angularVelocity);
    c.Property("color", &Particle::get_color, &Particle::set_color);
}
