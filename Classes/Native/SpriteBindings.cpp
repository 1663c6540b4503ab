// QuarnEngine.Gradient: the life cycle of the native gradient a script gradient owns. (The sprite,
// sprite renderer and gizmo calls of this area come with their classes.)
#include "Classes/Native/BindingSignature.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Gradient.h"
#include "Scripts/QuarnEngine/Gradient.h"

namespace
{
void Gradient_CUSTOM_Init(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    if (self.IsNull())
        return;
    self.SetPtr(QUARN_NEW(GradientNEW, kMemDefault)());
}

// Clears m_Ptr, so that a second release (a direct call, then the finaliser) frees nothing.
void Gradient_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    if (GradientNEW* gradient = self.GetPtr())
    {
        self.SetPtr(nullptr);
        QUARN_DELETE(gradient, kMemDefault);
    }
}
} // namespace

QUARN_ICALLS_SPRITE(QUARN_DEFINE_ICALL_REGISTRAR)
