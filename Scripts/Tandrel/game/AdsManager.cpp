/*
 * Carries ad requests from the game down to native functions in two layers. A game over reaches
 * AdsManager through OnPlayerDeath_InterstitialOpportunity; AdsManager counts it, tells its
 * onHideBanner listeners and passes the request to the AdsCallManager instance, which makes the
 * native call. The button actions skip the upper layer and talk to that instance directly, so they
 * neither count as opportunities nor raise onHideBanner. The instance has to be awake before
 * AdsManager is, since AdsManager uses it from its own OnAwake on without a null test.
 */
#include "Scripts/Tandrel/game/AdsManager.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NativeFunction.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NativeFunction;
using QuarnEngine::Debug;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace Tandrel
{
Ref<AdsCallManager> AdsCallManager::instance;
// Static like the native banner it mirrors, so it doesn't depend on any one component; it starts
// as false because no banner has been asked for yet.
bool AdsCallManager::mediationBannerShown = false;

namespace
{
// Spells a flag for the log, so that HideAds(true) writes "Hide Ads True".
Ref<String> TextOf(bool value)
{
    return value ? "True"_s : "False"_s;
}
} // namespace

void AdsCallManager::Awake()
{
    // The first component to wake becomes the instance and outlives scene changes. A later one, as
    // when its scene is loaded again, removes its own object and must return here, or it would
    // replace the instance with an object about to disappear.
    if (Object::op_Inequality(instance, nullptr))
    {
        Object::Destroy(get_gameObject());
        return;
    }
    Object::DontDestroyOnLoad(get_gameObject());
    instance = this;
}

void AdsCallManager::CreateAdBanner()
{
    Debug::Log("Create Ad Banner"_s);
    _CreateAds();
}

void AdsCallManager::_CreateAds()
{
    // The local string owns the UTF-8 bytes that c_str() points to, so it has to live until the
    // native call returns. A null id is passed as an empty string, not as a null pointer.
    const std::string id = adPublisherID == nullptr ? std::string() : adPublisherID->ToUTF8();
    // The function is named by a string and its signature is written out by hand, so the compiler
    // can't check either against the native side; a change there has to be repeated here.
    NativeFunction<void (*)(const char*, int)>("AdMediation_Start")(id.c_str(), 0);
    _ShowNorvaneInterstitial();
}

void AdsCallManager::_ShowNorvaneInterstitial()
{
    NativeFunction<void (*)()>("_ShowNorvaneInterstitial")();
}

// Records the wish in bannerVisible first, then passes it down. ToggleBanner and
// BannerButtonAction read that field to choose the opposite state.
void AdsCallManager::HideAds(bool hide)
{
    Debug::Log("Hide Ads "_s + TextOf(hide));
    bannerVisible = !hide;
    _HideAds(hide);
}

void AdsCallManager::_HideAds(bool hide)
{
    SetMediationBanner(!hide);
}

void AdsCallManager::SetMediationBanner(bool show)
{
    // Drops a request for the state already reached. At start-up the flag is false, so the
    // HideAds(true) from AdsManager::OnAwake arrives as show == false and ends here without a
    // native call.
    if (show == mediationBannerShown)
        return;
    mediationBannerShown = show;
    if (show)
    {
        NativeFunction<void (*)(const char*)>("AdMediation_ShowBanner")("bottom");
        Debug::Log("Mediation banner shown"_s);
    }
    else
    {
        Debug::Log("Mediation banner hidden"_s);
        NativeFunction<void (*)()>("AdMediation_HideBanner")();
    }
}

void AdsCallManager::ToggleBanner()
{
    // A visible banner means hide == true, and HideAds then sets bannerVisible to false, so the
    // next call shows it again.
    HideAds(bannerVisible);
}

void AdsCallManager::ShowInterstitial()
{
    Debug::Log("Show Interstitial"_s);
    _ShowInterstitial();
}

void AdsCallManager::_ShowInterstitial()
{
    NativeFunction<void (*)(const char*)>("AdMediation_ShowInterstitial")("default");
}

void AdsCallManager::TestAds()
{
    NativeFunction<void (*)()>("AdMediation_ShowTestScreen")();
}

// Starts the SDK before the first banner request, then puts bannerHidden and the listeners in the
// hidden state; the banner stays away until the first opportunity is reported.
void AdsManager::OnAwake()
{
    CreateAdBanner();
    HideAds(true);
}

// Asks for the banner at every opportunity, but for the interstitial at every
// interstitialFrequency-th. With 5, the counts 1 to 4 return early and the fifth resets the count
// to 0 and shows it. A frequency of 1 or less shows it each time, since the count is already 1 at
// the test.
void AdsManager::NotifyInterstitialPlacementOpportunity()
{
    ++interstitialOpportunityCount;
    Debug::Log("InterstitialPlacementOpportunity : "_s + String::New(std::to_string(interstitialOpportunityCount)));
    HideAds(false);
    if (interstitialOpportunityCount < interstitialFrequency)
        return;
    interstitialOpportunityCount = 0;
    ShowInterstitial();
}

void AdsManager::HideAds(bool hide)
{
    // The field is set before the listeners run, so one that reads BannerHidden sees the new
    // state; the native banner changes after them.
    bannerHidden = hide;
    if (onHideBanner != nullptr)
        onHideBanner->Invoke(hide);
    AdsCallManager::get_Instance()->HideAds(hide);
}

void AdsManager::ShowInterstitial()
{
    AdsCallManager::get_Instance()->ShowInterstitial();
}

void AdsManager::CreateAdBanner()
{
    Debug::Log("Create Ad Banner"_s);
    // Goes straight to _CreateAds, as AdsCallManager::CreateAdBanner would write the same log line
    // a second time.
    AdsCallManager::get_Instance()->_CreateAds();
}

void OnPlayerDeath_InterstitialOpportunity::OnAwake()
{
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &OnPlayerDeath_InterstitialOpportunity::OnGameOver));
}

