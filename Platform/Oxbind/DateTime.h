// System.DateTime, System.TimeSpan and the local time zone's offset, in 100-nanosecond ticks as the
// class library counts them (tick 0 is 0001-01-01 00:00:00). The zone is the C library's (TZ), read
// afresh on every query, so its offset follows daylight saving time.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"
#include "Platform/Oxbind/String.h"

namespace System
{
enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

struct TimeSpan
{
    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    int64_t _ticks = 0;

    TimeSpan() = default;
    explicit TimeSpan(int64_t ticks) : _ticks(ticks) {}
    TimeSpan(int32_t hours, int32_t minutes, int32_t seconds);

    int64_t get_Ticks() const { return _ticks; }
    // The components truncate toward zero and carry the span's sign.
    int32_t get_Hours() const { return static_cast<int32_t>(_ticks / TicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(_ticks / TicksPerMinute % 60); }
    double get_TotalMinutes() const { return static_cast<double>(_ticks) / TicksPerMinute; }
    double get_TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }

    OXBIND_STRUCT(TimeSpan)
};

struct DateTime
{
    // 0001-01-01 to 9999-12-31 23:59:59.9999999.
    static constexpr int64_t MaxTicks = 3155378975999999999;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t UnixEpochTicks = 621355968000000000;

    int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;

    DateTime() = default;
    // ArgumentOutOfRangeException outside 0 to MaxTicks.
    DateTime(int64_t ticks, DateTimeKind kind);
    // ArgumentOutOfRangeException for a component out of its range (the day against its month).
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    int64_t get_Ticks() const { return _ticks; }
    DateTimeKind get_Kind() const { return _kind; }
    // 0001-01-01 00:00:00, unspecified kind.
    static DateTime get_MinValue() { return DateTime(); }
    // The invariant culture's general form, "MM/dd/yyyy HH:mm:ss".
    Oxbind::Ref<String> ToString() const;
    // The system clock (realtime) as UTC, and as local time.
    static DateTime get_UtcNow();
    static DateTime get_Now();

    // ArgumentOutOfRangeException when the result leaves the range.
    DateTime AddTicks(int64_t value) const;
    TimeSpan op_Subtraction(const DateTime& other) const { return TimeSpan(_ticks - other._ticks); }

    OXBIND_STRUCT(DateTime)
};

struct TimeZone
{
    // TimeZone.CurrentTimeZone.GetUtcOffset(time): the local zone's offset from UTC at that instant
    // (a Local or Unspecified time is read as local time, a Utc time as UTC).
    static TimeSpan GetUtcOffset(const DateTime& time);
};
} // namespace System

OXBIND_ENUM(System::DateTimeKind)
