/*
 * Checks the conversion between dates, Unix milliseconds and time zone texts. The zone and the
 * current time are process-wide state: a case sets TZ or pins the clock, then reads the result
 * through static calls. The remaining checks are arithmetic at the edges, namely rounding around
 * the epoch, the earliest date and 64-bit wrap-around.
 */
#include <cstdlib>
#include <ctime>

#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using QuarnEngine::Cloud::Analytics::EpochTime;
using System::DateTime;
using System::DateTimeKind;

namespace
{
class EpochTimeTest : public AnalyticsTest
{
protected:
    void TearDown() override
    {
        // TZ belongs to the whole process, so a zone left set here would reach every later test.
        SetZone(nullptr);
        AnalyticsTest::TearDown();
    }
    // Fixed-offset POSIX zones: no zone database, no daylight saving.
    static void SetZone(const char* tz)
    {
        if (tz != nullptr)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time conversions.
        tzset();
    }
};

TEST_F(EpochTimeTest, ZoneOffsetAsMinutesAndGmtText)
{
    // POSIX counts zones west of Greenwich as positive, so "IST-5:30" lies east. The text turns
    // the sign round to GMT+5:30, while the minutes keep the POSIX sign: -(5 * 60 + 30) = -330.
    const struct
    {
        const char* tz;
        const char* text;
        int32_t minutes;
    } cases[] = {
        {"IST-5:30", "GMT+5:30", -330}, {"NPT-5:45", "GMT+5:45", -345}, {"NST3:30", "GMT-3", 210},
        {"UTC0", "GMT+0", 0},           {"EST5", "GMT-5", 300},          {"CET-2", "GMT+2", -120},
    };
    for (const auto& c : cases)
    {
        SetZone(c.tz);
        EXPECT_EQ(c.text, Utf8(EpochTime::get_TimeZoneStringInGMT())) << c.tz;
        EXPECT_EQ(c.minutes, EpochTime::get_TimeZoneOffsetInMinutes()) << c.tz;
    }
    // A text set by hand wins over the zone from then on, but the minutes still come from the
    // zone.
    EpochTime::set_TimeZoneStringInGMT("Mars/Olympus"_s);
    SetZone("UTC0");
    EXPECT_EQ("Mars/Olympus", Utf8(EpochTime::get_TimeZoneStringInGMT()));
    EXPECT_EQ(0, EpochTime::get_TimeZoneOffsetInMinutes());
}

TEST_F(EpochTimeTest, MillisecondsTruncateTowardZero)
{
    // A tick is 100 nanoseconds, so 10000 make a millisecond. -5000 ticks are -0.5 ms and must
    // give 0, where rounding down would give -1.
    const int64_t tick = 1;
    const DateTime epoch(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(0, EpochTime::ToEpochTimeMilliseconds(epoch.AddTicks(9000 * tick))); // 00:00:00.0009
    EXPECT_EQ(0, EpochTime::ToEpochTimeMilliseconds(epoch.AddTicks(-5000 * tick))); // 23:59:59.9995 the day before
    EXPECT_EQ(-1, EpochTime::ToEpochTimeMilliseconds(epoch.AddTicks(-10000 * tick)));
    EXPECT_EQ(1704067200000, EpochTime::ToEpochTimeMilliseconds(DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc)));
    // No kind is given here, yet the result is midnight UTC: the fields are taken as they stand,
    // with no zone shift.
    EXPECT_EQ(951782400000, EpochTime::ToEpochTimeMilliseconds(DateTime(2000, 2, 29, 0, 0, 0, 0)));
    EXPECT_EQ(-62135596800000, EpochTime::ToEpochTimeMilliseconds(DateTime(1, 1, 1, 0, 0, 0, 0)));
}

TEST_F(EpochTimeTest, PinnedNowUntilSystemTimeIsUsedAgain)
{
    EpochTime::set_UtcNow(DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(1704067200000, EpochTime::CreateFromNow()->get_UnixMilliseconds());
    EXPECT_EQ("1704067200000", Utf8(EpochTime::CreateFromNow()->ToString()));

    EpochTime::UseSystemTime();
    // The system clock, read around the call with the clock the run time reads (no wait, no duration
    // asserted; time() may read a coarser clock that lags behind it).
    const auto realTimeMs = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    // Two readings around the call bound the result without assuming how long it takes. Both are
    // cut to whole milliseconds, so equal values are allowed.
    const int64_t before = realTimeMs();
    const int64_t now = EpochTime::CreateFromNow()->get_UnixMilliseconds();
    const int64_t after = realTimeMs();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST_F(EpochTimeTest, SubtractionAndTextOfInstants)
{
    Ref<EpochTime> late = New<EpochTime>(int64_t{1500});
    // One second before the epoch is -1000 ms, so the difference below is 1500 - (-1000) = 2500.
    Ref<EpochTime> early = New<EpochTime>(DateTime(1969, 12, 31, 23, 59, 59, 0));
    EXPECT_EQ(2500, EpochTime::op_Subtraction(late, early));
    EXPECT_EQ("-1000", Utf8(early->ToString()));
    Ref<EpochTime> lowest = New<EpochTime>(INT64_MIN);
    // -1 - INT64_MIN is exactly INT64_MAX, the largest difference that still fits. Starting from 1
    // instead, the result is two too large and wraps to INT64_MIN + 1.
    EXPECT_EQ(INT64_MAX, EpochTime::op_Subtraction(New<EpochTime>(int64_t{-1}), lowest));
    EXPECT_EQ(INT64_MIN + 1, EpochTime::op_Subtraction(New<EpochTime>(int64_t{1}), lowest)); // wraps, no trap
}
} // namespace
