/*
 * Connects the script-facing social API to the platform's Game Center calls. A request stores its
 * callback in a static slot and starts an internal call; the answer comes in later through a
 * Wrapper or Trigger method, which converts the data and invokes that slot. Friends, users and
 * achievement descriptions arrive piecemeal, in the order clear, set, set image, trigger, while
 * scores and achievements arrive as one array. A board load is tracked by a GcLeaderboard, which
 * writes results into the script's Leaderboard and stays in m_GcBoards until its load has ended.
 * Since all state is static, every GameCenterPlatform instance shares it.
 */
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Overload;
using System::Action;
using System::String;
using namespace Oxbind::Literals;
using namespace QuarnEngine::SocialPlatforms;
using namespace QuarnEngine::SocialPlatforms::GameCenter;
namespace ICalls = QuarnEngine::ICalls;
using Boards = System::Collections::Generic::List<GcLeaderboard>;

namespace
{
// C#'s array covariance: a Derived[] passed where a Base[] is taken is the same array.
template <class To, class From>
Ref<Array<To>> Covariant(const Ref<Array<From>>& array)
{
    // Rejects unrelated element types at compile time. GetObject() below drops the static element
    // type, so this is the last point where the compiler can compare the two.
    static_assert(std::is_convertible_v<From*, To*>, "only towards a base class or an implemented interface");
    return Ref<Array<To>>::FromObject(array.GetObject());
}

// The internal calls take an untyped array pointer. Only the pointer type changes here; no element
// is copied or converted.
System::Array* ArrayArgument(const Ref<Array<String>>& array)
{
    return reinterpret_cast<System::Array*>(array.GetObject());
}

void Log(const char* message)
{
    QuarnEngine::Debug::Log(String::New(message));
}
} // namespace

// ---- GcLeaderboard -------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::GameCenter, GcLeaderboard)
void GcLeaderboard::Bind(ClassBuilder<GcLeaderboard>& c)
{
    c.Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard, Access::Private);
    c.Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard, Access::Private);
    c.Override("Finalize", &GcLeaderboard::Finalize, Access::Protected);
    c.Method("Contains", &GcLeaderboard::Contains, Access::Internal);
    c.Method("SetScores", &GcLeaderboard::SetScores, Access::Internal);
    c.Method("SetLocalScore", &GcLeaderboard::SetLocalScore, Access::Internal);
    c.Method("SetMaxRange", &GcLeaderboard::SetMaxRange, Access::Internal);
    c.Method("SetTitle", &GcLeaderboard::SetTitle, Access::Internal);
    c.Method("Internal_LoadScores", &GcLeaderboard::Internal_LoadScores, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadScoresWithUsers", &GcLeaderboard::Internal_LoadScoresWithUsers, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Loading", &GcLeaderboard::Loading, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Dispose", &GcLeaderboard::Dispose, Access::Internal).Attribute<WrapperlessIcall>();
}

// Holds on to the script's own board object: the setters write results into it, and Contains finds
// this tracker by it.
GcLeaderboard::GcLeaderboard(Ref<Impl::Leaderboard> board) : m_GenericLeaderboard(board)
{
}

// Does what a C# finalizer does: the base Finalize runs exactly once whether or not Dispose
// throws, and the exception still goes on. A board already disposed by RemoveFinishedBoards can
// come through here later, so Dispose may run twice on one object.
void GcLeaderboard::Finalize()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

// The test is on the board held since construction, not on its id, so two boards with the same id
// are tracked apart.
bool GcLeaderboard::Contains(Ref<Impl::Leaderboard> board)
{
    return m_GenericLeaderboard == board;
}

// Turns the plain score records into Score objects in a new array and hands that to the board as
// IScore[]. An empty input still sets an empty array; without a board nothing is converted.
void GcLeaderboard::SetScores(Ref<Array<GcScoreData>> scoreDatas)
{
    if (m_GenericLeaderboard == nullptr)
        return;
    Ref<Array<Impl::Score>> scores = Array<Impl::Score>::New(scoreDatas->get_Length());
    for (int32_t i = 0; i < scoreDatas->get_Length(); ++i)
        (*scores)[i] = (*scoreDatas)[i].ToScore();
    m_GenericLeaderboard->SetScores(Covariant<IScore>(scores));
}

