// vx.vxInputManager: the scene's one input manager. It holds the schemes by name and the set that is
// active, and answers whether a named button is held, or went down this frame, in any active scheme.
// The names switched on (ActivateScheme) are kept for the whole run: a manager that awakes later
// starts with them.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/vxInputMappingScheme.h"

namespace vx
{
using Oxbind::Ref;

class vxInputManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxInputManager, QuarnEngine::MonoBehaviour)
public:
    using SchemeNames = System::Collections::Generic::HashSet<System::String>;

    Ref<System::Collections::Generic::List<vxInputMappingScheme>> inputMappingSchemes =
        Oxbind::New<System::Collections::Generic::List<vxInputMappingScheme>>();

    // False while no live manager exists.
    static bool GetButton(Ref<System::String> a_oButtonName);
    static bool GetButtonDown(Ref<System::String> a_oButtonName);
    static void ActivateScheme(Ref<System::String> a_oSchemeName, bool a_bActivate);
    static Ref<vxInputManager> get_Instance() { return ms_oInstance; }

    // Two schemes of one name: the second raises System.ArgumentException; the ones before it stay.
    void GetInputMappings();
    void SetActiveSchemes(Ref<SchemeNames> a_rSchemeNames);
    void SetActiveSchemes(Ref<System::Collections::Generic::List<System::String>> a_rSchemeNames);
    void AddToActiveScheme(Ref<System::String> a_oSchemeName);
    void RemoveFromActiveScheme(Ref<System::String> a_oSchemeName);

private:
    Ref<System::Collections::Generic::Dictionary<System::String, vxInputMappingScheme>> m_oInputMappingSchemes =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, vxInputMappingScheme>>();
    Ref<System::Collections::Generic::HashSet<vxInputMappingScheme>> m_oCurrentInputMappingSchemes =
        Oxbind::New<System::Collections::Generic::HashSet<vxInputMappingScheme>>();

    static Ref<SchemeNames> ms_oActiveInputMappingSchemeNames;
    static Ref<vxInputManager> ms_oInstance;

    static Ref<SchemeNames> ActiveSchemeNames();
    static bool HasInstance();
    void Awake();
};
} // namespace vx
