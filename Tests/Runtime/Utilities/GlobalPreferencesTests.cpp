/*
 * Checks text and yes/no preferences, which live in the same store as PlayerPrefs, and the round
 * trip of the copy buffer. The fixture gives each preference test its own temporary store; the
 * copy buffer test does without it.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/CopyPaste.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Support/TemporaryPreferences.h"

namespace
{
class GlobalPreferences : public testing::Test
{
protected:
    TemporaryPreferences m_Preferences;
};

TEST_F(GlobalPreferences, BoolPreferencesAreExactlyYesOrNo)
{
    struct Case
    {
        const char* stored; // null: nothing stored
        bool defaultValue;
        bool expected;
    };
    // Just the exact texts "yes" and "no" decide the result; anything else falls back to the
    // default. The two "YES" rows show this: same text, opposite defaults, opposite results.
    const Case cases[] = {
        {"yes", false, true}, {"no", true, false},  {nullptr, true, true}, {nullptr, false, false},
        {"YES", false, false}, {"YES", true, true}, {"No", false, false}, {"", true, true},
        {"yes ", false, false}, {"1", false, false}, {"true", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Without this, a row that stores nothing would read the text of the row before.
        m_Preferences.Clear();
        if (c.stored)
            SetGlobalPreference("StatsDone", c.stored);
        EXPECT_EQ(c.expected, GetGlobalBoolPreference("StatsDone", c.defaultValue));
    }
}

TEST_F(GlobalPreferences, BoolsAreStoredAsYesAndNo)
{
    SetGlobalBoolPreference("StatsDone", true);
    EXPECT_EQ("yes", GetGlobalPreference("StatsDone"));
    EXPECT_EQ("yes", PlayerPrefs::GetString("StatsDone", "?"));
    SetGlobalBoolPreference("StatsDone", false);
    EXPECT_EQ("no", GetGlobalPreference("StatsDone"));
    EXPECT_FALSE(GetGlobalBoolPreference("StatsDone", true));
}

TEST_F(GlobalPreferences, MissingKeysAndNonStringValuesReadEmpty)
{
    EXPECT_EQ("", GetGlobalPreference("absent"));
    PlayerPrefs::SetInt("number", 5);
    EXPECT_EQ("", GetGlobalPreference("number"));
    // The integer reads as empty text, which is neither "yes" nor "no", so the default comes back.
    EXPECT_TRUE(GetGlobalBoolPreference("number", true));
    SetGlobalPreference("text", "value with spaces");
    EXPECT_EQ("value with spaces", GetGlobalPreference("text"));
}

TEST(CopyBuffer, StartsEmptyAndRoundTrips)
{
    EXPECT_EQ("", GetCopyBuffer());
    // The empty text follows a filled one and must replace it. The explicit length of 10 keeps the
    // bytes after the embedded null, which a plain literal would lose.
    const std::string texts[] = {"hello", "", "line one\nline two", std::string("nul\0inside", 10), "\xC3\xA9t\xC3\xA9"};
    for (const std::string& text : texts)
    {
        SetCopyBuffer(text);
        EXPECT_EQ(text, GetCopyBuffer());
    }
}
} // namespace
