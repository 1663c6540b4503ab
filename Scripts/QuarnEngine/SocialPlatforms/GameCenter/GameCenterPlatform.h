// The one social platform: script requests become calls into the Game Center layer, which answers
// later through the static entry points below, called by name on the main thread.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GcRecords.h"

namespace QuarnEngine::SocialPlatforms::GameCenter
{
// A script leaderboard paired with the native request that fills it.
class GcLeaderboard : public System::Object
{
    OXBIND_CLASS(GcLeaderboard, System::Object)
public:
    // Pairs this object with one script-side board. The constructor is explicit, so a board never
    // turns into a GcLeaderboard through an implicit conversion.
    explicit GcLeaderboard(Ref<Impl::Leaderboard> board);

    bool Contains(Ref<Impl::Leaderboard> board);
    // Takes the raw records rather than finished scores. GcScoreData carries the 64-bit value as
    // two 32-bit halves, and GcScoreData::ToScore is the conversion that joins them.
    void SetScores(Ref<Array<GcScoreData>> scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Ref<System::String> title);
    // from and count are a start and a length, not two ends: 1 and 10 cover entries 1 to 10, and
    // the next ten are 11 and 10. Both scopes travel as plain integers, so the compiler cannot
    // catch playerScope and timeScope being swapped.
    void Internal_LoadScores(Ref<System::String> category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);
    // The list of user IDs stands in place of the range and the player scope, for which there is
    // no parameter here.
    void Internal_LoadScoresWithUsers(Ref<System::String> category, int32_t timeScope, Ref<Array<System::String>> userIDs);
    bool Loading();
    void Dispose();
    // Dispose, also when the root's finaliser would not run.
    void Finalize() override;

private:
    // A plain pointer owns nothing: destroying or overwriting it releases nothing on the native
    // side, so any release has to be an explicit call.
    void* m_InternalLeaderboard = nullptr; // written by the native side
    Ref<Impl::Leaderboard> m_GenericLeaderboard;
};

// The data members declared here are all static, so instances share the same pending callbacks,
// caches and local user. Creating a second platform therefore does not give a clean state;
// ResetStaticState exists for that.
class GameCenterPlatform : public System::Object, public ISocialPlatform
{
    OXBIND_CLASS(GameCenterPlatform, System::Object)
public:
    GameCenterPlatform() = default;

    Ref<ILocalUser> get_localUser() override;
    void ReportProgress(Ref<System::String> id, double progress, Ref<System::Action<bool>> callback) override;
    void LoadAchievements(Ref<System::Action<Array<IAchievement>>> callback) override;
    void ReportScore(int64_t score, Ref<System::String> board, Ref<System::Action<bool>> callback) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void LoadAchievementDescriptions(Ref<System::Action<Array<IAchievementDescription>>> callback);
    void LoadScores(Ref<System::String> category, Ref<System::Action<Array<IScore>>> callback);
    // The callback receives only a bool, so the scores have to be read from the board that was
    // passed in. The overload above hands the scores themselves to its callback.
    void LoadScores(Ref<ILeaderboard> board, Ref<System::Action<bool>> callback);
    bool GetLoading(Ref<ILeaderboard> board);
    void LoadUsers(Ref<Array<System::String>> userIds, Ref<System::Action<Array<IUserProfile>>> callback);
    Ref<ILeaderboard> CreateLeaderboard();
    Ref<IAchievement> CreateAchievement();

