/*
 * Turns the configured mapping lists into a dictionary and answers button queries from it. Each
 * query looks up the name, then passes the question to the list found. Awake has to fill the
 * dictionary first; until then each name counts as not pressed.
 */
#include "Scripts/VX/Input/vxInputMappingScheme.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
// Adds without clearing, so a second call with the same lists meets the names already stored and
// raises the duplicate key exception.
void vxInputMappingScheme::GetButtons()
{
    // Empty slots in the configured list are skipped, since their game object could not be asked
    // for a name.
    for (const Ref<vxInputButtonMappingList>& list : *inputButtonMappingLists)
        if (Object::op_Implicit(list))
            m_oInputButtonMappingLists->Add(list->get_gameObject()->get_name(), list);
}

bool vxInputMappingScheme::GetButton(Ref<String> a_oButtonName)
{
    Ref<vxInputButtonMappingList> list;
    // The && keeps a missed lookup from calling through the unset list.
    return m_oInputButtonMappingLists->TryGetValue(a_oButtonName, list) && list->GetButton();
}

bool vxInputMappingScheme::GetButtonDown(Ref<String> a_oButtonName)
{
    Ref<vxInputButtonMappingList> list;
    return m_oInputButtonMappingLists->TryGetValue(a_oButtonName, list) && list->GetButtonDown();
}

void vxInputMappingScheme::Awake()
{
    GetButtons();
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxInputMappingScheme)
void vx::vxInputMappingScheme::Bind(ClassBuilder<vxInputMappingScheme>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxInputMappingScheme"_s);
    c.Field("inputButtonMappingLists", &vxInputMappingScheme::inputButtonMappingLists);
    c.Field("m_oInputButtonMappingLists", &vxInputMappingScheme::m_oInputButtonMappingLists, Access::Private);
    c.Method("Awake", &vxInputMappingScheme::Awake, Access::Private);
    c.Method("GetButtons", &vxInputMappingScheme::GetButtons);
    c.Method("GetButton", &vxInputMappingScheme::GetButton);
    c.Method("GetButtonDown", &vxInputMappingScheme::GetButtonDown);
}
