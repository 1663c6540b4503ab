#pragma once
// The playback state of one clip inside a legacy Animation component: unwrapped and wrapped time,
// speed, wrap mode, weight with its fades, layer, blend mode, the transforms it is restricted to,
// the cursor into the clip's events and the curve table the component fills when it binds curves.
// Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class Transform;
namespace Quarn { class Component; }

enum AnimationWrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

// Wraps t into range by the mode; invalid modes (and 0) leave it as it is.
float WrapTime(float t, const std::pair<float, float>& range, int mode);

class AnimationState : public TrackedReferenceBase
{
public:
    // Event-cursor states (flag bits 9 and 10).
    enum EventState
    {
        kEventCursorValid = 0,
        kEventSeek = 1,
        kEventNoneAhead = 2,
        kEventPaused = 3
    };
    // Change bits the component collects.
    enum
    {
        kRebindDirtyMask = 1,
        kSortDirtyMask = 2
    };
    typedef std::map<PPtr<Transform>, bool> MixingTransforms;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void Stop();

    // Advances to the global time, fires the clip's events on the component's game object and
    // advances the fades; true when the state stopped in this call.
    bool UpdateAnimationState(double globalTime, Quarn::Component& component);
    bool UpdateFading(float deltaTime);
    bool UpdateBlendingWeight(float deltaTime, bool immediate);
    // Fires events up to the wrapped time limit; false when a handler changed the time or direction.
    bool FireEvents(float unused, float limit, bool forward, Quarn::Component& component, float baseWrappedTime,
                    float baseTime, bool mirrored);

    bool ShouldMixTransform(Transform& transform) const;
    void AddMixingTransform(Transform& transform, bool recursive);

    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    void** GetCurves() const { return m_Curves; }

    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);
    static void InitializeClass();
    static void CleanupClass();
    static bool UseQuarn32AnimationFixes() { return true; }
    static bool UseQuarn34AnimationFixes() { return true; }

    // ---- Attributes --------------------------------------------------------------------------

    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeightTarget() const { return m_WeightTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    float GetSpeed() const { return m_Speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetEventIndex() const { return m_EventIndex; }
    int GetEventState() const { return (m_Flags >> 9) & 3; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    float GetLength() const { return m_Range.second; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    bool GetEnabled() const { return Flag(kEnabledBit); }
    bool IsFading() const { return Flag(kFadingBit); }
    bool GetStopWhenFaded() const { return Flag(kStopWhenFadedBit); }
    bool GetAutoCleanup() const { return Flag(kAutoCleanupBit); }
    void SetAutoCleanup() { SetFlag(kAutoCleanupBit, true); }
    bool GetOwnsCurves() const { return Flag(kOwnsCurvesBit); }
    bool IsFadingOut() const { return Flag(kFadingOutBit); }
    bool ShouldCleanup() const { return Flag(kShouldCleanupBit); }
    void SetShouldCleanup() { SetFlag(kShouldCleanupBit, true); }
    bool HasEvents() const { return Flag(kHasEventsBit); }
    bool IsClone() const { return Flag(kIsCloneBit); }

private:
    enum FlagBit
    {
        kFadingBit = 0,
        kEnabledBit,
        kStopWhenFadedBit,
        kAutoCleanupBit,
        kOwnsCurvesBit,
        kFadingOutBit,
        kShouldCleanupBit,
        kHasEventsBit,
        kIsCloneBit
    };
    bool Flag(FlagBit bit) const { return (m_Flags & (1u << bit)) != 0; }
    void SetFlag(FlagBit bit, bool value)
    {
        m_Flags = uint16_t(value ? (m_Flags | (1u << bit)) : (m_Flags & ~(1u << bit)));
    }
    void SetEventState(int state) { m_Flags = uint16_t((m_Flags & ~(3u << 9)) | (unsigned(state) << 9)); }
    void UpdateStopTime();
    int EventCount() const;

    void** m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastGlobalTime;
    int m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_WeightTarget;
    uint16_t m_Flags;
    int m_EventIndex;
    int m_DirtyMask;
    int m_WrapMode;
    int m_BlendMode;
    float m_FadeSpeed;
    float m_UnstoppedWrappedTime;
    float m_UnstoppedWeight;
    std::pair<float, float> m_Range;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    MixingTransforms m_MixingTransforms;
};
