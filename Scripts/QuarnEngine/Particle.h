// QuarnEngine.Particle: one particle of the legacy particle system, a property per field.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
// A plain value type: changing a copy leaves the original particle as it was until the copy is
// stored back.
struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    // The float members start at zero; the starting values of the vectors and the colour are left
    // to their own types.
    float m_Size = 0.0f;
    float m_Rotation = 0.0f;
    float m_AngularVelocity = 0.0f;
    float m_Energy = 0.0f;
    float m_StartEnergy = 0.0f;
    Color m_Color;

    // Returns a copy, so changing one component means get, modify, set.
    Vector3 get_position() const { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_energy() const { return m_Energy; }
    // Stored as given, with no clamping and no effect on m_StartEnergy: set_energy(3) on a new
    // particle leaves startEnergy at 0.
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }

    OXBIND_STRUCT(Particle)
};
} // namespace QuarnEngine
