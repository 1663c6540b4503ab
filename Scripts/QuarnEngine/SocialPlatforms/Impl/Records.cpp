/*
 * Implements the in-memory social objects: profiles, the local user, achievements and their
 * descriptions, scores and leaderboards. They mostly just hold values; constructors fill in
 * placeholders or take ready values, and nothing here loads data. The one call that leaves these
 * objects is the local user's authentication, which goes to the active platform. Bind exposes
 * members to scripts by name, so the strings there must stay in step with whatever looks them up.
 * The ToString methods share one helper that accepts null parts.
 */
#include "Scripts/QuarnEngine/SocialPlatforms/Impl/Records.h"

#include <initializer_list>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::ToObject;
using System::String;
using namespace Oxbind::Literals;
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::Impl;

namespace
{
// String.Concat(object[]): a null part adds nothing, any other its own text.
Ref<String> Concat(std::initializer_list<Ref<System::Object>> parts)
{
    // Text is gathered as UTF-8 and turned into a script string once at the end, so no
    // intermediate script string is made for the growing result.
    std::string text;
    // The null test lets records with unset strings still be printed: the parts "a", null and "b"
    // give "ab". Separators are parts of their own, so they remain around a missing value.
    for (const Ref<System::Object>& part : parts)
        if (part != nullptr)
            text += part->ToString()->ToUTF8();
    return String::New(text);
}

// Plain characters rather than a String, so no script object is created during static
// initialisation.
const char* const kSeparator = " - ";
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, UserProfile)
void UserProfile::Bind(ClassBuilder<UserProfile>& c)
{
    c.Implements<IUserProfile>();
    c.Field("m_UserName", &UserProfile::m_UserName, Access::Protected);
    c.Field("m_ID", &UserProfile::m_ID, Access::Protected);
    c.Field("m_IsFriend", &UserProfile::m_IsFriend, Access::Protected);
    c.Field("m_State", &UserProfile::m_State, Access::Protected);
    c.Field("m_Image", &UserProfile::m_Image, Access::Protected);
    c.Override("ToString", &UserProfile::ToString);
    c.Method("SetUserName", &UserProfile::SetUserName);
    c.Method("SetUserID", &UserProfile::SetUserID);
    c.Method("SetImage", &UserProfile::SetImage);
    // These properties are bound with a getter only; scripts change name, ID and image through the
    // Set methods above, while friend flag and state have no bound setter.
    c.Property("userName", &UserProfile::get_userName);
    c.Property("id", &UserProfile::get_id);
    c.Property("isFriend", &UserProfile::get_isFriend);
    c.Property("state", &UserProfile::get_state);
}

// Each default-constructed profile creates its own 32 by 32 texture, so the image is not null even
// before a real one arrives. The ID "0" is the same text that the short Score constructor uses for
// its player.
UserProfile::UserProfile()
    : m_UserName("Uninitialized"_s), m_ID("0"_s), m_IsFriend(false), m_State(UserState::Offline), m_Image(New<Texture2D>(32, 32))
{
}

// Stores the image as given and creates no substitute, so a profile built from a record without an
// image holds null.
UserProfile::UserProfile(Ref<String> name, Ref<String> id, bool isFriend, UserState state, Ref<Texture2D> image)
    : m_UserName(name), m_ID(id), m_IsFriend(isFriend), m_State(state), m_Image(image)
{
}

