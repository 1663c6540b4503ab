// Alpha replaced on colours, materials and a renderer's own material; whether a callback is already
// subscribed to a callback list; and the one-value assets vxColorContainer and vxFloatContainer.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Events/QuarnAction.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"

namespace vx
{
using Oxbind::Ref;

class vxColorUtility : public System::Object
{
    OXBIND_CLASS(vxColorUtility, System::Object)
public:
    using Color = QuarnEngine::Color;

    static Color SetAlpha(Color a_oColor, float a_fAlpha);
    static void SetAlpha(Ref<QuarnEngine::Material> a_rMaterial, float a_fAlpha);
    // On the renderer's own copy of its material, never the shared one.
    static void SetAlpha(Ref<QuarnEngine::Renderer> a_rRenderer, float a_fAlpha);
    static Color ChangeAlpha(Color a_oColor, float a_fAlpha) { return SetAlpha(a_oColor, a_fAlpha); }
};

class vxDelegateUtility : public System::Object
{
    OXBIND_CLASS(vxDelegateUtility, System::Object)
public:
    // The same target and method somewhere in the list.
    static bool HasFunctionAlreadyBeenAddedToDelegate(Ref<QuarnEngine::Events::QuarnAction<>> a_rAction, Ref<QuarnEngine::Events::QuarnAction<>> a_rFunction);
};

class vxColorContainer : public QuarnEngine::ScriptableObject
{
    OXBIND_CLASS(vxColorContainer, QuarnEngine::ScriptableObject)
public:
    QuarnEngine::Color color;
};

class vxFloatContainer : public QuarnEngine::ScriptableObject
{
    OXBIND_CLASS(vxFloatContainer, QuarnEngine::ScriptableObject)
public:
    float value = 0.0F;
};
} // namespace vx
