// QuarnEngine.Event: the script event's own native input record (owned through m_Ptr), the type as
// the GUI state lets controls see it, and the GUI event queue; the records the GUI's wrappers own.
#include <set>

#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/GUIRecords.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Event.h"

namespace
{
std::set<void*>& HeldRecords()
{
    static std::set<void*>* const records = new std::set<void*>();
    return *records;
}
} // namespace

void GUIRecords::Hold(void* record)
{
    HeldRecords().insert(record);
}

bool GUIRecords::Release(void* record)
{
    return HeldRecords().erase(record) == 1;
}

size_t GUIRecords::HeldCount()
{
    return HeldRecords().size();
}

GUIState& GUIRecords::State()
{
    if (GUIState* state = GetGUIStatePtr())
        return *state;
    InitGUIState();
    return GetGUIState();
}

namespace
{
using EventSelf = ScriptingObjectWithIntPtrField<InputEvent>;

InputEvent& GetRef(EventSelf self)
{
    return GUIRecords::Get(self);
}

void Event_CUSTOM_Init(EventSelf self)
{
    if (self.IsNull())
        return;
    InputEvent* event = GUIRecords::Held(new InputEvent());
    event->Init();
    self.SetPtr(event);
}

// Clears m_Ptr, so that a second release frees nothing.
void Event_CUSTOM_Cleanup(EventSelf self)
{
    if (self.IsNull())
        return;
    GUIState* state = GetGUIStatePtr();
    // The GUI state must not keep reading a record that is gone.
    if (state != nullptr && self.GetPtr() != nullptr && state->m_CurrentEvent == self.GetPtr())
        state->Internal_SetManagedEvent(nullptr);
    GUIRecords::Free(self);
}

QuarnEngine::EventType Event_Get_Custom_PropRawType(EventSelf self)
{
    return QuarnEngine::EventType(GetRef(self).type);
}

QuarnEngine::EventType Event_Get_Custom_PropType(EventSelf self)
{
    InputEvent& event = GetRef(self);
    return QuarnEngine::EventType(IMGUI::GetEventType(GUIRecords::State(), event));
}

QuarnEngine::EventType Event_CUSTOM_GetTypeForControl(EventSelf self, int32_t controlID)
{
    InputEvent& event = GetRef(self);
    return QuarnEngine::EventType(IMGUI::GetEventTypeForControl(GUIRecords::State(), event, controlID));
}

void Event_CUSTOM_Internal_GetMousePosition(EventSelf self, Vector2f& value)
{
    value = GetRef(self).mousePosition;
}

void Event_CUSTOM_Internal_GetMouseDelta(EventSelf self, Vector2f& value)
{
    value = GetRef(self).delta;
}

QuarnEngine::EventModifiers Event_Get_Custom_PropModifiers(EventSelf self)
{
    return QuarnEngine::EventModifiers(GetRef(self).modifiers);
}

char16_t Event_Get_Custom_PropCharacter(EventSelf self)
{
    return char16_t(GetRef(self).character);
}

ScriptingString* Event_Get_Custom_PropCommandName(EventSelf self)
{
    const char* name = GetRef(self).commandString;
    return scripting_string_new(name != nullptr ? name : "");
}

QuarnEngine::KeyCode Event_Get_Custom_PropKeyCode(EventSelf self)
{
    return QuarnEngine::KeyCode(GetRef(self).keycode);
}

void Event_CUSTOM_Use(EventSelf self)
{
    GetRef(self).type = InputEvent::kUsed;
}

bool Event_CUSTOM_PopEvent(EventSelf outEvent)
{
    return GetGUIEventManager().PopEvent(GetRef(outEvent));
}

// A null pointer would quietly fall back to the state's own record: the script side always passes
// its master event's.
void Event_CUSTOM_Internal_SetNativeEvent(intptr_t pointer)
{
    GUIRecords::State().Internal_SetManagedEvent(&GUIRecords::At<InputEvent>(pointer));
}
} // namespace

QUARN_ICALLS_GUIEVENT(QUARN_DEFINE_ICALL_REGISTRAR)
