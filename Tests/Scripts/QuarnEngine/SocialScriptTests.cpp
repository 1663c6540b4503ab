// The social records in the player: their fields as made, their texts, and the leaderboard's filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GcRecords.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Impl/Records.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Array;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::Impl;
using namespace QuarnEngine::SocialPlatforms::GameCenter;

namespace
{
class SocialRecords : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // The player's internal calls are registered ahead of the base set-up; keep this order
        // when adding registrations.
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
};

// The filter has no setter: the platform's loads fill the array the board holds.
void SetUserFilter(const Ref<Leaderboard>& board, const Ref<Array<String>>& ids)
{
    // The field is looked up by its name as text, so renaming it in the class still compiles and
    // fails only at the check below.
    FieldInfo* field = oxbind_class_get_field_from_name(Leaderboard::StaticClass(), "m_UserIDs");
    // A failed ASSERT leaves only this helper, not the calling test, which then carries on with
    // the filter unset.
    ASSERT_NE(nullptr, field);
    System::Object* value = ids.GetObject();
    // The call gets the address of the local that holds the array reference, not the reference
    // itself.
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(board.GetObject()), field, &value);
}

TEST_F(SocialRecords, RecordsStartAsMadeAndWriteTheirTexts)
{
    RunFrames(1);
    Ref<Score> score = New<Score>("B"_s, int64_t(5));
    const std::string text = score->ToString()->ToUTF8();
    // A score made from a category and a value alone starts with rank -1 and player "0". Its date
    // varies from run to run, so only the text before it is compared.
    const std::string head = "Rank: '-1' Value: '5' Category: 'B' PlayerID: '0' Date: '";
    EXPECT_EQ(head, text.substr(0, head.size()));
    // Nineteen characters are ten for the date, one space and eight for the time, as in
    // "01/01/1970 00:00:00". A closing quote would make it twenty.
    EXPECT_EQ(19u, text.size() - head.size()) << "the date, with no closing quote: " << text;
    // The value does not fit in 32 bits, so a narrowing on the way to the text would show. The
    // formatted value "9" does not appear in the text.
    EXPECT_EQ("Rank: '3' Value: '-9000000000' Category: 'x' PlayerID: 'p' Date: '01/01/1970 00:00:00",
              New<Score>("x"_s, int64_t(-9000000000), "p"_s, System::DateTime(System::DateTime::UnixEpochTicks, System::DateTimeKind::Unspecified),
                         "9"_s, 3)
                  ->ToString()
                  ->ToUTF8());

    Ref<Achievement> achievement = New<Achievement>();
    EXPECT_EQ("unknown", achievement->get_id()->ToUTF8());
    EXPECT_EQ(0.0, achievement->get_percentCompleted());
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(0, achievement->get_lastReportedDate().get_Ticks()) << "the smallest date";
    EXPECT_EQ("unknown - 0 - False - False - 01/01/0001 00:00:00", achievement->ToString()->ToUTF8());

    // The constructor takes hidden before points, while the text writes 10 before True.
    EXPECT_EQ("a - T - got - not yet - 10 - True",
              New<AchievementDescription>("a"_s, "T"_s, nullptr, "got"_s, "not yet"_s, true, 10)->ToString()->ToUTF8())
        << "points before hidden";

    Ref<UserProfile> profile = New<UserProfile>();
    EXPECT_EQ("0 - Uninitialized - False - Offline", profile->ToString()->ToUTF8());
    ASSERT_NE(nullptr, profile->get_image());
    EXPECT_EQ(32, profile->get_image()->get_width());
    Ref<LocalUser> local = New<LocalUser>();
    EXPECT_FALSE(local->get_authenticated());
    EXPECT_EQ(0, local->get_friends()->get_Length());
    // The constructor takes the name first and the id second; the text begins with the id.
    EXPECT_EQ("p - Ann - True - Playing", New<UserProfile>("Ann"_s, "p"_s, true, UserState::Playing, nullptr)->ToString()->ToUTF8());

    Ref<Leaderboard> board = New<Leaderboard>();
    EXPECT_EQ("ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: 'Global' "
              "TimeScope: 'AllTime' UserFilter: '0",
              board->ToString()->ToUTF8());
    Ref<Array<IScore>> scores = Array<IScore>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*scores)[i] = New<Score>("B"_s, int64_t(i));
    board->SetScores(scores);
    // The two strings stay null: the text needs only the array's length, which gives the 2.
    Ref<Array<String>> filter = Array<String>::New(2);
    SetUserFilter(board, filter);
    board->set_timeScope(TimeScope::Week);
    const std::string boardText = board->ToString()->ToUTF8();
    EXPECT_NE(std::string::npos, boardText.find("' Scores: '3' UserScope: 'Global' TimeScope: 'Week' UserFilter: '2")) << boardText;
    // The last 16 characters must be exactly this piece, which proves that the text ends at the
    // count without a closing quote.
    EXPECT_EQ("' UserFilter: '2", boardText.substr(boardText.size() - 16));
    EXPECT_EQ(filter.GetObject(), board->GetUserFilter().GetObject()) << "the board's own array";
    // The text counts the scores, so a board holding a null array raises when it is written.
    board->SetScores(nullptr);
    EXPECT_THROW(board->ToString(), Oxbind::ScriptException);
}