// Kept apart from SetScores because the local user's score is stored separately on the board. Like
// the other setters, it quietly does nothing without a board.
void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Ref<String> title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// Loads a range of ranks. The two scopes cross the internal call as plain integers, so the numeric
// values of the script enums are part of the contract with the other side.
void GcLeaderboard::Internal_LoadScores(Ref<String> category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    ICalls::GcLeaderboard_Internal_LoadScores(this, category.Get(), from, count, playerScope, timeScope);
}

// Loads the scores of the listed users only; unlike Internal_LoadScores it takes no range and no
// player scope.
void GcLeaderboard::Internal_LoadScoresWithUsers(Ref<String> category, int32_t timeScope, Ref<Array<String>> userIDs)
{
    ICalls::GcLeaderboard_Internal_LoadScoresWithUsers(this, category.Get(), timeScope, ArrayArgument(userIDs));
}

// Asks the platform side each time, as no loading flag is kept here. GetLoading reports this
// answer and RemoveFinishedBoards uses it to decide which boards to drop.
bool GcLeaderboard::Loading()
{
    return ICalls::GcLeaderboard_Loading(this);
}

void GcLeaderboard::Dispose()
{
    ICalls::GcLeaderboard_Dispose(this);
}

// ---- GameCenterPlatform --------------------------------------------------------------------------

