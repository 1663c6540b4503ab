// The advertising policy over the mediation SDK's call log: the start-up calls, the banner from the
// first game over on, an interstitial every interstitialFrequency-th game over, and the direct calls of
// the banner, interstitial and test-screen buttons.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/AdMediation/AdMediation.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/Tandrel/game/AdsManager.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Oxbind::Ref;
using namespace Oxbind::Literals;

namespace
{
const char kPublisher[] = "0123456789abcdef0123456789abcdef";
int gCrossPromotionRequests = 0;
std::vector<std::string> gHiddenStates;

void CrossPromotionRequest()
{
    ++gCrossPromotionRequests;
}
void HeardHideBanner(bool hidden)
{
    gHiddenStates.push_back(hidden ? "hidden" : "shown");
}

// The scene's objects of the policy (static data: the collector sees it).
Ref<Tandrel::AdsCallManager> m_Calls;
Ref<Tandrel::AdsManager> m_Ads;

class AdsScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        admediation::Reset();
        admediation::RegisterNativeFunctions();
        oxbind_add_internal_call("_ShowNorvaneInterstitial", reinterpret_cast<const void*>(&CrossPromotionRequest));
        gCrossPromotionRequests = 0;
        gHiddenStates.clear();
    }
    void TearDown() override
    {
        m_Calls = nullptr;
        m_Ads = nullptr;
        GameScripts::TearDown();
    }

    // The scene's managers with the call manager woken first, then the policy (frequency as given) and
    // the game-over listener, as the scene orders them.
    void Build(GameScene& scene, int32_t frequency)
    {
        m_Calls = Inactive("AdsCalls")->AddComponent<Tandrel::AdsCallManager>();
        m_Calls->adPublisherID = System::String::New(kPublisher);
        Activate(m_Calls);
        BuildScene(scene, {});
        m_Ads = Inactive("Ads")->AddComponent<Tandrel::AdsManager>();
        m_Ads->interstitialFrequency = frequency;
        m_Ads->onHideBanner = Oxbind::NewDelegate<System::Action<bool>>(&HeardHideBanner);
        scene.managers->adsManager = m_Ads;
        Activate(m_Ads);
        Activate(Inactive("Opportunity")->AddComponent<Tandrel::OnPlayerDeath_InterstitialOpportunity>());
    }
    // A level and its game over; the ball's exit is raised once more, which the controller ignores.
    static void GameOver(GameScene& scene)
    {
        scene.game->StartLevel();
        scene.game->OnBallExit();
        scene.game->OnBallExit();
    }
    static std::vector<std::string> CallsSince(size_t& seen)
    {
        const std::vector<std::string> calls = admediation::Calls();
        std::vector<std::string> fresh(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
        seen = calls.size();
        return fresh;
    }
};

