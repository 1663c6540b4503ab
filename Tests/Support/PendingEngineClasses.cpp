#include "Tests/Support/PendingEngineClasses.h"

#include <initializer_list>
#include <utility>

#include "Runtime/IMGUI/GUIStyle.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GcRecords.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using System::Type;

namespace
{
std::set<std::string>& OmittedClasses()
{
    static std::set<std::string> omitted;
    return omitted;
}

} // namespace

// ---- Classes with behaviour ---------------------------------------------------------------------

namespace QuarnEngine
{
#define QUARN_FIXTURE_STATICS(Name, ...) \
    class Name : public System::Object   \
    {                                    \
        OXBIND_CLASS(Name, System::Object) \
    public:                              \
        __VA_ARGS__                      \
    };
QUARN_FIXTURE_STATICS(ADBannerView, static void FireBannerWasClicked() {
    FixtureStaticCalls().push_back("ADBannerView.FireBannerWasClicked"); } static void FireBannerWasLoaded() {
    FixtureStaticCalls().push_back("ADBannerView.FireBannerWasLoaded"); })
QUARN_FIXTURE_STATICS(ADInterstitialAd, static void FireInterstitialWasLoaded() {
    FixtureStaticCalls().push_back("ADInterstitialAd.FireInterstitialWasLoaded"); })
#undef QUARN_FIXTURE_STATICS

Ref<String> UnreadableException::get_Message()
{
    Oxbind::ThrowNew<System::InvalidOperationException>();
}

} // namespace QuarnEngine

// ---- Records ------------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine, TracedException)
void QuarnEngine::TracedException::Bind(ClassBuilder<TracedException>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, UnreadableException)
void QuarnEngine::UnreadableException::Bind(ClassBuilder<UnreadableException>& c)
{
    c.Override("get_Message", &UnreadableException::get_Message);
}

OXBIND_DEFINE_CLASS(QuarnEngine, ADBannerView)
void QuarnEngine::ADBannerView::Bind(ClassBuilder<ADBannerView>& c)
{
    c.Method("FireBannerWasClicked", &ADBannerView::FireBannerWasClicked);
    c.Method("FireBannerWasLoaded", &ADBannerView::FireBannerWasLoaded);
}
OXBIND_DEFINE_CLASS(QuarnEngine, ADInterstitialAd)
void QuarnEngine::ADInterstitialAd::Bind(ClassBuilder<ADInterstitialAd>& c)
{
    c.Method("FireInterstitialWasLoaded", &ADInterstitialAd::FireInterstitialWasLoaded);
}

// Classes that only need to exist by name.
#define QUARN_FIXTURE_EMPTY(Namespace, Name) \
    OXBIND_DEFINE_CLASS(Namespace, Name)     \
    void Namespace::Name::Bind(ClassBuilder<Name>&) {}
#define QUARN_FIXTURE_STUB(Namespace, Name, Base) \
    namespace Namespace                           \
    {                                             \
    class Name : public Base                      \
    {                                             \
        OXBIND_CLASS(Name, Base)                  \
    };                                            \
    }                                             \
    QUARN_FIXTURE_EMPTY(Namespace, Name)