Ref<Action<bool>> GameCenterPlatform::s_AuthenticateCallback;
// There is one slot for each kind of request. A second request of the same kind made before the
// first is answered replaces the callback, and both answers then go to the newer one. An answer
// does not empty its slot.
Ref<Action<bool>> GameCenterPlatform::s_FriendsCallback;
Ref<Action<Array<IAchievementDescription>>> GameCenterPlatform::s_AchievementDescriptionLoaderCallback;
Ref<Action<Array<IAchievement>>> GameCenterPlatform::s_AchievementLoaderCallback;
Ref<Action<bool>> GameCenterPlatform::s_ProgressCallback;
Ref<Action<bool>> GameCenterPlatform::s_ScoreCallback;
Ref<Action<Array<IScore>>> GameCenterPlatform::s_ScoreLoaderCallback;
Ref<Action<bool>> GameCenterPlatform::s_LeaderboardCallback;
Ref<Action<Array<IUserProfile>>> GameCenterPlatform::s_UsersCallback;
// This array and the two below are filled slot by slot between a clear call and a trigger call,
// then passed to scripts without copying.
Ref<Array<Impl::AchievementDescription>> GameCenterPlatform::s_adCache;
Ref<Array<Impl::UserProfile>> GameCenterPlatform::s_friends;
Ref<Array<Impl::UserProfile>> GameCenterPlatform::s_users;
Ref<Action<bool>> GameCenterPlatform::s_ResetAchievements;
// Created on demand by LocalUserRecord rather than by EnsureStaticState, so it can exist before
// the arrays do, and the reverse.
Ref<Impl::LocalUser> GameCenterPlatform::m_LocalUser;
// Keeps each GcLeaderboard reachable while it loads; otherwise the collector could finalize it,
// and so dispose it, in the middle of a load. It also serves as the mark that EnsureStaticState
// has run.
Ref<Boards> GameCenterPlatform::m_GcBoards;
// Each flag says that the matching array has reached script code and must not be refilled. It
// describes the current array, so it goes back to false whenever a new one is allocated.
bool GameCenterPlatform::s_adCacheHandedOut = false;
bool GameCenterPlatform::s_friendsHandedOut = false;
bool GameCenterPlatform::s_usersHandedOut = false;

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::GameCenter, GameCenterPlatform)
void GameCenterPlatform::Bind(ClassBuilder<GameCenterPlatform>& c)
{
    c.Implements<ISocialPlatform>();
    c.StaticField("s_AuthenticateCallback", &s_AuthenticateCallback, Access::Private);
    c.StaticField("s_FriendsCallback", &s_FriendsCallback, Access::Private);
    c.StaticField("s_AchievementDescriptionLoaderCallback", &s_AchievementDescriptionLoaderCallback, Access::Private);
    c.StaticField("s_AchievementLoaderCallback", &s_AchievementLoaderCallback, Access::Private);
    c.StaticField("s_ProgressCallback", &s_ProgressCallback, Access::Private);
    c.StaticField("s_ScoreCallback", &s_ScoreCallback, Access::Private);
    c.StaticField("s_ScoreLoaderCallback", &s_ScoreLoaderCallback, Access::Private);
    c.StaticField("s_LeaderboardCallback", &s_LeaderboardCallback, Access::Private);
    c.StaticField("s_UsersCallback", &s_UsersCallback, Access::Private);
    c.StaticField("s_adCache", &s_adCache, Access::Private);
    c.StaticField("s_friends", &s_friends, Access::Private);
    c.StaticField("s_users", &s_users, Access::Private);
    c.StaticField("s_ResetAchievements", &s_ResetAchievements, Access::Private);
    c.StaticField("m_LocalUser", &m_LocalUser, Access::Private);
    c.StaticField("m_GcBoards", &m_GcBoards, Access::Private);

    c.Property("localUser", &GameCenterPlatform::get_localUser);
    c.Method("ReportProgress", &GameCenterPlatform::ReportProgress);
    c.Method("LoadAchievements", &GameCenterPlatform::LoadAchievements);
    c.Method("ReportScore", &GameCenterPlatform::ReportScore);
    c.Method("ShowAchievementsUI", &GameCenterPlatform::ShowAchievementsUI);
    // ShowLeaderboardUI and LoadScores are overloaded, so each binding must spell out a signature
    // to pick one function. The second ShowLeaderboardUI form is bound further down under the same
    // name.
    c.Method("ShowLeaderboardUI", Overload<void()>(&GameCenterPlatform::ShowLeaderboardUI));
    c.Method("Authenticate", &GameCenterPlatform::Authenticate, Access::Private);
    c.Method("LoadFriends", &GameCenterPlatform::LoadFriends, Access::Private);
    c.Method("LoadAchievementDescriptions", &GameCenterPlatform::LoadAchievementDescriptions);
    c.Method("LoadScores", Overload<void(Ref<String>, Ref<Action<Array<IScore>>>)>(&GameCenterPlatform::LoadScores));
    c.Method("LoadScores", Overload<void(Ref<ILeaderboard>, Ref<Action<bool>>)>(&GameCenterPlatform::LoadScores));
    c.Method("GetLoading", &GameCenterPlatform::GetLoading);
    c.Method("LoadUsers", &GameCenterPlatform::LoadUsers);
    c.Method("CreateLeaderboard", &GameCenterPlatform::CreateLeaderboard);
    c.Method("CreateAchievement", &GameCenterPlatform::CreateAchievement);

    c.Method("ResetAllAchievements", &GameCenterPlatform::ResetAllAchievements);
    c.Method("ShowDefaultAchievementCompletionBanner", &GameCenterPlatform::ShowDefaultAchievementCompletionBanner);
    c.Method("ShowLeaderboardUI", Overload<void(Ref<String>, TimeScope)>(&GameCenterPlatform::ShowLeaderboardUI));
    c.Method("VerifyAuthentication", &GameCenterPlatform::VerifyAuthentication, Access::Private);
    c.Method("PopulateLocalUser", &GameCenterPlatform::PopulateLocalUser, Access::Private);
    c.Method("Internal_Authenticate", &GameCenterPlatform::Internal_Authenticate, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_Authenticated", &GameCenterPlatform::Internal_Authenticated, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_UserName", &GameCenterPlatform::Internal_UserName, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_UserID", &GameCenterPlatform::Internal_UserID, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_Underage", &GameCenterPlatform::Internal_Underage, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_UserImage", &GameCenterPlatform::Internal_UserImage, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadFriends", &GameCenterPlatform::Internal_LoadFriends, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadAchievementDescriptions", &GameCenterPlatform::Internal_LoadAchievementDescriptions, Access::Internal)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadAchievements", &GameCenterPlatform::Internal_LoadAchievements, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_ReportProgress", &GameCenterPlatform::Internal_ReportProgress, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_ReportScore", &GameCenterPlatform::Internal_ReportScore, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadScores", &GameCenterPlatform::Internal_LoadScores, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_ShowAchievementsUI", &GameCenterPlatform::Internal_ShowAchievementsUI, Access::Internal)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_ShowLeaderboardUI", &GameCenterPlatform::Internal_ShowLeaderboardUI, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_LoadUsers", &GameCenterPlatform::Internal_LoadUsers, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("Internal_ResetAllAchievements", &GameCenterPlatform::Internal_ResetAllAchievements, Access::Internal)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_ShowDefaultAchievementBanner", &GameCenterPlatform::Internal_ShowDefaultAchievementBanner, Access::Internal)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_ShowSpecificLeaderboardUI", &GameCenterPlatform::Internal_ShowSpecificLeaderboardUI, Access::Internal)
        .Attribute<WrapperlessIcall>();

    // From here on come the methods that receive answers rather than start requests. They are
    // bound by name and signature, so a change to either must be matched by whatever calls them
    // through the binding.
    c.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper, Access::Private);
    c.Method("ClearFriends", &GameCenterPlatform::ClearFriends, Access::Private);
    c.Method("SetFriends", &GameCenterPlatform::SetFriends, Access::Private);
    c.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage, Access::Private);
    c.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper, Access::Private);
    c.Method("ClearUsers", &GameCenterPlatform::ClearUsers, Access::Private);
    c.Method("SetUser", &GameCenterPlatform::SetUser, Access::Private);
    c.Method("SetUserImage", &GameCenterPlatform::SetUserImage, Access::Private);
    c.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper, Access::Private);
    c.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions, Access::Private);
    c.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription, Access::Private);
    c.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage, Access::Private);
    c.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback, Access::Private);
    c.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper, Access::Private);
    c.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper, Access::Private);
    c.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper, Access::Private);
    c.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper, Access::Private);
    c.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper, Access::Private);
    c.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback, Access::Private);
}

