/*
 * Describes the social platform types to the script binding layer: enumeration names with their
 * values, the range's two fields, and the methods of each interface. Nothing here runs social
 * features; the Bind functions pair a script-side name with a C++ member. The names are plain
 * strings, so the compiler does not check them against the members they stand beside. A member
 * added to or renamed in the header needs the matching change here.
 */
#include "Scripts/QuarnEngine/SocialPlatforms/SocialPlatforms.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using namespace QuarnEngine::SocialPlatforms;

// Names are paired with the enumerators themselves, so the numbers come from the header and are
// not repeated here.
OXBIND_DEFINE_ENUM(QuarnEngine::SocialPlatforms, UserState)
{
    c.Value("Online", UserState::Online);
    c.Value("OnlineAndAway", UserState::OnlineAndAway);
    c.Value("OnlineAndBusy", UserState::OnlineAndBusy);
    c.Value("Offline", UserState::Offline);
    c.Value("Playing", UserState::Playing);
}

OXBIND_DEFINE_ENUM(QuarnEngine::SocialPlatforms, UserScope)
{
    c.Value("Global", UserScope::Global);
    c.Value("FriendsOnly", UserScope::FriendsOnly);
}

OXBIND_DEFINE_ENUM(QuarnEngine::SocialPlatforms, TimeScope)
{
    c.Value("Today", TimeScope::Today);
    c.Value("Week", TimeScope::Week);
    c.Value("AllTime", TimeScope::AllTime);
}

// A struct's fields are bound directly, unlike the interfaces below, which expose methods alone.
OXBIND_DEFINE_STRUCT(QuarnEngine::SocialPlatforms, Range)
void Range::Bind(ClassBuilder<Range>& c)
{
    c.Field("from", &Range::from);
    c.Field("count", &Range::count);
}

// The getters are bound as abstract methods under their full get_ names, not as properties. The
// list follows the order of the declarations in the header.
OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, IUserProfile)
void IUserProfile::Bind(ClassBuilder<IUserProfile>& c)
{
    c.Abstract("get_userName", &IUserProfile::get_userName);
    c.Abstract("get_id", &IUserProfile::get_id);
    c.Abstract("get_isFriend", &IUserProfile::get_isFriend);
    c.Abstract("get_state", &IUserProfile::get_state);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, ILocalUser)
void ILocalUser::Bind(ClassBuilder<ILocalUser>& c)
{
    // Brings in the four profile getters by naming the parent interface, so just the two members
    // that ILocalUser adds are listed below.
    c.Implements<IUserProfile>();
    c.Abstract("Authenticate", &ILocalUser::Authenticate);
    c.Abstract("get_authenticated", &ILocalUser::get_authenticated);
}

// The id and the percentage have a setter beside their getter; completion, visibility and date can
// be read but not written through the interface.
OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, IAchievement)
void IAchievement::Bind(ClassBuilder<IAchievement>& c)
{
    c.Abstract("get_id", &IAchievement::get_id);
    c.Abstract("set_id", &IAchievement::set_id);
    c.Abstract("get_percentCompleted", &IAchievement::get_percentCompleted);
    c.Abstract("set_percentCompleted", &IAchievement::set_percentCompleted);
    c.Abstract("get_completed", &IAchievement::get_completed);
    c.Abstract("get_hidden", &IAchievement::get_hidden);
    c.Abstract("get_lastReportedDate", &IAchievement::get_lastReportedDate);
}

// The id is the one writable member here. The picture is missing from the list because the
// interface does not declare it.
OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, IAchievementDescription)
void IAchievementDescription::Bind(ClassBuilder<IAchievementDescription>& c)
{
    c.Abstract("get_id", &IAchievementDescription::get_id);
    c.Abstract("set_id", &IAchievementDescription::set_id);
    c.Abstract("get_title", &IAchievementDescription::get_title);
    c.Abstract("get_achievedDescription", &IAchievementDescription::get_achievedDescription);
    c.Abstract("get_unachievedDescription", &IAchievementDescription::get_unachievedDescription);
    c.Abstract("get_hidden", &IAchievementDescription::get_hidden);
    c.Abstract("get_points", &IAchievementDescription::get_points);
}

// Both members are readable and writable, which is what a score needs before it is reported: a
// board and a value.
OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, IScore)
void IScore::Bind(ClassBuilder<IScore>& c)
{
    c.Abstract("get_leaderboardID", &IScore::get_leaderboardID);
    c.Abstract("set_leaderboardID", &IScore::set_leaderboardID);
    c.Abstract("get_value", &IScore::get_value);
    c.Abstract("set_value", &IScore::set_value);
}

// Read-only view of a board. The setters on the Leaderboard record are not part of this interface.
OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, ILeaderboard)
void ILeaderboard::Bind(ClassBuilder<ILeaderboard>& c)
{
    c.Abstract("get_id", &ILeaderboard::get_id);
    c.Abstract("get_userScope", &ILeaderboard::get_userScope);
    c.Abstract("get_range", &ILeaderboard::get_range);
    c.Abstract("get_timeScope", &ILeaderboard::get_timeScope);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::SocialPlatforms, ISocialPlatform)
void ISocialPlatform::Bind(ClassBuilder<ISocialPlatform>& c)
{
    c.Abstract("get_localUser", &ISocialPlatform::get_localUser);
    c.Abstract("ReportProgress", &ISocialPlatform::ReportProgress);
    c.Abstract("LoadAchievements", &ISocialPlatform::LoadAchievements);
    c.Abstract("ReportScore", &ISocialPlatform::ReportScore);
    c.Abstract("ShowAchievementsUI", &ISocialPlatform::ShowAchievementsUI);
    c.Abstract("ShowLeaderboardUI", &ISocialPlatform::ShowLeaderboardUI);
    // Authenticate and LoadFriends take the user as an argument, unlike ILocalUser's Authenticate,
    // which takes a callback alone.
    c.Abstract("Authenticate", &ISocialPlatform::Authenticate);
    c.Abstract("LoadFriends", &ISocialPlatform::LoadFriends);
}
