/*
 * Converts instants to Unix milliseconds and supplies the current time and zone text for the
 * analytics client. Both can be replaced for the whole process: a flag beside each stored value
 * says whether it or the system's answer is used. CreateFromNow goes through get_UtcNow, so time
 * stamps made with it follow a pinned instant.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::DateTime;
using System::String;
using System::TimeSpan;

bool EpochTime::s_IsTimezoneSet = false;
Ref<String> EpochTime::s_Timezone;
bool EpochTime::s_IsUtcNowSet = false;
DateTime EpochTime::s_UtcNow;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, EpochTime)

void EpochTime::Bind(ClassBuilder<EpochTime>& c)
{
    c.Sealed();
    c.Field("<UnixMilliseconds>k__BackingField", &EpochTime::_UnixMilliseconds, Access::Private);
    c.StaticField("s_IsTimezoneSet", &EpochTime::s_IsTimezoneSet, Access::Private);
    c.StaticField("s_Timezone", &EpochTime::s_Timezone, Access::Private);
    c.StaticField("s_IsUtcNowSet", &EpochTime::s_IsUtcNowSet, Access::Private);
    c.StaticField("s_UtcNow", &EpochTime::s_UtcNow, Access::Private);
    c.Property("UnixMilliseconds", &EpochTime::get_UnixMilliseconds, &EpochTime::set_UnixMilliseconds);
    c.Method("CreateFromNow", &EpochTime::CreateFromNow);
    c.Method("ToEpochTimeMilliseconds", &EpochTime::ToEpochTimeMilliseconds);
    c.Property("UtcNow", &EpochTime::get_UtcNow, &EpochTime::set_UtcNow);
    c.Method("UseSystemTime", &EpochTime::UseSystemTime);
    c.Property("TimeZoneOffset", &EpochTime::get_TimeZoneOffset);
    c.Property("TimeZoneOffsetInMinutes", &EpochTime::get_TimeZoneOffsetInMinutes);
    c.Property("TimeZoneStringInGMT", &EpochTime::get_TimeZoneStringInGMT, &EpochTime::set_TimeZoneStringInGMT);
    c.Override("ToString", &EpochTime::ToString);
    c.Method("op_Subtraction", &EpochTime::op_Subtraction);
}

Ref<EpochTime> EpochTime::CreateFromNow()
{
    return New<EpochTime>(get_UtcNow());
}

int64_t EpochTime::ToEpochTimeMilliseconds(DateTime date)
{
    // A tick is 100 ns, so 15000 ticks after the epoch give 1, and 15000 ticks before it give -1,
    // not -2.
    return (date.get_Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
}

DateTime EpochTime::get_UtcNow()
{
    return s_IsUtcNowSet ? s_UtcNow : DateTime::get_UtcNow();
}

// A pinned instant stands still: get_UtcNow returns this same value until it is set again or
// UseSystemTime is called.
void EpochTime::set_UtcNow(DateTime value)
{
    s_UtcNow = value;
    s_IsUtcNowSet = true;
}

void EpochTime::UseSystemTime()
{
    s_IsUtcNowSet = false;
}

// Uses the system clock even when an instant is pinned, so the offset is the one that applies on
// the device's present date.
TimeSpan EpochTime::get_TimeZoneOffset()
{
    return System::TimeZone::GetUtcOffset(DateTime::get_Now());
}

int32_t EpochTime::get_TimeZoneOffsetInMinutes()
{
    // For a zone at UTC+5:30 the total is 330 minutes and the result is -330.
    return static_cast<int32_t>(-get_TimeZoneOffset().get_TotalMinutes());
}

// A zone text that was set wins, even if it is null, because the flag is tested and not the text.
// Otherwise UTC+5:30 gives "GMT+5:30", UTC gives "GMT+0" and UTC-8 gives "GMT-8", where the minus
// sign comes from the number itself.
Ref<String> EpochTime::get_TimeZoneStringInGMT()
{
    if (s_IsTimezoneSet)
        return s_Timezone;
    const TimeSpan offset = get_TimeZoneOffset();
    const int32_t hours = offset.get_Hours();
    const int32_t minutes = offset.get_Minutes();
    Ref<String> text = String::Format(hours < 0 ? "GMT{0}" : "GMT+{0}", hours);
    if (minutes > 0)
        text = text + String::Format(":{0}", minutes);
    return text;
}

void EpochTime::set_TimeZoneStringInGMT(Ref<String> value)
{
    s_Timezone = value;
    s_IsTimezoneSet = true;
}

Ref<String> EpochTime::ToString()
{
    return String::Format("{0}", _UnixMilliseconds);
}

int64_t EpochTime::op_Subtraction(Ref<EpochTime> a, Ref<EpochTime> b)
{
    // Subtracting as unsigned gives the wrap-around, since overflow in signed arithmetic would be
    // undefined behaviour.
    return static_cast<int64_t>(static_cast<uint64_t>(a->_UnixMilliseconds) - static_cast<uint64_t>(b->_UnixMilliseconds));
}

void EpochTime::ResetProcessState()
{
    s_IsTimezoneSet = false;
    s_Timezone = nullptr;
    s_IsUtcNowSet = false;
    s_UtcNow = DateTime();
}
