/*
 * Draws buttons and labels inside an optional layout group of their own, centred on request.
 * Button and Label both open the group with BeginOrientation, place the control between flexible
 * spaces if asked, and close it with EndOrientation.
 */
#include "Scripts/VX/Utilities/vxGUILayoutUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GUILayout.h"

using Oxbind::ClassBuilder;
using QuarnEngine::GUILayout;
using QuarnEngine::GUILayoutOption;

namespace vx
{
// Previous opens no group, so the control lands in whichever group the caller has open.
void vxGUILayoutUtility::BeginOrientation(EGUILayoutOrientation a_eOrientation)
{
    if (a_eOrientation == EGUILayoutOrientation::Vertical)
        GUILayout::BeginVertical(nullptr);
    else if (a_eOrientation == EGUILayoutOrientation::Horizontal)
        GUILayout::BeginHorizontal(nullptr);
}

// Must receive the same orientation as the matching BeginOrientation, or the group opened there is
// not the one closed.
void vxGUILayoutUtility::EndOrientation(EGUILayoutOrientation a_eOrientation)
{
    if (a_eOrientation == EGUILayoutOrientation::Vertical)
        GUILayout::EndVertical();
    else if (a_eOrientation == EGUILayoutOrientation::Horizontal)
        GUILayout::EndHorizontal();
}

// The size is fixed: x becomes the width and y the height.
bool vxGUILayoutUtility::Button(Ref<System::String> a_oButtonLabel, QuarnEngine::Vector2 a_f2Size, EGUILayoutOrientation a_eOrientation,
                                bool a_bCentered)
{
    BeginOrientation(a_eOrientation);
    // Equal flexible space before and after the control centres it along the direction of the
    // enclosing group.
    if (a_bCentered)
        GUILayout::FlexibleSpace();
    // The result is held until the trailing space and the end of the group are issued. Returning
    // here would leave the group open.
    const bool pressed = GUILayout::Button(
        a_oButtonLabel, Oxbind::Array<GUILayoutOption>::New({GUILayout::Width(a_f2Size.x), GUILayout::Height(a_f2Size.y)}));
    if (a_bCentered)
        GUILayout::FlexibleSpace();
    EndOrientation(a_eOrientation);
    return pressed;
}

// Follows the same sequence as Button but passes no size options, so the layout decides the
// label's size.
void vxGUILayoutUtility::Label(Ref<System::String> a_oLabel, EGUILayoutOrientation a_eOrientation, bool a_bCentered)
{
    BeginOrientation(a_eOrientation);
    if (a_bCentered)
        GUILayout::FlexibleSpace();
    GUILayout::Label(a_oLabel, nullptr);
    if (a_bCentered)
        GUILayout::FlexibleSpace();
    EndOrientation(a_eOrientation);
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx, EGUILayoutOrientation)
{
    using O = vx::EGUILayoutOrientation;
    // Previous is the value for which BeginOrientation and EndOrientation do nothing.
    c.Value("Previous", O::Previous);
    c.Value("Horizontal", O::Horizontal);
    c.Value("Vertical", O::Vertical);
}

OXBIND_DEFINE_CLASS(vx, vxGUILayoutUtility)
void vx::vxGUILayoutUtility::Bind(ClassBuilder<vxGUILayoutUtility>& c)
{
    c.Method("BeginOrientation", &vxGUILayoutUtility::BeginOrientation);
    c.Method("EndOrientation", &vxGUILayoutUtility::EndOrientation);
    c.Method("Button", &vxGUILayoutUtility::Button);
    c.Method("Label", &vxGUILayoutUtility::Label);
}