// The ID comes before the name, the reverse of the constructor's order. A default profile prints
// "0 - Uninitialized - False - Offline".
Ref<String> UserProfile::ToString()
{
    return Concat({get_id(), String::New(kSeparator), get_userName(), String::New(kSeparator), ToObject(get_isFriend()),
                   String::New(kSeparator), ToObject(get_state())});
}

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, LocalUser)
void LocalUser::Bind(ClassBuilder<LocalUser>& c)
{
    c.Implements<ILocalUser>();
    c.Field("m_Friends", &LocalUser::m_Friends, Access::Private);
    c.Field("m_Authenticated", &LocalUser::m_Authenticated, Access::Private);
    c.Field("m_Underage", &LocalUser::m_Underage, Access::Private);
    c.Method("Authenticate", &LocalUser::Authenticate);
    c.Property("authenticated", &LocalUser::get_authenticated);
    c.Property("friends", &LocalUser::get_friends);
    c.Method("SetFriends", &LocalUser::SetFriends);
    c.Method("SetAuthenticated", &LocalUser::SetAuthenticated);
    c.Method("SetUnderage", &LocalUser::SetUnderage);
}

// Starts with an empty array rather than null, so the friends can be counted before any have been
// loaded.
LocalUser::LocalUser() : m_Friends(Array<IUserProfile>::New(0))
{
}

void LocalUser::Authenticate(Ref<System::Action<bool>> callback)
{
    // Passes this same object on, so the platform can tell which user is meant. Nothing is stored
    // here; the authenticated flag has its own setter, and the callback is handed over untouched.
    ActivePlatform::get_Instance()->Authenticate(this, callback);
}

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, Achievement)
void Achievement::Bind(ClassBuilder<Achievement>& c)
{
    c.Implements<IAchievement>();
    c.Field("m_Completed", &Achievement::m_Completed, Access::Private);
    c.Field("m_Hidden", &Achievement::m_Hidden, Access::Private);
    c.Field("m_LastReportedDate", &Achievement::m_LastReportedDate, Access::Private);
    // The bound name differs from the C++ member here, so a lookup by field name must use the
    // bound text. The same holds for the other names with angle brackets below.
    c.Field("<id>k__BackingField", &Achievement::m_Id, Access::Private);
    c.Field("<percentCompleted>k__BackingField", &Achievement::m_PercentCompleted, Access::Private);
    c.Override("ToString", &Achievement::ToString);
    // Only the ID and the percentage can be written through properties; completion, hidden flag
    // and date are read-only to scripts.
    c.Property("id", &Achievement::get_id, &Achievement::set_id);
    c.Property("percentCompleted", &Achievement::get_percentCompleted, &Achievement::set_percentCompleted);
    c.Property("completed", &Achievement::get_completed);
    c.Property("hidden", &Achievement::get_hidden);
    c.Property("lastReportedDate", &Achievement::get_lastReportedDate);
}

// Completion is taken as given and not derived from the percentage, so callers must keep the two
// consistent themselves.
Achievement::Achievement(Ref<String> id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate)
{
    set_id(id);
    set_percentCompleted(percentCompleted);
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// Meant for progress that has not come from a record: it starts as not completed even when percent
// is 100, and the date is DateTime's minimum, 0001-01-01, which marks that no report date is
// known.
Achievement::Achievement(Ref<String> id, double percent)
{
    set_id(id);
    set_percentCompleted(percent);
    m_Completed = false;
    m_Hidden = false;
    m_LastReportedDate = System::DateTime::get_MinValue();
}

Achievement::Achievement() : Achievement("unknown"_s, 0.0)
{
}

// A default achievement prints "unknown - 0 - False - False - " followed by the minimum date. The
// two bools are completed, then hidden.
Ref<String> Achievement::ToString()
{
    return Concat({get_id(), String::New(kSeparator), ToObject(get_percentCompleted()), String::New(kSeparator),
                   ToObject(get_completed()), String::New(kSeparator), ToObject(get_hidden()), String::New(kSeparator),
                   ToObject(get_lastReportedDate())});
}

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, AchievementDescription)
void AchievementDescription::Bind(ClassBuilder<AchievementDescription>& c)
{
    c.Implements<IAchievementDescription>();
    c.Field("m_Title", &AchievementDescription::m_Title, Access::Private);
    c.Field("m_Image", &AchievementDescription::m_Image, Access::Private);
    c.Field("m_AchievedDescription", &AchievementDescription::m_AchievedDescription, Access::Private);
    c.Field("m_UnachievedDescription", &AchievementDescription::m_UnachievedDescription, Access::Private);
    c.Field("m_Hidden", &AchievementDescription::m_Hidden, Access::Private);
    c.Field("m_Points", &AchievementDescription::m_Points, Access::Private);
    c.Field("<id>k__BackingField", &AchievementDescription::m_Id, Access::Private);
    c.Override("ToString", &AchievementDescription::ToString);
    // The image is the only content with a Set method, which allows it to be filled in after the
    // description itself has been built.
    c.Method("SetImage", &AchievementDescription::SetImage);
    c.Property("id", &AchievementDescription::get_id, &AchievementDescription::set_id);
    c.Property("title", &AchievementDescription::get_title);
    c.Property("achievedDescription", &AchievementDescription::get_achievedDescription);
    c.Property("unachievedDescription", &AchievementDescription::get_unachievedDescription);
    c.Property("hidden", &AchievementDescription::get_hidden);
    c.Property("points", &AchievementDescription::get_points);
}