TEST_F(SocialRecords, NativeRecordsConvertTheirValuesDatesAndFlags)
{
    RunFrames(1);
    // The two halves join as high * 2^32 plus low read as unsigned. For {1, 1} that is 4294967296
    // + 1; for {-5, -1} it is -4294967296 + 4294967291 = -5. The second row would turn negative if
    // the low half were sign-extended.
    const struct
    {
        int32_t low, high;
        int64_t value;
    } values[] = {{-5, -1, -5}, {int32_t(0x80000000u), 0, 2147483648LL}, {1, 1, 4294967297LL}, {0, int32_t(0x80000000u), INT64_MIN}};
    for (const auto& v : values)
    {
        GcScoreData data;
        data.m_Category = "B"_s;
        data.m_ValueLow = v.low;
        data.m_ValueHigh = v.high;
        data.m_PlayerID = "p"_s;
        data.m_FormattedValue = "f"_s;
        data.m_Rank = 2;
        EXPECT_EQ(v.value, data.ToScore()->get_value()) << v.low << "," << v.high;
    }
    GcScoreData dated;
    // Seconds counted from 1970: one day, one minute and one second give 01/02/1970 00:01:01.
    dated.m_Date = 86400 + 61;
    EXPECT_EQ("Rank: '0' Value: '0' Category: '' PlayerID: '' Date: '01/02/1970 00:01:01", dated.ToScore()->ToString()->ToUTF8());

    GcAchievementData achievement;
    achievement.m_Identifier = "a"_s;
    achievement.m_PercentCompleted = 50.5;
    // The native flag is an integer, and 2 must read as True just as 1 does.
    achievement.m_Completed = 2;
    EXPECT_EQ("a - 50.5 - True - False - 01/01/1970 00:00:00", achievement.ToAchievement()->ToString()->ToUTF8()) << "date 0";
    EXPECT_EQ(System::DateTimeKind::Unspecified, achievement.ToAchievement()->get_lastReportedDate().get_Kind());

    GcAchievementDescriptionData description;
    description.m_Identifier = "d"_s;
    description.m_Title = "T"_s;
    description.m_Hidden = 1;
    description.m_Points = 5;
    // The two description texts were left unset and are written as empty, hence the bare
    // separators after the title.
    EXPECT_EQ("d - T -  -  - 5 - True", description.ToAchievementDescription()->ToString()->ToUTF8());

    GcUserProfileData user;
    user.userName = "Ann"_s;
    user.userID = "G:1"_s;
    user.isFriend = 1;
    EXPECT_EQ("G:1 - Ann - True - Offline", user.ToUserProfile()->ToString()->ToUTF8());
    // Two slots accept indexes 0 and 1. Index 1 is filled, while 2 and -1 are each refused with
    // one log message, so slot 0 stays null and the message is counted twice.
    Ref<Array<UserProfile>> profiles = Array<UserProfile>::New(2);
    user.AddToArray(profiles, 1);
    user.AddToArray(profiles, 2);
    user.AddToArray(profiles, -1);
    EXPECT_EQ(nullptr, (*profiles)[0]);
    ASSERT_NE(nullptr, (*profiles)[1]);
    EXPECT_EQ("G:1", (*profiles)[1]->get_id()->ToUTF8());
    const std::vector<std::string> log = LogMessages();
    EXPECT_EQ(2, std::count(log.begin(), log.end(), "Index number out of bounds when setting user data"));
}
} // namespace
