// QuarnEngine.SocialPlatforms.Impl: the plain records a social platform hands its results to
// scripts in, each with its text form. The Set... members are the platform's.
#pragma once

#include "Scripts/QuarnEngine/SocialPlatforms/SocialPlatforms.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace QuarnEngine::SocialPlatforms::Impl
{
using Oxbind::Array;

// Name, id and picture can be replaced after construction. The friend flag and the state have no
// setter, so a plain profile keeps what its constructor gave it. The fields are protected rather
// than private because LocalUser answers its own getters straight from them.
class UserProfile : public System::Object, public IUserProfile
{
    OXBIND_CLASS(UserProfile, System::Object)
public:
    // "Uninitialized", "0", no friend, offline, a new 32 x 32 picture.
    UserProfile();
    UserProfile(Ref<System::String> name, Ref<System::String> id, bool isFriend, UserState state, Ref<Texture2D> image);

    Ref<System::String> get_userName() override { return m_UserName; }
    Ref<System::String> get_id() override { return m_ID; }
    bool get_isFriend() override { return m_IsFriend; }
    UserState get_state() override { return m_State; }
    void SetUserName(Ref<System::String> name) { m_UserName = name; }
    void SetUserID(Ref<System::String> id) { m_ID = id; }
    void SetImage(Ref<Texture2D> image) { m_Image = image; }
    // Not part of IUserProfile, so code that holds just the interface has to get at the
    // UserProfile itself to read the picture.
    Ref<Texture2D> get_image() { return m_Image; }
    // id - userName - isFriend - state
    Ref<System::String> ToString() override;

protected:
    Ref<System::String> m_UserName;
    Ref<System::String> m_ID;
    bool m_IsFriend = false;
    // The default has to be written out: Offline is 3, and a zeroed state would read as Online.
    UserState m_State = UserState::Offline;
    Ref<Texture2D> m_Image;
};

// Adds a friend list, a sign-in flag and an underage flag to a profile. An object of this class
// holds two separate IUserProfile bases, one through UserProfile and one through ILocalUser,
// because neither is inherited virtually. A direct conversion to IUserProfile is therefore
// ambiguous in C++; go through UserProfile or ILocalUser first.
class LocalUser : public UserProfile, public ILocalUser
{
    OXBIND_CLASS(LocalUser, UserProfile)
public:
    LocalUser();

    // UserProfile's getters do not fill the pure virtuals that arrive through ILocalUser, so
    // without these four overrides the class would stay abstract. One override here serves both
    // bases, and after SetUserID the new id is seen through either interface.
    Ref<System::String> get_userName() override { return m_UserName; }
    Ref<System::String> get_id() override { return m_ID; }
    bool get_isFriend() override { return m_IsFriend; }
    UserState get_state() override { return m_State; }
    // Asks the active platform, with this user.
    void Authenticate(Ref<System::Action<bool>> callback) override;
    bool get_authenticated() override { return m_Authenticated; }
    Ref<Array<IUserProfile>> get_friends() { return m_Friends; }
    // Keeps the array it is handed, and get_friends gives the same array back, so a change to its
    // elements shows on both sides.
    void SetFriends(Ref<Array<IUserProfile>> friends) { m_Friends = friends; }
    // Stores the flag without contacting the platform; get_authenticated answers from this field
    // alone.
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    bool get_underage() { return m_Underage; }

private:
    Ref<Array<IUserProfile>> m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

// Progress and completion are held as separate values and neither is derived from the other. Of
// the five, the id and the percentage have setters; the two flags and the date come from the
// constructor.
class Achievement : public System::Object, public IAchievement
{
    OXBIND_CLASS(Achievement, System::Object)
public:
    Achievement(Ref<System::String> id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate);
    // Not completed, not hidden, reported at the smallest date.
    Achievement(Ref<System::String> id, double percent);
    // "unknown", 0.
    Achievement();

    Ref<System::String> get_id() override { return m_Id; }
    void set_id(Ref<System::String> value) override { m_Id = value; }
    double get_percentCompleted() override { return m_PercentCompleted; }
    // Leaves m_Completed as it was: an achievement built with an id and 50.0, then set to 100.0,
    // still answers false from get_completed.
    void set_percentCompleted(double value) override { m_PercentCompleted = value; }
    bool get_completed() override { return m_Completed; }
    bool get_hidden() override { return m_Hidden; }
    System::DateTime get_lastReportedDate() override { return m_LastReportedDate; }
    // id - percentCompleted - completed - hidden - lastReportedDate
    Ref<System::String> ToString() override;

private:
    bool m_Completed = false;
    bool m_Hidden = false;
    System::DateTime m_LastReportedDate;
    Ref<System::String> m_Id;
    double m_PercentCompleted = 0.0;
};

// The fixed texts, points and visibility of an achievement, apart from a player's progress, which
// Achievement holds. Title, both descriptions, the hidden flag and the points have no setter; the
// id and the picture can be replaced later.
class AchievementDescription : public System::Object, public IAchievementDescription
{
    OXBIND_CLASS(AchievementDescription, System::Object)
public:
    AchievementDescription(Ref<System::String> id, Ref<System::String> title, Ref<Texture2D> image,
                           Ref<System::String> achievedDescription, Ref<System::String> unachievedDescription, bool hidden,
                           int32_t points);

    // Lets the picture be supplied after the texts, without building the description again.
    void SetImage(Ref<Texture2D> image) { m_Image = image; }
    Ref<Texture2D> get_image() { return m_Image; }
    Ref<System::String> get_id() override { return m_Id; }
    void set_id(Ref<System::String> value) override { m_Id = value; }
    Ref<System::String> get_title() override { return m_Title; }
    Ref<System::String> get_achievedDescription() override { return m_AchievedDescription; }
    Ref<System::String> get_unachievedDescription() override { return m_UnachievedDescription; }
    bool get_hidden() override { return m_Hidden; }
    int32_t get_points() override { return m_Points; }
    // id - title - achievedDescription - unachievedDescription - points - hidden
    Ref<System::String> ToString() override;

private:
    Ref<System::String> m_Title;
    Ref<Texture2D> m_Image;
    Ref<System::String> m_AchievedDescription;
    Ref<System::String> m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;
    Ref<System::String> m_Id;
};

// One entry of a leaderboard. The board id and the value can be changed through IScore; user,
// date, rank and formatted text have no setter and stay as constructed.
class Score : public System::Object, public IScore
{
    OXBIND_CLASS(Score, System::Object)
public:
    // User "0", now (local time), no formatted value, rank -1.
    Score(Ref<System::String> leaderboardID, int64_t value);
    Score(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date,
          Ref<System::String> formattedValue, int32_t rank);

    Ref<System::String> get_leaderboardID() override { return m_LeaderboardID; }
    void set_leaderboardID(Ref<System::String> value) override { m_LeaderboardID = value; }
    int64_t get_value() override { return m_Value; }
    // Changes the number alone. The formatted text, the rank and the date are not worked out again
    // from it.
    void set_value(int64_t value) override { m_Value = value; }
    // "Rank: '<rank>' Value: '<value>' Category: '<board>' PlayerID: '<user>' Date: '<date>"
    Ref<System::String> ToString() override;

private:
    System::DateTime m_Date;
    Ref<System::String> m_FormattedValue;
    Ref<System::String> m_UserID;
    int32_t m_Rank = -1;
    Ref<System::String> m_LeaderboardID;
    int64_t m_Value = 0;
};

// Holds both the question put to a board (id, scopes, range, user filter) and the answer to it
// (scores, local user's score, title, maximum range). The setters just store, so changing the
// range or a scope leaves the scores already held in place.
class Leaderboard : public System::Object, public ILeaderboard
{
    OXBIND_CLASS(Leaderboard, System::Object)
public:
    // "Invalid", ranks 1 to 10, global, all time, no scores, no filter.
    Leaderboard();

    void SetLocalUserScore(Ref<IScore> score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(Ref<Array<IScore>> scores) { m_Scores = scores; }
    void SetTitle(Ref<System::String> title) { m_Title = title; }
    // The board's own filter array, not a copy.
    Ref<Array<System::String>> GetUserFilter() { return m_UserIDs; }
    Ref<System::String> get_id() override { return m_Id; }
    UserScope get_userScope() override { return m_UserScope; }
    // Returns a copy. Changing count on the result from 10 to 20 leaves the board at 10 until the
    // changed value is passed to set_range.
    Range get_range() override { return m_Range; }
    TimeScope get_timeScope() override { return m_TimeScope; }
    // ILeaderboard declares getters alone, so these four setters are new virtuals of this class,
    // with nothing to override, and cannot be called through the interface.
    virtual void set_id(Ref<System::String> value) { m_Id = value; }
    virtual void set_userScope(UserScope value) { m_UserScope = value; }
    virtual void set_range(Range value) { m_Range = value; }
    virtual void set_timeScope(TimeScope value) { m_TimeScope = value; }
    Ref<Array<IScore>> get_scores() { return m_Scores; }
    Ref<IScore> get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    Ref<System::String> get_title() { return m_Title; }
    // "ID: '…' Title: '…' Loading: '…' Range: [from,count] MaxRange: '…' Scores: '<n>' UserScope: '…'
    // TimeScope: '…' UserFilter: '<n>"; NullReferenceException when the scores were set to null.
    Ref<System::String> ToString() override;

private:
    bool m_Loading = false;
    Ref<IScore> m_LocalUserScore;
    uint32_t m_MaxRange = 0;
    Ref<Array<IScore>> m_Scores;
    Ref<System::String> m_Title;
    Ref<Array<System::String>> m_UserIDs;
    Ref<System::String> m_Id;
    UserScope m_UserScope = UserScope::Global;
    // Range's own default is from 0, count 0; the starting ranks 1 to 10 are the constructor's
    // work, not this declaration's.
    Range m_Range;
    TimeScope m_TimeScope = TimeScope::AllTime;
};
} // namespace QuarnEngine::SocialPlatforms::Impl