AchievementDescription::AchievementDescription(Ref<String> id, Ref<String> title, Ref<Texture2D> image,
                                               Ref<String> achievedDescription, Ref<String> unachievedDescription,
                                               bool hidden, int32_t points)
{
    set_id(id);
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

Ref<String> AchievementDescription::ToString()
{
    return Concat({get_id(), String::New(kSeparator), get_title(), String::New(kSeparator), get_achievedDescription(),
                   String::New(kSeparator), get_unachievedDescription(), String::New(kSeparator), ToObject(get_points()),
                   String::New(kSeparator), ToObject(get_hidden())});
}

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, Score)
void Score::Bind(ClassBuilder<Score>& c)
{
    c.Implements<IScore>();
    c.Field("m_Date", &Score::m_Date, Access::Private);
    c.Field("m_FormattedValue", &Score::m_FormattedValue, Access::Private);
    c.Field("m_UserID", &Score::m_UserID, Access::Private);
    c.Field("m_Rank", &Score::m_Rank, Access::Private);
    c.Field("<leaderboardID>k__BackingField", &Score::m_LeaderboardID, Access::Private);
    c.Field("<value>k__BackingField", &Score::m_Value, Access::Private);
    c.Override("ToString", &Score::ToString);
    c.Property("leaderboardID", &Score::get_leaderboardID, &Score::set_leaderboardID);
    c.Property("value", &Score::get_value, &Score::set_value);
}

// Fills in what a script-made score does not know: player "0", rank -1 and the current time. The
// date is read from the clock on every call, so two scores built from the same arguments can
// differ in it.
Score::Score(Ref<String> leaderboardID, int64_t value) : Score(leaderboardID, value, "0"_s, System::DateTime::get_Now(), String::get_Empty(), -1)
{
}

// The number and its formatted text are stored side by side; neither is computed from the other
// here, so the caller must pass a matching pair.
Score::Score(Ref<String> leaderboardID, int64_t value, Ref<String> userID, System::DateTime date, Ref<String> formattedValue,
             int32_t rank)
{
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_UserID = userID;
    m_Rank = rank;
}