// The class's static initialisation, on first use: the script heap exists only once the run time
// has started.
void GameCenterPlatform::EnsureStaticState()
{
    // The board list is the guard because it is assigned last: if an allocation before it throws,
    // the next call starts over instead of finding half the state.
    if (m_GcBoards != nullptr)
        return;
    s_adCache = Array<Impl::AchievementDescription>::New(0);
    s_friends = Array<Impl::UserProfile>::New(0);
    s_users = Array<Impl::UserProfile>::New(0);
    m_GcBoards = New<Boards>();
}

// Drops every script object the statics refer to. Clearing m_GcBoards also makes the next
// EnsureStaticState build everything again. The boards are not disposed here; that is left to
// their finalizers.
void GameCenterPlatform::ResetStaticState()
{
    s_AuthenticateCallback = nullptr;
    s_FriendsCallback = nullptr;
    s_AchievementDescriptionLoaderCallback = nullptr;
    s_AchievementLoaderCallback = nullptr;
    s_ProgressCallback = nullptr;
    s_ScoreCallback = nullptr;
    s_ScoreLoaderCallback = nullptr;
    s_LeaderboardCallback = nullptr;
    s_UsersCallback = nullptr;
    s_ResetAchievements = nullptr;
    s_adCache = nullptr;
    s_friends = nullptr;
    s_users = nullptr;
    m_LocalUser = nullptr;
    m_GcBoards = nullptr;
    s_adCacheHandedOut = s_friendsHandedOut = s_usersHandedOut = false;
}

// Separate from get_localUser so that answer handlers can reach the record without querying the
// authentication state.
Ref<Impl::LocalUser> GameCenterPlatform::LocalUserRecord()
{
    if (m_LocalUser == nullptr)
        m_LocalUser = New<Impl::LocalUser>();
    return m_LocalUser;
}

Ref<ILocalUser> GameCenterPlatform::get_localUser()
{
    Ref<Impl::LocalUser> user = LocalUserRecord();
    // The id "0" is taken to mean that the record has not been filled in yet. Once it holds
    // another id, reading localUser no longer copies from the platform; after that only an
    // authentication answer refreshes it.
    if (Internal_Authenticated() && user->get_id() == "0"_s)
        PopulateLocalUser();
    return user;
}

