/*
 * Replaces the alpha of a colour, a material or a renderer's material, and looks up a callback in
 * a callback list. The renderer overload of SetAlpha hands over to the material one, which in turn
 * uses the colour one, so the actual change is made in a single place.
 */
#include "Scripts/VX/Utilities/vxColorUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Color;
using QuarnEngine::Material;
using QuarnEngine::Renderer;
using Action = QuarnEngine::Events::QuarnAction<>;

namespace vx
{
// Works on a by-value copy, so the caller's colour is unchanged and the result must be used. Alpha
// is stored as given, without clamping.
Color vxColorUtility::SetAlpha(Color a_oColor, float a_fAlpha)
{
    a_oColor.a = a_fAlpha;
    return a_oColor;
}

void vxColorUtility::SetAlpha(Ref<Material> a_rMaterial, float a_fAlpha)
{
    // Reads the colour, changes it and writes it back, which keeps red, green and blue.
    a_rMaterial->set_color(SetAlpha(a_rMaterial->get_color(), a_fAlpha));
}

void vxColorUtility::SetAlpha(Ref<Renderer> a_rRenderer, float a_fAlpha)
{
    SetAlpha(a_rRenderer->get_material(), a_fAlpha);
}

bool vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate(Ref<Action> a_rAction, Ref<Action> a_rFunction)
{
    // A null action is a list with no subscribers, so nothing can be found in it.
    if (a_rAction == nullptr)
        return false;
    // Compares entry by entry and stops at the first equal one, so duplicates make no difference.
    for (const Ref<System::Delegate>& entry : *a_rAction->GetInvocationList())
        if (entry->Equals(a_rFunction))
            return true;
    return false;
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxColorUtility)
void vx::vxColorUtility::Bind(ClassBuilder<vxColorUtility>& c)
{
    c.Method("SetAlpha", Overload<Color(Color, float)>(&vxColorUtility::SetAlpha));
    c.Method("SetAlpha", Overload<void(Ref<Material>, float)>(&vxColorUtility::SetAlpha));
    c.Method("SetAlpha", Overload<void(Ref<Renderer>, float)>(&vxColorUtility::SetAlpha));
    // ChangeAlpha has a single signature, so it needs no Overload selector.
    c.Method("ChangeAlpha", &vxColorUtility::ChangeAlpha);
}

OXBIND_DEFINE_CLASS(vx, vxDelegateUtility)
void vx::vxDelegateUtility::Bind(ClassBuilder<vxDelegateUtility>& c)
{
    c.Method("HasFunctionAlreadyBeenAddedToDelegate", &vxDelegateUtility::HasFunctionAlreadyBeenAddedToDelegate);
}

OXBIND_DEFINE_CLASS(vx, vxColorContainer)
void vx::vxColorContainer::Bind(ClassBuilder<vxColorContainer>& c)
{
    c.Field("color", &vxColorContainer::color);
}

OXBIND_DEFINE_CLASS(vx, vxFloatContainer)
void vx::vxFloatContainer::Bind(ClassBuilder<vxFloatContainer>& c)
{
    c.Field("value", &vxFloatContainer::value);
}