// Leaves out the formatted text and prints the raw number. A score made from "Invalid" and 0
// starts with "Rank: '-1' Value: '0' Category: 'Invalid' PlayerID: '0'"; a null category would
// leave an empty pair of quotes.
Ref<String> Score::ToString()
{
    return Concat({"Rank: '"_s, ToObject(m_Rank), "' Value: '"_s, ToObject(get_value()), "' Category: '"_s, get_leaderboardID(),
                   "' PlayerID: '"_s, m_UserID, "' Date: '"_s, ToObject(m_Date)});
}

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::Impl, Leaderboard)
void Leaderboard::Bind(ClassBuilder<Leaderboard>& c)
{
    c.Implements<ILeaderboard>();
    c.Field("m_Loading", &Leaderboard::m_Loading, Access::Private);
    c.Field("m_LocalUserScore", &Leaderboard::m_LocalUserScore, Access::Private);
    c.Field("m_MaxRange", &Leaderboard::m_MaxRange, Access::Private);
    c.Field("m_Scores", &Leaderboard::m_Scores, Access::Private);
    c.Field("m_Title", &Leaderboard::m_Title, Access::Private);
    c.Field("m_UserIDs", &Leaderboard::m_UserIDs, Access::Private);
    c.Field("<id>k__BackingField", &Leaderboard::m_Id, Access::Private);
    c.Field("<userScope>k__BackingField", &Leaderboard::m_UserScope, Access::Private);
    c.Field("<range>k__BackingField", &Leaderboard::m_Range, Access::Private);
    c.Field("<timeScope>k__BackingField", &Leaderboard::m_TimeScope, Access::Private);
    c.Override("ToString", &Leaderboard::ToString);
    // The four setters are bound as virtual methods under their own names, and the matching
    // properties below carry only getters. Renaming one here would break callers that look it up
    // as a method.
    c.Virtual("set_id", &Leaderboard::set_id);
    c.Virtual("set_userScope", &Leaderboard::set_userScope);
    c.Virtual("set_range", &Leaderboard::set_range);
    c.Virtual("set_timeScope", &Leaderboard::set_timeScope);
    c.Method("SetLocalUserScore", &Leaderboard::SetLocalUserScore);
    c.Method("SetMaxRange", &Leaderboard::SetMaxRange);
    c.Method("SetScores", &Leaderboard::SetScores);
    c.Method("SetTitle", &Leaderboard::SetTitle);
    c.Method("GetUserFilter", &Leaderboard::GetUserFilter);
    c.Property("id", &Leaderboard::get_id);
    c.Property("userScope", &Leaderboard::get_userScope);
    c.Property("range", &Leaderboard::get_range);
    c.Property("timeScope", &Leaderboard::get_timeScope);
}

// Gives every field a usable value, so a board can be printed or queried before anything is
// loaded.
Leaderboard::Leaderboard()
{
    // These setters run during construction, when C++ dispatches to Leaderboard's own versions; an
    // override in a derived class is not reached from here.
    set_id("Invalid"_s);
    set_range(Range(1, 10));
    set_userScope(UserScope::Global);
    set_timeScope(TimeScope::AllTime);
    m_Loading = false;
    // The placeholder score comes from the short constructor, so it has rank -1 and carries the
    // time at which the board was created.
    m_LocalUserScore = New<Score>("Invalid"_s, int64_t(0));
    m_MaxRange = 0;
    // An empty array rather than null, because ToString reads its length without a null test; the
    // user filter below needs the same.
    m_Scores = Array<IScore>::New(0);
    m_Title = "Invalid"_s;
    m_UserIDs = Array<String>::New(0);
}

// Prints the number of scores and filtered users, not their contents. Both arrays are
// dereferenced, so neither may be null. A new board gives "ID: 'Invalid' Title: 'Invalid' Loading:
// 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: 'Global' TimeScope: 'AllTime'
// UserFilter: '0'".
Ref<String> Leaderboard::ToString()
{
    // Read once into a local so that both printed numbers come from the same range. The second is
    // a count, so [1,10] means ten entries from 1 and [11,10] would end at 20.
    const Range range = get_range();
    return Concat({"ID: '"_s, get_id(), "' Title: '"_s, m_Title, "' Loading: '"_s, ToObject(m_Loading), "' Range: ["_s,
                   ToObject(range.from), ","_s, ToObject(range.count), "] MaxRange: '"_s, ToObject(m_MaxRange),
                   "' Scores: '"_s, ToObject(m_Scores->get_Length()), "' UserScope: '"_s, ToObject(get_userScope()),
                   "' TimeScope: '"_s, ToObject(get_timeScope()), "' UserFilter: '"_s, ToObject(m_UserIDs->get_Length())});
}