// Goes through get_localUser rather than the record, so a user whom the platform already reports
// as signed in is filled in first and passes the test.
bool GameCenterPlatform::VerifyAuthentication()
{
    if (get_localUser()->get_authenticated())
        return true;
    Log("Must authenticate first");
    return false;
}

// Updates the one LocalUser object in place, so a reference that a script took earlier sees the
// new values too. The friends list is not touched.
void GameCenterPlatform::PopulateLocalUser()
{
    Ref<Impl::LocalUser> user = LocalUserRecord();
    user->SetAuthenticated(Internal_Authenticated());
    user->SetUserName(Internal_UserName());
    user->SetUserID(Internal_UserID());
    user->SetUnderage(Internal_Underage());
    user->SetImage(Internal_UserImage());
}

// Without a signed-in user the callback gets false before this method returns; otherwise it is
// invoked when ProgressCallbackWrapper receives the answer. Callers must cope with both timings.
void GameCenterPlatform::ReportProgress(Ref<String> id, double progress, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    // Stored before the internal call starts, so that an answer arriving during that call already
    // finds its callback. The other requests keep the same order.
    s_ProgressCallback = callback;
    Internal_ReportProgress(id, progress);
}

// A caller who is not signed in gets an empty array rather than null, so its loop over the result
// needs no special case. The other array-returning loads do the same.
void GameCenterPlatform::LoadAchievements(Ref<Action<Array<IAchievement>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(Covariant<IAchievement>(Array<Impl::Achievement>::New(0)));
        return;
    }
    s_AchievementLoaderCallback = callback;
    Internal_LoadAchievements();
}

// Follows the pattern of ReportProgress with its own slot, so a score report and a progress report
// can be outstanding at the same time without mixing up their callbacks.
void GameCenterPlatform::ReportScore(int64_t score, Ref<String> board, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_ScoreCallback = callback;
    Internal_ReportScore(score, board);
}

// The UI calls have no callback and do not check authentication here; they go straight to the
// platform.
void GameCenterPlatform::ShowAchievementsUI()
{
    Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Internal_ShowLeaderboardUI();
}

// The user argument is ignored, since there is just one local user record and the answer fills
// that. No authentication check is possible, as this is the call that establishes it.
void GameCenterPlatform::Authenticate(Ref<ILocalUser>, Ref<Action<bool>> callback)
{
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

// Ignores its user argument too: TriggerFriendsCallbackWrapper puts the friends on the shared
// local user record, and the callback learns only whether it worked.
void GameCenterPlatform::LoadFriends(Ref<ILocalUser>, Ref<Action<bool>> callback)
{
    s_FriendsCallback = callback;
    Internal_LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<Action<Array<IAchievementDescription>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(Covariant<IAchievementDescription>(Array<Impl::AchievementDescription>::New(0)));
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    Internal_LoadAchievementDescriptions();
}

// Hands the scores themselves to the callback. The overload below fills in a board object instead
// and reports only success or failure.
void GameCenterPlatform::LoadScores(Ref<String> category, Ref<Action<Array<IScore>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(Covariant<IScore>(Array<Impl::Score>::New(0)));
        return;
    }
    s_ScoreLoaderCallback = callback;
    Internal_LoadScores(category);
}

void GameCenterPlatform::LoadScores(Ref<ILeaderboard> board, Ref<Action<bool>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    s_LeaderboardCallback = callback;
    Ref<Impl::Leaderboard> genericBoard = Oxbind::Cast<Impl::Leaderboard>(board);
    Ref<GcLeaderboard> gcBoard = New<GcLeaderboard>(genericBoard);
    // The board list does not exist until this has run, and nothing earlier on this path creates
    // it.
    EnsureStaticState();
    // Added before the load starts, so that GetLoading can find the tracker and an answer arriving
    // at once finds it in the list.
    m_GcBoards->Add(gcBoard);
    // A user filter takes precedence over range and user scope. With two ids in the filter, just
    // those ids and the time scope are sent; with an empty filter, the range and both scopes are
    // sent.
    Ref<Array<String>> filter = genericBoard->GetUserFilter();
    if (filter->get_Length() > 0)
        gcBoard->Internal_LoadScoresWithUsers(board->get_id(), int32_t(board->get_timeScope()), filter);
    else
        gcBoard->Internal_LoadScores(board->get_id(), board->get_range().from, board->get_range().count, int32_t(board->get_userScope()),
                                     int32_t(board->get_timeScope()));
}

