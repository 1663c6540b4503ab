// vx.vxInputMappingScheme: a named set of logical buttons (mapping lists), looked up by button name;
// the scheme's name is its game object's. The map is built once, in Awake.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/vxInputButtonMapping.h"

namespace vx
{
using Oxbind::Ref;

class vxInputMappingScheme : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxInputMappingScheme, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::Generic::List<vxInputButtonMappingList>> inputButtonMappingLists =
        Oxbind::New<System::Collections::Generic::List<vxInputButtonMappingList>>();

    // Two lists of one name: the second raises System.ArgumentException; the ones before it stay.
    void GetButtons();
    // False for a name the scheme does not define.
    bool GetButton(Ref<System::String> a_oButtonName);
    bool GetButtonDown(Ref<System::String> a_oButtonName);

private:
    Ref<System::Collections::Generic::Dictionary<System::String, vxInputButtonMappingList>> m_oInputButtonMappingLists =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, vxInputButtonMappingList>>();

    void Awake();
};
} // namespace vx
