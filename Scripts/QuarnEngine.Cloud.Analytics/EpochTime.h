// QuarnEngine.Cloud.Analytics.EpochTime: the analytics client's time stamp (Unix milliseconds), a
// process-wide current instant that can be pinned, and the device zone's offset as minutes and as
// "GMT" text. Main thread only; the process-wide state is not locked.
#pragma once

#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/String.h"

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Ref;

class EpochTime final : public System::Object
{
    OXBIND_CLASS(EpochTime, System::Object)
public:
    explicit EpochTime(int64_t unixTimeInMilliseconds) : _UnixMilliseconds(unixTimeInMilliseconds) {}
    explicit EpochTime(System::DateTime time) : _UnixMilliseconds(ToEpochTimeMilliseconds(time)) {}

    int64_t get_UnixMilliseconds() const { return _UnixMilliseconds; }
    void set_UnixMilliseconds(int64_t value) { _UnixMilliseconds = value; }

    static Ref<EpochTime> CreateFromNow();
    // Ticks since 1970-01-01 00:00:00 divided by 10000, truncated toward zero; the kind is not looked at.
    static int64_t ToEpochTimeMilliseconds(System::DateTime date);

    static System::DateTime get_UtcNow();
    static void set_UtcNow(System::DateTime value);
    static void UseSystemTime();

    static System::TimeSpan get_TimeZoneOffset();
    // A zone ahead of UTC gives a negative number (UTC+2: -120).
    static int32_t get_TimeZoneOffsetInMinutes();
    static Ref<System::String> get_TimeZoneStringInGMT();
    static void set_TimeZoneStringInGMT(Ref<System::String> value);

    Ref<System::String> ToString() override;
    // a - b in milliseconds, with 64-bit wrap-around.
    static int64_t op_Subtraction(Ref<EpochTime> a, Ref<EpochTime> b);

    // Tests only: the process-wide state as at start-up (nothing pinned, no zone text).
    static void ResetProcessState();

private:
    int64_t _UnixMilliseconds;

    static bool s_IsTimezoneSet;
    static Ref<System::String> s_Timezone;
    static bool s_IsUtcNowSet;
    static System::DateTime s_UtcNow;
};
} // namespace QuarnEngine::Cloud::Analytics