QUARN_FIXTURE_EMPTY(QuarnEngine, ImageEffectOpaque)
QUARN_FIXTURE_EMPTY(QuarnEngine, ImageEffectTransformsToLDR)
// Named like an engine class but not an engine object on the script side.
QUARN_FIXTURE_STUB(QuarnEngine, Cubemap, System::Object)
#define QUARN_FIXTURE_PLAIN(Name) QUARN_FIXTURE_STUB(QuarnEngine, Name, System::Object)
#undef QUARN_FIXTURE_PLAIN
// The social layer's receiver: each call is recorded in FixtureStaticCalls as
// "GameCenterPlatform.Method(arguments)"; a player record as "alias|id|friend|image", an image as
// "#instance id" (main thread).
namespace QuarnEngine::SocialPlatforms::GameCenter
{
class GameCenterPlatform : public System::Object
{
    OXBIND_CLASS(GameCenterPlatform, System::Object)
public:
    static std::string Text(const Ref<String>& text) { return text ? text->ToUTF8() : "null"; }
    static std::string Image(const Ref<QuarnEngine::Object>& image)
    {
        return image ? "#" + std::to_string(image->m_QuarnRuntimeReferenceData.instanceID) : "null";
    }
    static void Record(const char* method, const std::string& arguments)
    {
        FixtureStaticCalls().push_back(std::string("GameCenterPlatform.") + method + "(" + arguments + ")");
    }
    static std::string Score(const GcScoreData& d)
    {
        return Text(d.m_Category) + "|" + std::to_string(d.m_ValueLow) + "|" + std::to_string(d.m_ValueHigh) + "|" +
               std::to_string(d.m_Date) + "|" + Text(d.m_FormattedValue) + "|" + Text(d.m_PlayerID) + "|" + std::to_string(d.m_Rank);
    }
    static std::string Scores(const Ref<Oxbind::Array<GcScoreData>>& scores)
    {
        if (!scores)
            return "null";
        std::string out = "[";
        for (int32_t i = 0; i < scores->get_Length(); ++i)
            out += (i ? ";" : "") + Score((*scores)[i]);
        return out + "]";
    }
    static std::string User(const GcUserProfileData& u, int32_t index)
    {
        return Text(u.userName) + "|" + Text(u.userID) + "|" + std::to_string(u.isFriend) + "|" + Image(u.image) + "," +
               std::to_string(index);
    }
#define QUARN_GC_INT(Name) static void Name(int32_t value) { Record(#Name, std::to_string(value)); }
#define QUARN_GC_BOOL(Name) static void Name(bool value) { Record(#Name, value ? "true" : "false"); }
#define QUARN_GC_NONE(Name) static void Name() { Record(#Name, ""); }
#define QUARN_GC_USER(Name) static void Name(GcUserProfileData user, int32_t index) { Record(#Name, User(user, index)); }
#define QUARN_GC_IMAGE(Name) \
    static void Name(Ref<QuarnEngine::Texture2D> image, int32_t index) { Record(#Name, Image(image) + "," + std::to_string(index)); }
    QUARN_GC_INT(AuthenticateCallbackWrapper)
    QUARN_GC_INT(ClearFriends)
    QUARN_GC_INT(ClearUsers)
    QUARN_GC_USER(SetFriends)
    QUARN_GC_USER(SetUser)
    QUARN_GC_IMAGE(SetFriendImage)
    QUARN_GC_IMAGE(SetUserImage)
    QUARN_GC_INT(TriggerFriendsCallbackWrapper)
    QUARN_GC_NONE(TriggerUsersCallbackWrapper)
    QUARN_GC_INT(ClearAchievementDescriptions)
    QUARN_GC_IMAGE(SetAchievementDescriptionImage)
    QUARN_GC_NONE(TriggerAchievementDescriptionCallback)
    QUARN_GC_BOOL(ProgressCallbackWrapper)
    QUARN_GC_BOOL(TriggerResetAchievementCallback)
    QUARN_GC_BOOL(ScoreCallbackWrapper)
    QUARN_GC_BOOL(LeaderboardCallbackWrapper)
#undef QUARN_GC_INT
#undef QUARN_GC_BOOL
#undef QUARN_GC_NONE
#undef QUARN_GC_USER
#undef QUARN_GC_IMAGE
    static void SetAchievementDescription(GcAchievementDescriptionData d, int32_t index)
    {
        Record("SetAchievementDescription", Text(d.m_Identifier) + "|" + Text(d.m_Title) + "|" + Image(d.m_Image) + "|" +
                                                Text(d.m_AchievedDescription) + "|" + Text(d.m_UnachievedDescription) + "|" +
                                                std::to_string(d.m_Hidden) + "|" + std::to_string(d.m_Points) + "," + std::to_string(index));
    }
    static void AchievementCallbackWrapper(Ref<Oxbind::Array<GcAchievementData>> achievements)
    {
        std::string out = "[";
        for (int32_t i = 0; achievements && i < achievements->get_Length(); ++i)
        {
            const GcAchievementData& a = (*achievements)[i];
            char percent[32];
            snprintf(percent, sizeof(percent), "%g", a.m_PercentCompleted);
            out += (i ? ";" : "") + Text(a.m_Identifier) + "|" + percent + "|" + std::to_string(a.m_Completed) + "|" +
                   std::to_string(a.m_Hidden) + "|" + std::to_string(a.m_LastReportedDate);
        }
        Record("AchievementCallbackWrapper", out + "]");
    }
    static void ScoreLoaderCallbackWrapper(Ref<Oxbind::Array<GcScoreData>> scores) { Record("ScoreLoaderCallbackWrapper", Scores(scores)); }
};

// The script leaderboard: the native side's address and what each load delivered to it.
class GcLeaderboard : public System::Object
{
    OXBIND_CLASS(GcLeaderboard, System::Object)
public:
    void* m_InternalLeaderboard = nullptr;
    void SetScores(Ref<Oxbind::Array<GcScoreData>> scores) { Record("SetScores", GameCenterPlatform::Scores(scores)); }
    void SetLocalScore(GcScoreData score) { Record("SetLocalScore", GameCenterPlatform::Score(score)); }
    void SetMaxRange(uint32_t range) { Record("SetMaxRange", std::to_string(range)); }
    void SetTitle(Ref<String> title) { Record("SetTitle", GameCenterPlatform::Text(title)); }
    static void Record(const char* method, const std::string& arguments)
    {
        FixtureStaticCalls().push_back(std::string("GcLeaderboard.") + method + "(" + arguments + ")");
    }
};
} // namespace QuarnEngine::SocialPlatforms::GameCenter
OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::GameCenter, GcLeaderboard)
void QuarnEngine::SocialPlatforms::GameCenter::GcLeaderboard::Bind(ClassBuilder<GcLeaderboard>& c)
{
    c.Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard);
    c.Method("SetScores", &GcLeaderboard::SetScores);
    c.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
    c.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
    c.Method("SetTitle", &GcLeaderboard::SetTitle);
}
OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms::GameCenter, GameCenterPlatform)
void QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Bind(ClassBuilder<GameCenterPlatform>& c)
{
    c.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper);
    c.Method("ClearFriends", &GameCenterPlatform::ClearFriends);
    c.Method("ClearUsers", &GameCenterPlatform::ClearUsers);
    c.Method("SetFriends", &GameCenterPlatform::SetFriends);
    c.Method("SetUser", &GameCenterPlatform::SetUser);
    c.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage);
    c.Method("SetUserImage", &GameCenterPlatform::SetUserImage);
    c.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper);
    c.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper);
    c.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions);
    c.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription);
    c.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage);
    c.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback);
    c.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper);
    c.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper);
    c.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback);
    c.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper);
    c.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper);
    c.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper);
}

