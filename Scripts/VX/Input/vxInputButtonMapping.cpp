/*
 * Turns keys and axes into two answers, held and just went down. Key mappings pass both questions
 * straight to Input. An axis gives only a value, so its mapping samples it in Update and keeps the
 * previous state to find the moment of the press. A mapping list puts the same question to its
 * mappings in order and stops at the first yes.
 */
#include "Scripts/VX/Input/vxInputButtonMapping.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Input;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace vx
{
bool vxInputButtonMapping_KeyCode::GetButtonDown()
{
    return Input::GetKeyDown(keyCode);
}

bool vxInputButtonMapping_KeyCode::GetButton()
{
    return Input::GetKey(keyCode);
}

// The stored answer stands until the next Update, so every reader in between gets the same one.
// Code that runs before this Update in a frame still sees the edge from the frame before.
bool vxInputButtonMapping_Axis::GetButtonDown()
{
    return m_bButtonDown;
}

bool vxInputButtonMapping_Axis::GetButton()
{
    const float value = Input::GetAxis(axisName);
    // Both comparisons are strict, so an axis at rest on 0 is held in neither direction. There is
    // no threshold here: 0.1 already holds Positive, and -0.1 holds Negative.
    return axisDirection == EAxisDirection::Positive ? value > 0.0F : value < 0.0F;
}

void vxInputButtonMapping_Axis::Update()
{
    const bool held = GetButton();
    // True only on the step from released to held. Held readings of no, yes, yes, no, yes give
    // down readings of no, yes, no, no, yes. This has to come before m_bButtonWasPressed is
    // overwritten, or the two terms would cancel and no press would ever show.
    m_bButtonDown = held && !m_bButtonWasPressed;
    m_bButtonWasPressed = held;
}

namespace
{
// A gap in the scene's list is passed over rather than ending every read of the button.
bool AnyMapping(Ref<System::Collections::Generic::List<vxInputButtonMapping>> mappings, bool (vxInputButtonMapping::*read)())
{
    // The call through the member pointer is virtual, so each mapping's own override answers. The
    // reads change no state, so stopping early loses nothing. An empty list gives false.
    for (const Ref<vxInputButtonMapping>& mapping : *mappings)
        if (Object::op_Implicit(mapping) && ((*mapping).*read)())
            return true;
    return false;
}
} // namespace

bool vxInputButtonMappingList::GetButton()
{
    return AnyMapping(inputButtonMappings, &vxInputButtonMapping::GetButton);
}

// Each mapping judges its own edge, so the list can go down again while already held: with a key
// kept down, pushing a mapped axis reports a new press.
bool vxInputButtonMappingList::GetButtonDown()
{
    return AnyMapping(inputButtonMappings, &vxInputButtonMapping::GetButtonDown);
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx::vxInputButtonMapping_Axis, EAxisDirection)
{
    c.Value("Positive", vx::vxInputButtonMapping_Axis::EAxisDirection::Positive);
    c.Value("Negative", vx::vxInputButtonMapping_Axis::EAxisDirection::Negative);
}

OXBIND_DEFINE_CLASS(vx, vxInputButtonMapping)
void vx::vxInputButtonMapping::Bind(ClassBuilder<vxInputButtonMapping>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputButtonMapping"_s);
    // The base answers false to both questions, so a plain mapping in a list adds nothing. The
    // derived classes register their overrides under these same names.
    c.Virtual("GetButtonDown", &vxInputButtonMapping::GetButtonDown);
    c.Virtual("GetButton", &vxInputButtonMapping::GetButton);
}

OXBIND_DEFINE_CLASS(vx, vxInputButtonMapping_KeyCode)
void vx::vxInputButtonMapping_KeyCode::Bind(ClassBuilder<vxInputButtonMapping_KeyCode>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputButtonMapping_KeyCode"_s);
    c.Field("keyCode", &vxInputButtonMapping_KeyCode::keyCode);
    c.Override("GetButtonDown", &vxInputButtonMapping_KeyCode::GetButtonDown);
    c.Override("GetButton", &vxInputButtonMapping_KeyCode::GetButton);
}

OXBIND_DEFINE_CLASS(vx, vxInputButtonMapping_Axis)
void vx::vxInputButtonMapping_Axis::Bind(ClassBuilder<vxInputButtonMapping_Axis>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputButtonMapping_Axis"_s);
    c.Field("axisName", &vxInputButtonMapping_Axis::axisName);
    c.Field("axisDirection", &vxInputButtonMapping_Axis::axisDirection);
    // The two edge-tracking flags are bound as private; Update is what writes them.
    c.Field("m_bButtonWasPressed", &vxInputButtonMapping_Axis::m_bButtonWasPressed, Access::Private);
    c.Field("m_bButtonDown", &vxInputButtonMapping_Axis::m_bButtonDown, Access::Private);
    c.Override("GetButtonDown", &vxInputButtonMapping_Axis::GetButtonDown);
    c.Override("GetButton", &vxInputButtonMapping_Axis::GetButton);
    c.Method("Update", &vxInputButtonMapping_Axis::Update, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxInputButtonMappingList)
void vx::vxInputButtonMappingList::Bind(ClassBuilder<vxInputButtonMappingList>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputButtonMappingLists"_s);
    c.Field("inputButtonMappings", &vxInputButtonMappingList::inputButtonMappings);
    c.Method("GetButton", &vxInputButtonMappingList::GetButton);
    c.Method("GetButtonDown", &vxInputButtonMappingList::GetButtonDown);
}