    static void ResetAllAchievements(Ref<System::Action<bool>> callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ShowLeaderboardUI(Ref<System::String> leaderboardID, TimeScope timeScope);

    // Back to the state of a fresh run (tests that share one process).
    static void ResetStaticState();

private:
    // Reachable through ISocialPlatform only.
    void Authenticate(Ref<ILocalUser> user, Ref<System::Action<bool>> callback) override;
    // C++ checks access against the static type of a call, so a private override still runs when
    // it is called through the interface. LocalUser::Authenticate reaches the method above in this
    // way.
    void LoadFriends(Ref<ILocalUser> user, Ref<System::Action<bool>> callback) override;

    bool VerifyAuthentication();
    static Ref<Impl::LocalUser> LocalUserRecord();
    static void EnsureStaticState();
    static void PopulateLocalUser();
    // The array and the flag are taken by reference so that the caller's own statics can change: a
    // replaced array must be visible in the slot, and its flag must change with it.
    static void SafeClearArray(Ref<Array<Impl::UserProfile>>& array, int32_t size, bool& handedOut);
    static void SafeSetUserImage(Ref<Array<Impl::UserProfile>>& array, Ref<Texture2D> texture, int32_t number);
    static void RemoveFinishedBoards();

    // The internal calls into the Game Center layer.
    static void Internal_Authenticate();
    static bool Internal_Authenticated();
    static Ref<System::String> Internal_UserName();
    static Ref<System::String> Internal_UserID();
    static bool Internal_Underage();
    static Ref<Texture2D> Internal_UserImage();
    static void Internal_LoadFriends();
    static void Internal_LoadAchievementDescriptions();
    static void Internal_LoadAchievements();
    static void Internal_ReportProgress(Ref<System::String> id, double progress);
    // The score goes out as one 64-bit number, although scores come back in GcScoreData split into
    // two halves.
    static void Internal_ReportScore(int64_t score, Ref<System::String> category);
    static void Internal_LoadScores(Ref<System::String> category);
    static void Internal_ShowAchievementsUI();
    static void Internal_ShowLeaderboardUI();
    static void Internal_LoadUsers(Ref<Array<System::String>> userIds);
    static void Internal_ResetAllAchievements();
    static void Internal_ShowDefaultAchievementBanner(bool value);
    // The time scope crosses as an int32_t, so the numeric values of TimeScope are part of the
    // agreement with the native side and must not be renumbered.
    static void Internal_ShowSpecificLeaderboardUI(Ref<System::String> leaderboardID, int32_t timeScope);

    // Called by the native layer by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    // Friends arrive in steps: the size, then the records and images by index, then the trigger.
    // The size has to come first because GcUserProfileData::AddToArray stores only within bounds:
    // with size 3, numbers 0 to 2 are stored and 3 is only logged.
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Ref<Texture2D> texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetUserImage(Ref<Texture2D> texture, int32_t number);
    // Unlike the friends trigger, this one brings no result, so a failed load cannot be told apart
    // through its arguments.
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(Ref<Array<GcAchievementData>> result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> result);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool result);

    // Callbacks are kept in one slot per kind of request. The entry points above carry no request
    // identifier, so an answer can be matched to its callback only by kind.
    static Ref<System::Action<bool>> s_AuthenticateCallback;
    static Ref<System::Action<bool>> s_FriendsCallback;
    static Ref<System::Action<Array<IAchievementDescription>>> s_AchievementDescriptionLoaderCallback;
    static Ref<System::Action<Array<IAchievement>>> s_AchievementLoaderCallback;
    static Ref<System::Action<bool>> s_ProgressCallback;
    static Ref<System::Action<bool>> s_ScoreCallback;
    static Ref<System::Action<Array<IScore>>> s_ScoreLoaderCallback;
    static Ref<System::Action<bool>> s_LeaderboardCallback;
    static Ref<System::Action<Array<IUserProfile>>> s_UsersCallback;
    static Ref<Array<Impl::AchievementDescription>> s_adCache;
    // Held as the concrete type, since an image arrives after its record and needs
    // UserProfile::SetImage.
    static Ref<Array<Impl::UserProfile>> s_friends;
    static Ref<Array<Impl::UserProfile>> s_users;
    static Ref<System::Action<bool>> s_ResetAchievements;
    static Ref<Impl::LocalUser> m_LocalUser;
    // A board stays referenced while it is in this list, even when the script has dropped its own
    // reference.
    static Ref<System::Collections::Generic::List<GcLeaderboard>> m_GcBoards;
    // Whether the array above has reached a script (a callback or the local user's friends): the
    // next answer then fills a new array instead of rewriting what scripts hold.
    static bool s_adCacheHandedOut;
    // The flag describes the array now in the slot, not the slot itself, so it has to be cleared
    // whenever a new array is stored. Friends and users have separate flags because they are
    // handed out independently.
    static bool s_friendsHandedOut;
    static bool s_usersHandedOut;
};
} // namespace QuarnEngine::SocialPlatforms::GameCenter