// ---- The assembly -------------------------------------------------------------------------------

namespace
{
template<class T>
void Add(Oxbind::AssemblyBuilder& assembly)
{
    if (OmittedClasses().count(oxbind_class_get_name(T::StaticClass())) == 0)
        assembly.Class<T>();
}

template<class... T>
void AddAll(Oxbind::AssemblyBuilder& assembly)
{
    (Add<T>(assembly), ...);
}

void BindTestEngineAssembly(Oxbind::AssemblyBuilder& assembly)
{
    RegisterQuarnEngineAssembly(assembly);
    RegisterPendingEngineClasses(assembly);
}
} // namespace

void RegisterPendingEngineClasses(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    using namespace QuarnEngine::SocialPlatforms::GameCenter;
    AddAll<Cubemap>(assembly);
    AddAll<ImageEffectOpaque, ImageEffectTransformsToLDR>(assembly);
    AddAll<TracedException, UnreadableException>(assembly);
    AddAll<ADBannerView, ADInterstitialAd>(assembly);
    AddAll<GameCenterPlatform, GcLeaderboard>(assembly);
}

void RegisterTestEngineAssembly()
{
    oxbind_register_assembly(kQuarnEngineAssemblyName, &BindTestEngineAssembly);
}

void OmitFixtureEngineClass(const char* name)
{
    OmittedClasses().insert(name);
}

std::vector<std::string>& FixtureStaticCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