// Searches from the oldest tracker, so when one board has been loaded twice the earlier entry
// still in the list answers. A board never loaded, or already dropped by RemoveFinishedBoards,
// yields false.
bool GameCenterPlatform::GetLoading(Ref<ILeaderboard> board)
{
    if (!VerifyAuthentication())
        return false;
    EnsureStaticState();
    Ref<Impl::Leaderboard> genericBoard = Oxbind::As<Impl::Leaderboard>(board);
    for (const Ref<GcLeaderboard>& gcBoard : *m_GcBoards)
        if (gcBoard->Contains(genericBoard))
            return gcBoard->Loading();
    return false;
}

// Takes the ids as given and delivers profiles through s_UsersCallback. There is no success flag:
// without authentication the callback gets an empty array.
void GameCenterPlatform::LoadUsers(Ref<Array<String>> userIds, Ref<Action<Array<IUserProfile>>> callback)
{
    if (!VerifyAuthentication())
    {
        callback->Invoke(Covariant<IUserProfile>(Array<Impl::UserProfile>::New(0)));
        return;
    }
    s_UsersCallback = callback;
    Internal_LoadUsers(userIds);
}

// Creates a plain board without involving the platform. The GcLeaderboard that ties it to a load
// is made only when LoadScores is called with it.
Ref<ILeaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return New<Impl::Leaderboard>();
}

Ref<IAchievement> GameCenterPlatform::CreateAchievement()
{
    return New<Impl::Achievement>();
}

// Makes no authentication check, so the outcome is known only from the result passed to
// TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(Ref<Action<bool>> callback)
{
    s_ResetAchievements = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    Internal_ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform::ShowLeaderboardUI(Ref<String> leaderboardID, TimeScope timeScope)
{
    Internal_ShowSpecificLeaderboardUI(leaderboardID, int32_t(timeScope));
}

// This and the other Internal_ methods are thin forwards: they unwrap references to raw pointers
// and wrap results, but hold no state and check nothing. Authentication checks belong in the
// public methods.
void GameCenterPlatform::Internal_Authenticate()
{
    ICalls::GameCenterPlatform_Internal_Authenticate();
}

bool GameCenterPlatform::Internal_Authenticated()
{
    return ICalls::GameCenterPlatform_Internal_Authenticated();
}

Ref<String> GameCenterPlatform::Internal_UserName()
{
    return ICalls::GameCenterPlatform_Internal_UserName();
}

Ref<String> GameCenterPlatform::Internal_UserID()
{
    return ICalls::GameCenterPlatform_Internal_UserID();
}

bool GameCenterPlatform::Internal_Underage()
{
    return ICalls::GameCenterPlatform_Internal_Underage();
}

// The internal call returns the image under a more general type, so it is wrapped as an Object
// first and then cast to Texture2D.
Ref<QuarnEngine::Texture2D> GameCenterPlatform::Internal_UserImage()
{
    return Oxbind::Cast<Texture2D>(Ref<QuarnEngine::Object>(ICalls::GameCenterPlatform_Internal_UserImage()));
}

void GameCenterPlatform::Internal_LoadFriends()
{
    ICalls::GameCenterPlatform_Internal_LoadFriends();
}

void GameCenterPlatform::Internal_LoadAchievementDescriptions()
{
    ICalls::GameCenterPlatform_Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::Internal_LoadAchievements()
{
    ICalls::GameCenterPlatform_Internal_LoadAchievements();
}

void GameCenterPlatform::Internal_ReportProgress(Ref<String> id, double progress)
{
    ICalls::GameCenterPlatform_Internal_ReportProgress(id.Get(), progress);
}

void GameCenterPlatform::Internal_ReportScore(int64_t score, Ref<String> category)
{
    ICalls::GameCenterPlatform_Internal_ReportScore(score, category.Get());
}

void GameCenterPlatform::Internal_LoadScores(Ref<String> category)
{
    ICalls::GameCenterPlatform_Internal_LoadScores(category.Get());
}

void GameCenterPlatform::Internal_ShowAchievementsUI()
{
    ICalls::GameCenterPlatform_Internal_ShowAchievementsUI();
}

void GameCenterPlatform::Internal_ShowLeaderboardUI()
{
    ICalls::GameCenterPlatform_Internal_ShowLeaderboardUI();
}

void GameCenterPlatform::Internal_LoadUsers(Ref<Array<String>> userIds)
{
    ICalls::GameCenterPlatform_Internal_LoadUsers(ArrayArgument(userIds));
}

void GameCenterPlatform::Internal_ResetAllAchievements()
{
    ICalls::GameCenterPlatform_Internal_ResetAllAchievements();
}

void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
{
    ICalls::GameCenterPlatform_Internal_ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope)
{
    ICalls::GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(leaderboardID.Get(), timeScope);
}

// An array that scripts already hold is never rewritten: a later answer gets a new one.
void GameCenterPlatform::SafeClearArray(Ref<Array<Impl::UserProfile>>& array, int32_t size, bool& handedOut)
{
    // Reuse needs the same length and an array that scripts have not seen. With a private array of
    // 3, a size of 3 keeps it and a size of 5 allocates. A reused array keeps its old entries
    // until the set calls overwrite them.
    if (array == nullptr || array->get_Length() != size || handedOut)
    {
        array = Array<Impl::UserProfile>::New(size);
        handedOut = false;
    }
}

void GameCenterPlatform::SafeSetUserImage(Ref<Array<Impl::UserProfile>>& array, Ref<Texture2D> texture, int32_t number)
{
    // The range test covers the index only. The profile itself must already be in place through
    // SetFriends or SetUser, because a newly allocated array has no profiles in it.
    if (number >= 0 && number < array->get_Length())
        (*array)[number]->SetImage(texture);
    else
        Log("User number out of bounds when setting image");
}

// Only a result of 1 counts as success. The user record is refreshed before the callback runs, so
// a script reading localUser inside it sees the new state. With no callback stored, the refresh is
// left to get_localUser.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    if (s_AuthenticateCallback == nullptr)
        return;
    PopulateLocalUser();
    s_AuthenticateCallback->Invoke(result == 1);
}

// Starts a friends answer by fixing the number of slots; SetFriends, SetFriendImage and the
// trigger call follow.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    EnsureStaticState();
    SafeClearArray(s_friends, size, s_friendsHandedOut);
}