void OnPlayerDeath_InterstitialOpportunity::OnAwakeEnd()
{
    // The game may already be gone when the scene is torn down, hence the null test. The delegate
    // is built anew from the same object and method as in OnAwake, so the pair must stay in step.
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &OnPlayerDeath_InterstitialOpportunity::OnGameOver));
}

void OnPlayerDeath_InterstitialOpportunity::OnGameOver()
{
    // A scene without an AdsManager ignores the game over.
    Ref<AdsManager> ads = LookUp(&SceneManagers::adsManager);
    if (Object::op_Inequality(ads, nullptr))
        ads->NotifyInterstitialPlacementOpportunity();
}

void BannerButtonAction::ExecuteButtonAction()
{
    Ref<AdsCallManager> calls = AdsCallManager::get_Instance();
    // The same switch as ToggleBanner: the present visibility serves as the hide argument.
    calls->HideAds(calls->bannerVisible);
}

void InterstitialButtonAction::ExecuteButtonAction()
{
    AdsCallManager::get_Instance()->ShowInterstitial();
}

void TestAdsButtonAction::ExecuteButtonAction()
{
    AdsCallManager::get_Instance()->TestAds();
}

void TestAdsButtonPanel::Awake()
{
    Object::Destroy(get_gameObject());
}
} // namespace Tandrel

using namespace Tandrel;

OXBIND_DEFINE_CLASS(Tandrel, AdsCallManager)
void AdsCallManager::Bind(ClassBuilder<AdsCallManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/AdsCallManager"_s);
    c.Field("adPublisherID", &AdsCallManager::adPublisherID);
    c.Field("bannerVisible", &AdsCallManager::bannerVisible);
    c.StaticField("instance", &AdsCallManager::instance, Access::Private);
    c.StaticField("mediationBannerShown", &AdsCallManager::mediationBannerShown, Access::Private);
    c.Property("Instance", &AdsCallManager::get_Instance);
    c.Method("CreateAdBanner", &AdsCallManager::CreateAdBanner);
    c.Method("_CreateAds", &AdsCallManager::_CreateAds);
    c.Method("_ShowNorvaneInterstitial", &AdsCallManager::_ShowNorvaneInterstitial);
    c.Method("HideAds", &AdsCallManager::HideAds);
    c.Method("_HideAds", &AdsCallManager::_HideAds);
    c.Method("SetMediationBanner", &AdsCallManager::SetMediationBanner);
    c.Method("ToggleBanner", &AdsCallManager::ToggleBanner);
    c.Method("ShowInterstitial", &AdsCallManager::ShowInterstitial);
    c.Method("_ShowInterstitial", &AdsCallManager::_ShowInterstitial);
    c.Method("TestAds", &AdsCallManager::TestAds);
    // Registered with Method, not Override, because this Awake hides the base's start-up instead
    // of overriding a virtual function.
    c.Method("Awake", &AdsCallManager::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, AdsManager)
void AdsManager::Bind(ClassBuilder<AdsManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/AdsManager"_s);
    c.Field("onHideBanner", &AdsManager::onHideBanner);
    c.Field("interstitialFrequency", &AdsManager::interstitialFrequency);
    c.Field("interstitialOpportunityCount", &AdsManager::interstitialOpportunityCount, Access::Private);
    c.Field("bannerHidden", &AdsManager::bannerHidden, Access::Private);
    c.Property("BannerHidden", &AdsManager::get_BannerHidden);
    c.Method("NotifyInterstitialPlacementOpportunity", &AdsManager::NotifyInterstitialPlacementOpportunity);
    c.Method("HideAds", &AdsManager::HideAds);
    c.Method("ShowInterstitial", &AdsManager::ShowInterstitial);
    c.Method("CreateAdBanner", &AdsManager::CreateAdBanner);
    c.Override("OnAwake", &AdsManager::OnAwake, Access::Protected);
}

OXBIND_DEFINE_CLASS(Tandrel, OnPlayerDeath_InterstitialOpportunity)
void OnPlayerDeath_InterstitialOpportunity::Bind(ClassBuilder<OnPlayerDeath_InterstitialOpportunity>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/OnPlayerDeath_InterstitialOpportunity"_s);
    c.Override("OnAwake", &OnPlayerDeath_InterstitialOpportunity::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &OnPlayerDeath_InterstitialOpportunity::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &OnPlayerDeath_InterstitialOpportunity::OnGameOver, Access::Private);
}

// The button actions add nothing but ExecuteButtonAction, so a shared macro takes the place of a
// written-out Bind.
TANDREL_BUTTON_ACTION(BannerButtonAction)
TANDREL_BUTTON_ACTION(InterstitialButtonAction)
TANDREL_BUTTON_ACTION(TestAdsButtonAction)

OXBIND_DEFINE_CLASS(Tandrel, TestAdsButtonPanel)
void TestAdsButtonPanel::Bind(ClassBuilder<TestAdsButtonPanel>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/TestAdsButtonPanel"_s);
    c.Method("Awake", &TestAdsButtonPanel::Awake, Access::Private);
}
