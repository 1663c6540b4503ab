// QuarnEngine.SocialPlatforms: the interfaces every social platform and its records implement, the
// leaderboard range and the user, scope and time enumerations.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Action.h"
#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/DateTime.h"

namespace QuarnEngine::SocialPlatforms
{
using Oxbind::Ref;

// The numbers are written out and the underlying type is fixed at 32 bits, so inserting a state in
// the middle would change what stored or passed numbers mean. Zero is Online, not Offline.
enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// Zero is Today, so a board that should start with all time has to say so, as Leaderboard does.
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

// A first rank and a number of ranks, not a first and a last. From 1 with count 10 covers ranks 1
// to 10; from 11 with count 10 covers 11 to 20.
struct Range
{
    int32_t from = 0;
    int32_t count = 0;

    // Declaring the two-value constructor takes away the implicit default one, so it is asked for
    // again here.
    Range() = default;
    Range(int32_t fromValue, int32_t valueCount) : from(fromValue), count(valueCount) {}

    OXBIND_STRUCT(Range)
};

class IUserProfile : public Oxbind::Interface
{
    OXBIND_INTERFACE(IUserProfile)
public:
    virtual Ref<System::String> get_userName() = 0;
    virtual Ref<System::String> get_id() = 0;
    virtual bool get_isFriend() = 0;
    virtual UserState get_state() = 0;
};

// Inherits IUserProfile without virtual, so a class that also gets IUserProfile another way, as
// LocalUser does, must override the profile getters itself.
class ILocalUser : public IUserProfile
{
    OXBIND_INTERFACE(ILocalUser)
public:
    virtual void Authenticate(Ref<System::Action<bool>> callback) = 0;
    virtual bool get_authenticated() = 0;
};

class IAchievement : public Oxbind::Interface
{
    OXBIND_INTERFACE(IAchievement)
public:
    virtual Ref<System::String> get_id() = 0;
    virtual void set_id(Ref<System::String> value) = 0;
    virtual double get_percentCompleted() = 0;
    virtual void set_percentCompleted(double value) = 0;
    virtual bool get_completed() = 0;
    virtual bool get_hidden() = 0;
    virtual System::DateTime get_lastReportedDate() = 0;
};

class IAchievementDescription : public Oxbind::Interface
{
    OXBIND_INTERFACE(IAchievementDescription)
public:
    virtual Ref<System::String> get_id() = 0;
    virtual void set_id(Ref<System::String> value) = 0;
    virtual Ref<System::String> get_title() = 0;
    virtual Ref<System::String> get_achievedDescription() = 0;
    virtual Ref<System::String> get_unachievedDescription() = 0;
    virtual bool get_hidden() = 0;
    virtual int32_t get_points() = 0;
};

class IScore : public Oxbind::Interface
{
    OXBIND_INTERFACE(IScore)
public:
    virtual Ref<System::String> get_leaderboardID() = 0;
    virtual void set_leaderboardID(Ref<System::String> value) = 0;
    virtual int64_t get_value() = 0;
    virtual void set_value(int64_t value) = 0;
};

class ILeaderboard : public Oxbind::Interface
{
    OXBIND_INTERFACE(ILeaderboard)
public:
    virtual Ref<System::String> get_id() = 0;
    virtual UserScope get_userScope() = 0;
    virtual Range get_range() = 0;
    virtual TimeScope get_timeScope() = 0;
};

// What a concrete platform has to provide. The requests return nothing and take an Action for
// their outcome, so a caller should carry on from the callback and not from the line after the
// call.
class ISocialPlatform : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISocialPlatform)
public:
    virtual Ref<ILocalUser> get_localUser() = 0;
    virtual void ReportProgress(Ref<System::String> achievementID, double progress, Ref<System::Action<bool>> callback) = 0;
    virtual void LoadAchievements(Ref<System::Action<Oxbind::Array<IAchievement>>> callback) = 0;
    virtual void ReportScore(int64_t score, Ref<System::String> board, Ref<System::Action<bool>> callback) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void Authenticate(Ref<ILocalUser> user, Ref<System::Action<bool>> callback) = 0;
    virtual void LoadFriends(Ref<ILocalUser> user, Ref<System::Action<bool>> callback) = 0;
};
} // namespace QuarnEngine::SocialPlatforms

// These stand at global scope, after the namespace has closed, which is why the names are fully
// qualified.
OXBIND_ENUM(QuarnEngine::SocialPlatforms::UserState)
OXBIND_ENUM(QuarnEngine::SocialPlatforms::UserScope)
OXBIND_ENUM(QuarnEngine::SocialPlatforms::TimeScope)