// Writes into the static array itself, so an entry takes the place of any left in that slot by an
// earlier answer that was never handed out.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    EnsureStaticState();
    data.AddToArray(s_friends, number);
}

void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t number)
{
    EnsureStaticState();
    SafeSetUserImage(s_friends, texture, number);
}

// The friends go to the local user whatever the result says; only the callback is told whether the
// request succeeded.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    EnsureStaticState();
    if (s_friends != nullptr)
    {
        // A friends answer before any read of localUser still has a user to go to.
        LocalUserRecord()->SetFriends(Covariant<IUserProfile>(s_friends));
        // Set even when no callback is stored, because scripts can now reach the array through the
        // local user. The next ClearFriends then allocates a new one.
        s_friendsHandedOut = true;
    }
    if (s_FriendsCallback != nullptr)
        s_FriendsCallback->Invoke(result == 1);
}

// Starts a users answer, with the same steps as for friends but its own array and flag, so the two
// kinds of answer may overlap.
void GameCenterPlatform::ClearUsers(int32_t size)
{
    EnsureStaticState();
    SafeClearArray(s_users, size, s_usersHandedOut);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    EnsureStaticState();
    data.AddToArray(s_users, number);
}

void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t number)
{
    EnsureStaticState();
    SafeSetUserImage(s_users, texture, number);
}

// Without a callback the array never leaves this class, so it is not marked as handed out and the
// next ClearUsers may reuse it.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    EnsureStaticState();
    if (s_UsersCallback == nullptr)
        return;
    // Marked before the callback runs, so the array counts as handed out even if the callback
    // throws or leads to another ClearUsers.
    s_usersHandedOut = true;
    s_UsersCallback->Invoke(Covariant<IUserProfile>(s_users));
}