TEST_F(AdsScripts, TenGameOversShowTheBannerOnceAndAnInterstitialEveryFrequencyth)
{
    const struct
    {
        int32_t frequency;
        std::vector<int> interstitialsAt;
    } cases[] = {{5, {5, 10}}, {3, {3, 6, 9}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    Start();
    bool first = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        GameScene scene;
        if (first)
        {
            Build(scene, c.frequency);
            size_t seen = 0;
            // Start-up: the SDK starts, the cross-promotion is asked for, the hide reaches no SDK.
            EXPECT_THAT(CallsSince(seen), ElementsAre(std::string("start ") + kPublisher + " 0"));
            EXPECT_EQ(1, gCrossPromotionRequests);
            EXPECT_TRUE(m_Ads->get_BannerHidden());
            EXPECT_THAT(gHiddenStates, ElementsAre("hidden"));
            admediation::Reset();
        }
        else
        {
            // The same policy at another frequency: each earlier run left a count of 0, or the new
            // frequency is at most 1.
            m_Ads->interstitialFrequency = c.frequency;
            scene.game = m_Ads->get_Game();
        }
        std::vector<std::string> expected;
        for (int gameOver = 1; gameOver <= 10; ++gameOver)
        {
            GameOver(scene);
            if (first && gameOver == 1)
                expected.push_back("showBanner bottom");
            for (int at : c.interstitialsAt)
                if (at == gameOver)
                    expected.push_back("showInterstitial default");
        }
        EXPECT_THAT(admediation::Calls(), ElementsAreArray(expected));
        EXPECT_FALSE(m_Ads->get_BannerHidden());
        admediation::Reset();
        if (!first)
            continue;
        first = false;
        std::vector<std::string> counts;
        for (const std::string& line : LogMessages())
            if (line.rfind("InterstitialPlacementOpportunity : ", 0) == 0)
                counts.push_back(line.substr(0, line.find('\n')));
        EXPECT_THAT(counts, ElementsAre("InterstitialPlacementOpportunity : 1", "InterstitialPlacementOpportunity : 2",
                                        "InterstitialPlacementOpportunity : 3", "InterstitialPlacementOpportunity : 4",
                                        "InterstitialPlacementOpportunity : 5", "InterstitialPlacementOpportunity : 1",
                                        "InterstitialPlacementOpportunity : 2", "InterstitialPlacementOpportunity : 3",
                                        "InterstitialPlacementOpportunity : 4", "InterstitialPlacementOpportunity : 5"));
    }
    EXPECT_EQ(1, gCrossPromotionRequests);
}

TEST_F(AdsScripts, BannerRequestsReachTheSdkOncePerChangeAndTheButtonsCallDirectly)
{
    Start();
    GameScene scene;
    Build(scene, 5);
    size_t seen = 0;
    CallsSince(seen);
    m_Calls->HideAds(false);
    m_Calls->HideAds(false);
    m_Calls->HideAds(true);
    m_Calls->HideAds(true);
    EXPECT_THAT(CallsSince(seen), ElementsAre("showBanner bottom", "hideBanner"));

    // The banner button toggles the call manager's own state; the policy's stays hidden.
    Ref<QuarnEngine::GameObject> buttons = Inactive("Buttons");
    Ref<Tandrel::BannerButtonAction> banner = buttons->AddComponent<Tandrel::BannerButtonAction>();
    buttons->SetActive(true);
    banner->ExecuteButtonAction();
    EXPECT_TRUE(m_Calls->bannerVisible);
    banner->ExecuteButtonAction();
    EXPECT_FALSE(m_Calls->bannerVisible);
    EXPECT_TRUE(m_Ads->get_BannerHidden());
    m_Calls->ToggleBanner();
    EXPECT_THAT(CallsSince(seen), ElementsAre("showBanner bottom", "hideBanner", "showBanner bottom"));
    buttons->AddComponent<Tandrel::InterstitialButtonAction>()->ExecuteButtonAction();
    buttons->AddComponent<Tandrel::TestAdsButtonAction>()->ExecuteButtonAction();
    EXPECT_THAT(CallsSince(seen), ElementsAre("showInterstitial default", "showTestScreen"));
    // The direct interstitial is outside the count: the fifth game over still shows one.
    for (int gameOver = 0; gameOver < 5; ++gameOver)
        GameOver(scene);
    EXPECT_THAT(CallsSince(seen), ElementsAre("showInterstitial default"));

    // A second call manager removes its object; the first keeps its state.
    Ref<Tandrel::AdsCallManager> copy = Inactive("AdsCalls copy")->AddComponent<Tandrel::AdsCallManager>();
    Ref<QuarnEngine::GameObject> copyObject = copy->get_gameObject();
    Activate(copy);
    // The test panel removes itself as it wakes, with the test buttons under it.
    Ref<QuarnEngine::GameObject> panel = Inactive("TestAds");
    panel->AddComponent<Tandrel::TestAdsButtonPanel>();
    Ref<QuarnEngine::GameObject> testButton = Inactive("TestAds button");
    testButton->get_transform()->SetParent(panel->get_transform());
    testButton->AddComponent<Tandrel::TestAdsButtonAction>();
    testButton->SetActive(true);
    panel->SetActive(true);
    Frame();
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(copyObject, nullptr));
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(panel, nullptr));
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(testButton, nullptr));
    EXPECT_EQ(m_Calls, Tandrel::AdsCallManager::get_Instance());
    EXPECT_TRUE(m_Calls->bannerVisible);
    m_Calls->HideAds(false);
    EXPECT_TRUE(CallsSince(seen).empty()) << "the banner shown before the copy is still known as shown";
    EXPECT_EQ(1, gCrossPromotionRequests);
}

TEST_F(AdsScripts, WithoutACallManagerThePolicyFailsAndWithoutAPolicyAGameOverDoesNothing)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::AdsManager> ads = Inactive("Ads")->AddComponent<Tandrel::AdsManager>();
    Activate(ads);
    Activate(Inactive("Opportunity")->AddComponent<Tandrel::OnPlayerDeath_InterstitialOpportunity>());
    EXPECT_EQ(1, NullReferenceErrors()) << "the policy's start-up needs the call manager";
    GameOver(scene);
    EXPECT_EQ(1, NullReferenceErrors()) << "no policy in the scene's managers: the game over is not counted";
    EXPECT_TRUE(admediation::Calls().empty());
}
// A new call manager asks for no banner and carries a publisher id of 32 lower-case hexadecimal
// digits; a new policy has its banner hidden and asks for an interstitial every fifth opportunity.
TEST_F(AdsScripts, NewManagersHoldTheirDefaults)
{
    Start();
    Ref<Tandrel::AdsCallManager> calls = Inactive("AdsCalls")->AddComponent<Tandrel::AdsCallManager>();
    EXPECT_FALSE(calls->bannerVisible);
    ASSERT_NE(calls->adPublisherID, nullptr);
    EXPECT_THAT(calls->adPublisherID->ToUTF8(), testing::MatchesRegex("[0-9a-f]{32}"));
    Ref<Tandrel::AdsManager> ads = Inactive("Ads")->AddComponent<Tandrel::AdsManager>();
    EXPECT_EQ(5, ads->interstitialFrequency);
    EXPECT_TRUE(ads->get_BannerHidden());
    EXPECT_EQ(nullptr, ads->onHideBanner);
}
} // namespace
