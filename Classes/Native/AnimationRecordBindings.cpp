// QuarnEngine.AnimationCurve and QuarnEngine.AnimationEvent: script objects that hold a native curve
// or event record in their first field (m_Ptr). A curve belongs to its script object; an event to
// the script object that made it, or to a clip when the engine hands its own record to an event
// method (the dispatcher clears m_Ptr when the call returns).
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <unordered_set>

#include "Classes/Native/BindingSignature.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Animation.h"

namespace
{
using CurveSelf = ScriptingObjectWithIntPtrField<AnimationCurveTpl<float>>;
using EventSelf = ScriptingObjectWithIntPtrField<AnimationEvent>;

// Keys cross as 16-byte records in the engine's order.
static_assert(sizeof(QuarnEngine::Keyframe) == sizeof(KeyframeTpl<float>));
static_assert(offsetof(QuarnEngine::Keyframe, m_Time) == offsetof(KeyframeTpl<float>, time));
static_assert(offsetof(QuarnEngine::Keyframe, m_Value) == offsetof(KeyframeTpl<float>, value));
static_assert(offsetof(QuarnEngine::Keyframe, m_InTangent) == offsetof(KeyframeTpl<float>, inSlope));
static_assert(offsetof(QuarnEngine::Keyframe, m_OutTangent) == offsetof(KeyframeTpl<float>, outSlope));

// The records scripts own. The run time runs no finaliser at shutdown, so the records of owners still
// alive then are never freed: this list holds them, so that a leak check at exit tells them from lost
// ones. Finalisers release records on the main thread; the lock keeps the list whole whatever thread.
std::mutex s_OwnedRecordsLock;
std::unordered_set<void*>& OwnedRecords()
{
    static std::unordered_set<void*>* records = new std::unordered_set<void*>;
    return *records;
}
void HoldRecord(void* record)
{
    std::lock_guard<std::mutex> lock(s_OwnedRecordsLock);
    OwnedRecords().insert(record);
}
void DropRecord(void* record)
{
    std::lock_guard<std::mutex> lock(s_OwnedRecordsLock);
    OwnedRecords().erase(record);
}

// ---- Curves ---------------------------------------------------------------------------------------

void AnimationCurve_CUSTOM_Init(CurveSelf self, ScriptingArray* keys)
{
    if (self.IsNull())
        return;
    AnimationCurveTpl<float>* curve = QUARN_NEW(AnimationCurveTpl<float>, kMemAnimation)();
    HoldRecord(curve);
    self.SetPtr(curve);
    if (keys == nullptr)
        return;
    const size_t count = scripting_array_length(keys);
    const KeyframeTpl<float>* first =
        count != 0 ? static_cast<const KeyframeTpl<float>*>(scripting_array_element_ptr(keys, 0, int(sizeof(KeyframeTpl<float>)))) : nullptr;
    curve->GetKeys().assign(first, first + count);
    curve->InvalidateCache();
    std::sort(curve->GetKeys().begin(), curve->GetKeys().end(),
              [](const KeyframeTpl<float>& a, const KeyframeTpl<float>& b) { return a.time < b.time; });
    curve->InvalidateCache();
}

// Clears m_Ptr, so that a second release (a direct call, then the finaliser) frees nothing.
void AnimationCurve_CUSTOM_Cleanup(CurveSelf self)
{
    if (AnimationCurveTpl<float>* curve = self.GetPtr())
    {
        self.SetPtr(nullptr);
        DropRecord(curve);
        QUARN_DELETE(curve, kMemAnimation);
    }
}

// ---- Events ---------------------------------------------------------------------------------------

AnimationEvent& EventOf(EventSelf self)
{
    AnimationEvent* event = self.GetPtr();
    if (event == nullptr)
        Scripting::RaiseNullException("Animation Event is out of scope");
    return *event;
}

void AnimationEvent_CUSTOM_Create(EventSelf self)
{
    if (self.IsNull())
        return;
    AnimationEvent* event = QUARN_NEW(AnimationEvent, kMemAnimation)();
    HoldRecord(event);
    self.SetPtr(event);
}

// Clears m_Ptr as well: a second call frees nothing.
void AnimationEvent_CUSTOM_Destroy(EventSelf self)
{
    if (AnimationEvent* event = self.GetPtr())
    {
        self.SetPtr(nullptr);
        DropRecord(event);
        QUARN_DELETE(event, kMemAnimation);
    }
}

ScriptingString* AnimationEvent_Get_Custom_PropData(EventSelf self)
{
    const std::string& text = EventOf(self).stringParameter;
    return scripting_string_new(text.c_str(), unsigned(text.size()));
}

void AnimationEvent_Set_Custom_PropData(EventSelf self, ICallString value)
{
    EventOf(self).stringParameter = value.AsUTF8();
}

ScriptingString* AnimationEvent_Get_Custom_PropStringParameter(EventSelf self)
{
    return AnimationEvent_Get_Custom_PropData(self);
}

void AnimationEvent_Set_Custom_PropStringParameter(EventSelf self, ICallString value)
{
    AnimationEvent_Set_Custom_PropData(self, value);
}

ScriptingString* AnimationEvent_Get_Custom_PropFunctionName(EventSelf self)
{
    const std::string& text = EventOf(self).functionName;
    return scripting_string_new(text.c_str(), unsigned(text.size()));
}

void AnimationEvent_Set_Custom_PropFunctionName(EventSelf self, ICallString value)
{
    EventOf(self).functionName = value.AsUTF8();
}

float AnimationEvent_Get_Custom_PropFloatParameter(EventSelf self)
{
    return EventOf(self).floatParameter;
}

void AnimationEvent_Set_Custom_PropFloatParameter(EventSelf self, float value)
{
    EventOf(self).floatParameter = value;
}

int32_t AnimationEvent_Get_Custom_PropIntParameter(EventSelf self)
{
    return EventOf(self).intParameter;
}

void AnimationEvent_Set_Custom_PropIntParameter(EventSelf self, int32_t value)
{
    EventOf(self).intParameter = value;
}

float AnimationEvent_Get_Custom_PropTime(EventSelf self)
{
    return EventOf(self).time;
}

void AnimationEvent_Set_Custom_PropTime(EventSelf self, float value)
{
    EventOf(self).time = value;
}

int AnimationEvent_Get_Custom_PropMessageOptions(EventSelf self)
{
    return EventOf(self).messageOptions;
}

void AnimationEvent_Set_Custom_PropMessageOptions(EventSelf self, int value)
{
    EventOf(self).messageOptions = value;
}

ScriptingObject* AnimationEvent_Get_Custom_PropObjectReferenceParameter(EventSelf self)
{
    Object* target = EventOf(self).objectReferenceParameter;
    return target != nullptr ? Scripting::ScriptingWrapperFor(target) : nullptr;
}

// Any engine object; a null or destroyed one stores 0.
void AnimationEvent_Set_Custom_PropObjectReferenceParameter(EventSelf self, ReadOnlyScriptingObjectOfType<Object> value)
{
    AnimationEvent& event = EventOf(self);
    Object* target = value.GetPtr();
    event.objectReferenceParameter = PPtr<Object>(target != nullptr ? target->GetInstanceID() : 0);
}

ScriptingObject* AnimationEvent_Get_Custom_PropAnimationState(EventSelf self)
{
    AnimationState* state = EventOf(self).stateSender;
    if (state == nullptr)
        return nullptr;
    return Scripting::TrackedReferenceBaseToScriptingObjectImpl(state, QuarnEngine::AnimationState::StaticClass());
}
} // namespace

QUARN_ICALLS_ANIMATION_RECORDS(QUARN_DEFINE_ICALL_REGISTRAR)
