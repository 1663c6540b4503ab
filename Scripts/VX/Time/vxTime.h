// vx.vxTime: the framework's pausable time. Named pauses hold the engine's time scale at 0; what must
// keep moving during a pause reads DeltaTime, which falls back to the instance's own real-time step.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxTime : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTime, QuarnEngine::MonoBehaviour)
public:
    // delegate void OnPauseDelegate(bool a_bPause);
    class OnPauseDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnPauseDelegate, System::MulticastDelegate)
    public:
        void Invoke(bool a_bPause) { InvokeTyped<void>(a_bPause); }
    };

    // const string mc_oDefaultPauseName = "": the name of the overloads that take none.
    static Ref<System::String> DefaultPauseName();
    static Ref<OnPauseDelegate> onPause;

    float maxDeltaTime = 0.1F;

    static float get_DeltaTime();
    static bool get_Paused();
    static void set_Paused(bool value);
    static void Pause(Ref<System::String> a_rPauseName, bool a_bPause, bool a_bStackUpSamePause);
    static void Pause(bool a_bPause, bool a_bStackUpSamePause);
    static bool ContainsTheCurrentPauseName(Ref<System::Collections::Generic::List<System::String>> a_rPauseNames);
    static bool IsTheCurrentPauseName(Ref<System::String> a_rPauseName);

private:
    static Ref<vxTime> ms_oInstance;
    static bool ms_bApplicationEnd;

    float m_fDeltaTime = 0.0F;
    float m_fLastUpdateRealTime = 0.0F;
    Ref<System::Collections::Generic::List<System::String>> m_oPauseNamesStack =
        Oxbind::New<System::Collections::Generic::List<System::String>>();
    bool m_bPaused = false;

    static bool HasInstance();
    static void TryCreateInstanceIfNeeded();
    void _Pause(Ref<System::String> a_rPauseName, bool a_bPause, bool a_bStackUpSamePause);
    bool _ContainsTheCurrentPauseName(Ref<System::Collections::Generic::List<System::String>> a_rPauseNames);
    bool _IsTheCurrentPauseName(Ref<System::String> a_rPauseName);
    Ref<System::String> GetCurrentPauseName();
    // Removes the most recent occurrence of the name; whether there was one.
    bool RemoveLastPauseName(Ref<System::String> a_rPauseName);
    static void OnPause(bool a_bPause);

    void Awake();
    void Update();
    void OnDestroy();
    void OnApplicationQuit();
};
} // namespace vx
