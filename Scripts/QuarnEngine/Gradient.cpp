/*
 * Ties the life of a native gradient to its managed object: construction calls Init, finalisation
 * calls Cleanup, and both pass the object itself to the engine. The two key structures are plain
 * data that is only registered here.
 */
#include "Scripts/QuarnEngine/Gradient.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Gradient;
using QuarnEngine::GradientAlphaKey;
using QuarnEngine::GradientColorKey;

Gradient::Gradient()
{
    Init();
}

// On entry from the constructor m_Ptr is still null, and the object is passed whole instead of
// that pointer.
void Gradient::Init()
{
    QuarnEngine::ICalls::Gradient_Init(this);
}

void Gradient::Cleanup()
{
    QuarnEngine::ICalls::Gradient_Cleanup(this);
}

void Gradient::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        Gradient* self;
        // Runs when Finalize leaves its scope, after Cleanup and also when Cleanup throws. The
        // qualified name bypasses virtual dispatch; a plain call would enter Gradient::Finalize
        // again and recurse.
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    Cleanup();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Gradient)
void Gradient::Bind(ClassBuilder<Gradient>& c)
{
    // Kept out of serialisation because an address means nothing outside the running process.
    c.Field("m_Ptr", &Gradient::m_Ptr, Access::Internal).NotSerialized();
    c.Method("Init", &Gradient::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &Gradient::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_STRUCT(QuarnEngine, GradientColorKey)
void GradientColorKey::Bind(ClassBuilder<GradientColorKey>& c)
{
    c.Field("color", &GradientColorKey::color);
    c.Field("time", &GradientColorKey::time);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, GradientAlphaKey)
void GradientAlphaKey::Bind(ClassBuilder<GradientAlphaKey>& c)
{
    c.Field("alpha", &GradientAlphaKey::alpha);
    c.Field("time", &GradientAlphaKey::time);
}
