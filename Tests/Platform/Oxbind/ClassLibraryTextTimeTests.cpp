// Number reading, the string reader, Decimal's conversion and DateTime's calendar.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/Decimal.h"
#include "Platform/Oxbind/Parse.h"
#include "Platform/Oxbind/Encoding.h"
#include "Platform/Oxbind/StringReader.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

using namespace Oxbind;

namespace OxbindTests
{
namespace
{
// Checks conversions between text, bytes, numbers and dates, mostly by tables that pair an input
// with its exact expected result. Refusals are checked by the class of the exception thrown, or by
// a false return for the TryParse functions. The fixture adds nothing to its base, and the tests
// can run in any order. The last one changes the time zone of the whole process and must undo that
// before it ends.
class ClassLibraryTextTimeTest : public OxbindTest
{
};

TEST_F(ClassLibraryTextTimeTest, IntegersAndDoublesReadInvariantly)
{
    // Blanks around the number and a leading sign are accepted. Both ends of the 64-bit range are
    // read, and one step beyond either end is refused, not wrapped. U+0661 is a digit in Unicode
    // but not an ASCII one, so it is refused.
    const struct
    {
        const char* text;
        bool ok;
        int64_t value;
    } integers[] = {
        {"0", true, 0},       {" +42\t", true, 42}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775807", true, INT64_MAX}, {"9223372036854775808", false, 0}, {"-9223372036854775809", false, 0},
        {"", false, 0},       {"-", false, 0},      {"1e3", false, 0}, {"1 2", false, 0}, {"\u0661", false, 0},
    };
    for (const auto& c : integers)
    {
        // Starts at -1 so that the expected 0 of a refused text proves TryParse wrote the output
        // itself.
        int64_t value = -1;
        EXPECT_EQ(c.ok, System::Int64::TryParse(String::New(c.text), value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    // Too small and too large differ: 1e-400 reads as 0 and succeeds, 1e400 fails. "inf" and
    // "0x10" are forms strtod would take, and are refused here. A digit is needed on one side of
    // the point only, so ".5" and "5." pass and "." does not.
    const struct
    {
        const char* text;
        bool ok;
        double value;
    } doubles[] = {
        {"1.5", true, 1.5},        {" -0.25 ", true, -0.25}, {".5", true, 0.5},     {"5.", true, 5.0},
        {"1.5e3", true, 1500.0},   {"1E-2", true, 0.01},     {"0.1", true, 0.1},    {"1e-400", true, 0.0},
        {"1e400", false, 0.0},     {"1.", true, 1.0},        {".", false, 0.0},     {"1e", false, 0.0},
        {"1,5", false, 0.0},       {"inf", false, 0.0},      {"0x10", false, 0.0},  {"1.5.", false, 0.0},
    };
    for (const auto& c : doubles)
    {
        double value = -1.0;
        EXPECT_EQ(c.ok, System::Double::TryParse(String::New(c.text), value)) << c.text;
        // Compared without tolerance, so "0.1" must give the very double the compiler gives for
        // 0.1.
        EXPECT_EQ(c.value, value) << c.text;
    }
    double value = 0.0;
    // Null is an ordinary refusal here, not an exception.
    EXPECT_FALSE(System::Double::TryParse(nullptr, value));
}

TEST_F(ClassLibraryTextTimeTest, TheStringReaderPeeksReadsAndRefusesAfterDispose)
{
    Ref<System::IO::StringReader> reader = New<System::IO::StringReader>("ab"_s);
    EXPECT_EQ('a', reader->Peek());
    // Returns 'a' again because Peek did not move the position.
    EXPECT_EQ('a', reader->Read());
    EXPECT_EQ('b', reader->Read());
    EXPECT_EQ(-1, reader->Peek());
    EXPECT_EQ(-1, reader->Read());
    reader->Dispose();
    EXPECT_EQ(System::ObjectDisposedException::StaticClass(), ThrownClass([&] { reader->Peek(); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([] { New<System::IO::StringReader>(nullptr); }));
}

TEST_F(ClassLibraryTextTimeTest, TheStringReaderReadsLinesEndedByAnyTerminator)
{
    // "\r\n" counts as one terminator, and the final "e" is a line although nothing ends it.
    Ref<System::IO::StringReader> reader = New<System::IO::StringReader>("a\r\nb\rc\n\nd\n\re"_s);
    std::vector<std::string> lines;
    // Null alone marks the end. An empty line is an empty string, so it does not stop the loop.
    for (Ref<String> line = reader->ReadLine(); line != nullptr; line = reader->ReadLine())
        lines.push_back(line->ToUTF8());
    // "\n\r" is two terminators: an empty line between.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "", "d", "", "e"}), lines);
    // Empty text holds no line at all, so the first call already gives null.
    EXPECT_EQ(nullptr, New<System::IO::StringReader>(""_s)->ReadLine());
}

TEST_F(ClassLibraryTextTimeTest, EncodingsWriteAndReadTheirBytesAndAreFoundByName)
{
    using System::Text::Encoding;
    const std::string text = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"; // A, e-acute, euro, one astral character
    // Each character an encoding cannot hold becomes one question mark. The astral character is a
    // surrogate pair in UTF-16 yet gives one mark, not two. Latin-1 keeps e-acute as the single
    // byte E9, which reads back as C3 A9 in UTF-8.
    const struct
    {
        const char* name;
        const char* webName;
        std::string bytes;
        std::string decoded; // the bytes read back
    } cases[] = {
        {"utf-8", "utf-8", text, text},
        {"US-ASCII", "us-ascii", "A???", "A???"},
        {"iso-8859-1", "iso-8859-1", "A\xe9??", "A\xc3\xa9??"},
    };
    for (const auto& c : cases)
    {
        // Names are found whatever their case: "US-ASCII" gives the encoding whose web name is
        // "us-ascii".
        Ref<Encoding> e = Encoding::GetEncoding(String::New(c.name));
        EXPECT_EQ(c.webName, e->get_WebName()->ToUTF8());
        Ref<Array<uint8_t>> bytes = e->GetBytes(String::New(text));
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->get_Length()))) << c.name;
        EXPECT_EQ(c.decoded, e->GetString(bytes)->ToUTF8()) << c.name;
    }
    // Compares object identity: the alias without a hyphen leads to the same instance as the
    // property.
    EXPECT_EQ(Encoding::get_UTF8().GetObject(), Encoding::GetEncoding("UTF8"_s).GetObject());
    // Bytes above 127 read as ASCII are replaced; read as Latin-1 they are their own characters.
    Ref<Array<uint8_t>> high = Array<uint8_t>::New(1);
    high->Data()[0] = 0xE9;
    EXPECT_EQ("?", Encoding::get_ASCII()->GetString(high)->ToUTF8());
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([] { Encoding::GetEncoding("klingon"_s); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([] { Encoding::GetEncoding(nullptr); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([] { Encoding::get_ASCII()->GetBytes(nullptr); }));
}

TEST_F(ClassLibraryTextTimeTest, DecimalsConvertToTheNearestDouble)
{
    // The value is 1999 divided by 10 to the power 2. Equality with the literal holds only if the
    // result is the double nearest to 19.99.
    EXPECT_EQ(19.99, System::Decimal::ToDouble(System::Decimal(1999, 0, 0, false, 2)));
    // 28 is the largest scale; 29 is refused below.
    EXPECT_EQ(-0.0000000000000000000000000001, System::Decimal::ToDouble(System::Decimal(1, 0, 0, true, 28)));
    // 2^96 - 1, the largest magnitude.
    EXPECT_EQ(79228162514264337593543950335.0, System::Decimal::ToDouble(System::Decimal(-1, -1, -1, false, 0)));
    // The magnitude, 2^63, does not fit a signed 64-bit integer, so it cannot be had by negating
    // the value in that type. As a power of two it is exact in a double.
    EXPECT_EQ(static_cast<double>(INT64_MIN), System::Decimal::ToDouble(System::Decimal(INT64_MIN)));
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([] { System::Decimal(1, 0, 0, false, 29); }));
}

TEST_F(ClassLibraryTextTimeTest, DatesCountTicksOnTheProlepticGregorianCalendar)
{
    using System::DateTime;
    EXPECT_EQ(0, DateTime(1, 1, 1, 0, 0, 0, 0).get_Ticks());
    EXPECT_EQ(DateTime::UnixEpochTicks, DateTime(1970, 1, 1, 0, 0, 0, 0).get_Ticks());
    // A tick is 100 ns. Taking 9999999 from the last tick gives the start of the last second, and
    // 999 ms add 999 * 10000 = 9990000.
    EXPECT_EQ(DateTime::MaxTicks - 9999999 + 9990000, DateTime(9999, 12, 31, 23, 59, 59, 999).get_Ticks());
    // 2000 is divisible by 400 and so has a 29 February. 1900, refused below, is divisible by 100
    // only.
    EXPECT_EQ(DateTime(2000, 3, 1, 0, 0, 0, 0).get_Ticks() - System::TimeSpan::TicksPerDay,
              DateTime(2000, 2, 29, 0, 0, 0, 0).get_Ticks());
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one.
    for (auto bad : {+[] { DateTime(1900, 2, 29, 0, 0, 0, 0); }, +[] { DateTime(2024, 13, 1, 0, 0, 0, 0); },
                     +[] { DateTime(2024, 1, 1, 24, 0, 0, 0); }, +[] { DateTime(0, 1, 1, 0, 0, 0, 0); },
                     +[] { DateTime(1, 1, 1, 0, 0, 0, 0).AddTicks(-1); }})
        EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass(bad));
}

TEST_F(ClassLibraryTextTimeTest, TheZoneOffsetOfUtcAndOfLocalTimesFollowsDaylightSaving)
{
    using System::DateTime;
    using System::DateTimeKind;
    // A POSIX rule with daylight saving (no zone database): UTC+1, UTC+2 from the last Sunday of
    // March 01:00 UTC to the last Sunday of October 01:00 UTC.
    setenv("TZ", "CET-1CEST,M3.5.0/2,M10.5.0/3", 1);
    // The C library takes up the changed variable here. In a POSIX rule the sign is reversed, so
    // "CET-1" lies one hour ahead of UTC.
    tzset();
    EXPECT_EQ(60.0, System::TimeZone::GetUtcOffset(DateTime(2024, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc)).get_TotalMinutes());
    EXPECT_EQ(120.0, System::TimeZone::GetUtcOffset(DateTime(2024, 7, 15, 12, 0, 0, 0, DateTimeKind::Utc)).get_TotalMinutes());
    // 2024-03-31 00:30 UTC is 01:30 local winter time; 01:30 UTC is 03:30 local summer time.
    EXPECT_EQ(60.0, System::TimeZone::GetUtcOffset(DateTime(2024, 3, 31, 0, 30, 0, 0, DateTimeKind::Utc)).get_TotalMinutes());
    EXPECT_EQ(120.0, System::TimeZone::GetUtcOffset(DateTime(2024, 3, 31, 1, 30, 0, 0, DateTimeKind::Utc)).get_TotalMinutes());
    // The same digits as the UTC case above, but as local time they fall before the clocks jump
    // from 02:00 to 03:00, so winter time still holds.
    EXPECT_EQ(60.0, System::TimeZone::GetUtcOffset(DateTime(2024, 3, 31, 1, 30, 0, 0, DateTimeKind::Local)).get_TotalMinutes());
    // 03:30 local is 01:30 UTC, half an hour after the change.
    EXPECT_EQ(120.0, System::TimeZone::GetUtcOffset(DateTime(2024, 3, 31, 3, 30, 0, 0, DateTimeKind::Local)).get_TotalMinutes());
    // Unsetting the variable is not enough: tzset must run again, or the C library could keep the
    // rule for later tests.
    unsetenv("TZ");
    tzset();
}
} // namespace
} // namespace OxbindTests
