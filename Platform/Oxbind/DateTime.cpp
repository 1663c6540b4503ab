/*
 * Keeps time as a count of 100-nanosecond ticks since 0001-01-01 and converts it to and from
 * calendar dates and the system clock. The constructors reject what lies outside the years 1 to
 * 9999; DaysBefore turns a date into days, and ToString takes the days apart again. The clock is
 * read as UTC, and local time is that reading plus the offset the C library reports for the
 * instant.
 */
#include "Platform/Oxbind/DateTime.h"

#include <cstdio>
#include <ctime>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using namespace Oxbind;
using System::DateTime;
using System::DateTimeKind;
using System::TimeSpan;

OXBIND_DEFINE_ENUM(System, DateTimeKind)
{
    c.Value("Unspecified", DateTimeKind::Unspecified);
    c.Value("Utc", DateTimeKind::Utc);
    c.Value("Local", DateTimeKind::Local);
}

OXBIND_DEFINE_STRUCT(System, TimeSpan)

void TimeSpan::Bind(ClassBuilder<TimeSpan>& c)
{
    c.Field("_ticks", &TimeSpan::_ticks, Access::Private);
}

OXBIND_DEFINE_STRUCT(System, DateTime)

void DateTime::Bind(ClassBuilder<DateTime>& c)
{
    c.Field("_ticks", &DateTime::_ticks, Access::Private);
    c.Field("_kind", &DateTime::_kind, Access::Private);
    c.Property("MinValue", &DateTime::get_MinValue);
    c.Method("ToString", &DateTime::ToString);
}

namespace
{
bool IsLeapYear(int32_t year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be 1 to 12, since it indexes the table unchecked.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 to the start of the date (proleptic Gregorian calendar).
int64_t DaysBefore(int32_t year, int32_t month, int32_t day)
{
    const int64_t y = year - 1;
    // For 2000-03-01, y is 1999: 729635 + 499 - 19 + 4 = 730119 days. January and February add 31
    // + 29, which makes 730179.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int32_t m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

// Floor division for the seconds of an instant before 1970.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division rounds toward zero: -1 / 10 gives 0, and the correction makes it -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int64_t LocalOffsetSeconds(time_t instant)
{
    // tzset every time: localtime_r need not re-read TZ, and the zone may change while running.
    tzset();
    struct tm local = {};
    // If the C library cannot convert the instant, local time is taken to equal UTC.
    if (localtime_r(&instant, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}
} // namespace

// Widened to 64 bits before multiplying, as 596524 hours in seconds would already overflow 32
// bits. Parts may be negative: 1 hour and -30 minutes make half an hour.
TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
    : _ticks((static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * TicksPerSecond)
{
}

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : _ticks(ticks), _kind(kind)
{
    if (ticks < 0 || ticks > MaxTicks)
        ThrowNew<ArgumentOutOfRangeException>("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                   DateTimeKind kind)
    : _kind(kind)
{
    // The order of the tests matters: DaysInMonth is reached only with a month known to be valid.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        ThrowNew<ArgumentOutOfRangeException>("day", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        ThrowNew<ArgumentOutOfRangeException>("hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (millisecond < 0 || millisecond > 999)
        ThrowNew<ArgumentOutOfRangeException>("millisecond");
    _ticks = DaysBefore(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
             minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::get_UtcNow()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A tick is 100 nanoseconds, so the division drops what is finer than that.
    return DateTime(UnixEpochTicks + static_cast<int64_t>(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100,
                    DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    // One clock reading serves both for the offset and for the sum, so the two cannot fall on
    // different sides of a change of offset.
    const DateTime utc = get_UtcNow();
    const int64_t offset = TimeZone::GetUtcOffset(utc).get_Ticks();
    return DateTime(utc._ticks + offset, DateTimeKind::Local);
}

DateTime DateTime::AddTicks(int64_t value) const
{
    // Compares against the room left instead of adding first, so even the largest value cannot
    // overflow the sum.
    if (value > MaxTicks - _ticks || value < -_ticks)
        ThrowNew<ArgumentOutOfRangeException>("value", "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(_ticks + value, _kind);
}

TimeSpan System::TimeZone::GetUtcOffset(const DateTime& time)
{
    // Half a second before 1970 belongs to second -1, not to second 0.
    const int64_t seconds = FloorDiv(time.get_Ticks() - DateTime::UnixEpochTicks, TimeSpan::TicksPerSecond);
    if (time.get_Kind() == DateTimeKind::Utc)
        return TimeSpan(LocalOffsetSeconds(static_cast<time_t>(seconds)) * TimeSpan::TicksPerSecond);
    // A local wall-clock time: the offset at the instant it names (the offset near it, then refined
    // once, which settles every instant outside a daylight-saving change).
    const int64_t guess = LocalOffsetSeconds(static_cast<time_t>(seconds));
    // At UTC+2, a wall clock of 12:00 is first looked up as if it were 12:00 UTC, giving 7200
    // seconds; the second lookup then asks at 10:00 UTC, the real instant.
    return TimeSpan(LocalOffsetSeconds(static_cast<time_t>(seconds - guess)) * TimeSpan::TicksPerSecond);
}

Oxbind::Ref<String> DateTime::ToString() const
{
    int64_t days = _ticks / TimeSpan::TicksPerDay;
    const int64_t rest = _ticks % TimeSpan::TicksPerDay;
    // 400 Gregorian years always have 146097 days, so whole cycles are skipped and the loop below
    // takes at most 399 steps. Day 730179 holds 4 cycles: the year starts at 1601 with 145791 days
    // left.
    int32_t year = 1 + static_cast<int32_t>(days / 146097) * 400;
    days %= 146097;
    while (days >= (IsLeapYear(year) ? 366 : 365))
    {
        days -= IsLeapYear(year) ? 366 : 365;
        ++year;
    }
    int32_t month = 1;
    while (days >= DaysInMonth(year, month))
        days -= DaysInMonth(year, month++);
    char text[96];
    // days now counts from zero within the month, hence the + 1. Fractions of a second are not
    // printed.
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", month, static_cast<int>(days) + 1, year,
                  static_cast<int>(rest / TimeSpan::TicksPerHour), static_cast<int>(rest / TimeSpan::TicksPerMinute % 60),
                  static_cast<int>(rest / TimeSpan::TicksPerSecond % 60));
    return String::New(text);
}