// The same reuse rule as SafeClearArray, written out because that helper takes arrays of user
// profiles only.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    EnsureStaticState();
    if (s_adCache == nullptr || s_adCache->get_Length() != size || s_adCacheHandedOut)
    {
        s_adCache = Array<Impl::AchievementDescription>::New(size);
        s_adCacheHandedOut = false;
    }
}

// Fills one slot of the array sized by ClearAchievementDescriptions, and must come before the
// image call for the same slot.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    EnsureStaticState();
    (*s_adCache)[number] = data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t number)
{
    EnsureStaticState();
    // Valid numbers run from 0 to length - 1: with 4 descriptions, 3 is accepted while 4 is logged
    // and ignored.
    if (number < 0 || number >= s_adCache->get_Length())
    {
        Log("Achievement description number out of bounds when setting image");
        return;
    }
    (*s_adCache)[number]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    EnsureStaticState();
    if (s_AchievementDescriptionLoaderCallback == nullptr || s_adCache == nullptr)
        return;
    // An empty answer is logged but still delivered, so the waiting script always learns that its
    // request has ended.
    if (s_adCache->get_Length() == 0)
        Log("No achivevement descriptions returned");
    s_adCacheHandedOut = true;
    s_AchievementDescriptionLoaderCallback->Invoke(Covariant<IAchievementDescription>(s_adCache));
}

// The answer comes complete in one array, so the Achievement objects go into a new array each time
// and need neither a cache nor a handed-out flag.
void GameCenterPlatform::AchievementCallbackWrapper(Ref<Array<GcAchievementData>> result)
{
    if (s_AchievementLoaderCallback == nullptr)
        return;
    if (result->get_Length() == 0)
        Log("No achivevements returned");
    Ref<Array<Impl::Achievement>> achievements = Array<Impl::Achievement>::New(result->get_Length());
    for (int32_t i = 0; i < result->get_Length(); ++i)
        (*achievements)[i] = (*result)[i].ToAchievement();
    s_AchievementLoaderCallback->Invoke(Covariant<IAchievement>(achievements));
}

// The flag arrives as a bool and is passed on unchanged, unlike the authentication and friends
// results, which are integers compared with 1.
void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    if (s_ProgressCallback != nullptr)
        s_ProgressCallback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (s_ScoreCallback != nullptr)
        s_ScoreCallback->Invoke(success);
}

// Converts like AchievementCallbackWrapper, but passes an empty result on without logging it.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> result)
{
    if (s_ScoreLoaderCallback == nullptr)
        return;
    Ref<Array<Impl::Score>> scores = Array<Impl::Score>::New(result->get_Length());
    for (int32_t i = 0; i < result->get_Length(); ++i)
        (*scores)[i] = (*result)[i].ToScore();
    s_ScoreLoaderCallback->Invoke(Covariant<IScore>(scores));
}

// Boards whose load has ended are disposed and dropped, so finished loads do not pile up for the
// rest of the run.
void GameCenterPlatform::RemoveFinishedBoards()
{
    EnsureStaticState();
    // Runs backwards because RemoveAt shifts the later entries down. After removing index 1 of 3,
    // the former index 2 sits at 1 but has already been examined, so none is skipped.
    for (int32_t i = m_GcBoards->get_Count() - 1; i >= 0; --i)
    {
        Ref<GcLeaderboard> board = (*m_GcBoards)[i];
        // A board still loading stays tracked and is looked at again when the next leaderboard
        // answer comes in.
        if (board->Loading())
            continue;
        // Releases the platform side now instead of waiting for the collector to run the
        // finalizer.
        board->Dispose();
        m_GcBoards->RemoveAt(i);
    }
}

// Cleans up before the callback, so a script that calls GetLoading or starts another load inside
// it meets a list without the finished boards. The cleanup happens even when no callback is
// stored.
void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    RemoveFinishedBoards();
    if (s_LeaderboardCallback != nullptr)
        s_LeaderboardCallback->Invoke(success);
}

// Answers ResetAllAchievements. No cached achievement data is changed here, so a script that wants
// the new state must load it again.
void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_ResetAchievements != nullptr)
        s_ResetAchievements->Invoke(result);
}
