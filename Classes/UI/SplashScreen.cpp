/*
 * Puts a launch image or an interface file over the window while the engine starts, and runs a
 * separate activity indicator. ShowSplashScreen makes the controller, whose Create turns the
 * property list and screen size into the flags below, builds the splash view and picks its
 * content; HideSplashScreen drops both. The flags steer image choice, layout and the orientation
 * answers, so they must be read before those are used. The shared pointers own one splash, one
 * controller and one indicator at a time.
 */
#include "Classes/UI/SplashScreen.h"

#include <cstdio>
#include <cstring>
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

namespace
{
// Orientation flags of the information property list, by platform orientation.
bool s_Portrait = false, s_PortraitUpsideDown = false, s_LandscapeRight = false, s_LandscapeLeft = false;
// s_IsRotating means that the splash follows the device; otherwise it is held in one fixed
// orientation. s_LandscapeOnlyXib is derived from s_UsesXib, so it is false when images are used.
bool s_IsRotating = false, s_UsesXib = false, s_LandscapeOnlyXib = false;

std::shared_ptr<SplashScreen> s_Splash;
std::shared_ptr<SplashScreenController> s_Controller;
std::shared_ptr<ActivityIndicator> s_Indicator;

bool IsPhone()
{
    UIDevice& device = UIDevice::CurrentDevice();
    return !device.RespondsToUserInterfaceIdiom() || device.UserInterfaceIdiom() == UIUserInterfaceIdiomPhone;
}

void ReadOrientationFlags()
{
    // Cleared first because the loop below accumulates with |= and Create may have trimmed the
    // flags in an earlier showing. A missing or non-array entry leaves the four false.
    s_Portrait = s_PortraitUpsideDown = s_LandscapeRight = s_LandscapeLeft = false;
    const PlistValue* list = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    if (list && list->kind == PlistValue::kArray)
        for (const PlistValue& item : list->array)
        {
            if (item.kind != PlistValue::kString)
                continue;
            s_Portrait |= item.text == "UIInterfaceOrientationPortrait";
            s_PortraitUpsideDown |= item.text == "UIInterfaceOrientationPortraitUpsideDown";
            s_LandscapeRight |= item.text == "UIInterfaceOrientationLandscapeRight";
            s_LandscapeLeft |= item.text == "UIInterfaceOrientationLandscapeLeft";
        }

    const CGSize bounds = UIScreen::MainScreen()->Bounds().size;
    // Pads and phones with a 736-point side rotate; both sides are compared because the bounds may
    // be reported turned.
    s_IsRotating = !IsPhone() || bounds.width == 736 || bounds.height == 736;
    const char* xib = QuarnGetLaunchScreenXib();
    // The interface file needs system version 8, the exact name LaunchScreen and a phone;
    // otherwise images are used.
    s_UsesXib = _ios80orNewer && xib && strcmp(xib, "LaunchScreen") == 0 && IsPhone();
    s_LandscapeOnlyXib = s_UsesXib && !s_Portrait && !s_PortraitUpsideDown;
}

bool SupportsPortrait()
{
    return s_Portrait || s_PortraitUpsideDown;
}

bool SupportsLandscape()
{
    return s_LandscapeLeft || s_LandscapeRight;
}
} // namespace

// ---- SplashScreen ----

void SplashScreen::UpdateOrientation(int orientation)
{
    // Stays empty for a splash that doesn't rotate, so its file name carries no orientation part.
    const char* orient = "";
    if (s_IsRotating)
    {
        // An orientation the app doesn't support falls back to one it does: 3 in a portrait-only
        // app gives -Portrait.
        if ((orientation == 1 || orientation == 2) && SupportsPortrait())
            orient = "-Portrait";
        else if ((orientation == 3 || orientation == 4) && SupportsLandscape())
            orient = "-Landscape";
        else
            orient = SupportsPortrait() ? "-Portrait" : "-Landscape";
    }

    if (s_UsesXib)
    {
        // The file is loaded once; later rotations keep the same view and LayoutSubviews resizes
        // it.
        if (!m_XibView)
        {
            auto views = NSBundle::MainBundle().LoadNibNamed("LaunchScreen");
            if (!views.empty())
            {
                m_XibView = views.front();
                AddSubview(m_XibView);
            }
        }
        m_ImageName.clear();
        return;
    }

    UIScreen* screen = UIScreen::MainScreen();
    const float scale = screen->Scale();
    char name[128];
    if (!IsPhone())
    {
        const char* version = _ios70orNewer ? "-700" : "";
        const char* scaleSuffix = scale <= 1 ? "" : "@2x";
        snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", version, orient, scaleSuffix);
    }
    else
    {
        const char* scaleSuffix = scale <= 1 ? "" : scale <= 2 ? "@2x" : "@3x";
        const char* version = _ios70orNewer ? "-700" : "";
        const char* height = "";
        const CGSize bounds = screen->Bounds().size;
        if (bounds.width == 568 || bounds.height == 568)
            height = "-568h";
        else if (bounds.width == 667 || bounds.height == 667)
        {
            height = "-667h";
            version = "-800";
            // Above scale 2 the 667-point image is still taken at @2x, giving
            // LaunchImage-800-667h@2x.
            if (scale > 2)
                scaleSuffix = "@2x";
        }
        else if (bounds.width == 736 || bounds.height == 736)
        {
            height = "-736h";
            version = "-800";
        }
        // A portrait phone 736 points high at scale 3 gives LaunchImage-800-Portrait-736h@3x; a
        // 320 by 480 phone at scale 2 on system 7 gives LaunchImage-700@2x.
        snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", version, orient, height, scaleSuffix);
    }
    m_ImageName = name;

    // Stays null when the bundle has no such file; the view then shows no image, while m_ImageName
    // still holds the name tried.
    std::shared_ptr<UIImage> image;
    const std::string path = NSBundle::MainBundle().PathForResource(name, "png");
    if (!path.empty())
        image = UIImage::ImageWithContentsOfFile(path);
    if (m_ImageView)
    {
        UnloadImage();
        m_ImageView->SetImage(image);
    }
    else
    {
        m_ImageView = std::make_shared<UIImageView>(image);
        AddSubview(m_ImageView);
    }
}

void SplashScreen::LayoutSubviews()
{
    if (m_XibView)
        m_XibView->SetFrame(Bounds());
    else if (m_ImageView)
        m_ImageView->SetFrame(Bounds());
}

void SplashScreen::UnloadImage()
{
    if (m_ImageView)
        m_ImageView->SetImage(nullptr);
}

void SplashScreen::FreeSubviews()
{
    if (m_ImageView)
    {
        // The superview holds its own reference, so dropping the pointer alone would leave the
        // view on screen.
        m_ImageView->RemoveFromSuperview();
        UnloadImage();
        m_ImageView.reset();
    }
    if (m_XibView)
    {
        m_XibView->RemoveFromSuperview();
        m_XibView.reset();
    }
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.get();
}

// ---- SplashScreenController ----

void SplashScreenController::Create(UIWindow* window)
{
    ReadOrientationFlags();

    UIScreen* screen = UIScreen::MainScreen();
    auto splash = std::make_shared<SplashScreen>(screen->Bounds());
    splash->SetContentScaleFactor(screen->Scale());
    s_Splash = splash;

    if (s_IsRotating)
    {
        splash->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        splash->SetAutoresizesSubviews(true);
    }
    else if (SupportsPortrait())
    {
        // A fixed portrait splash gives up landscape, which changes the orientation answers: with
        // four flags set the mask goes from 30 to 6.
        s_LandscapeLeft = s_LandscapeRight = false;
    }
    if (s_UsesXib && s_LandscapeRight)
        s_LandscapeLeft = false;

    SetWantsFullScreenLayout(true);
    SetView(splash);
    window->AddSubview(splash);
    // The window takes a shared pointer to this object, so ShowSplashScreen has to store it in
    // s_Controller before calling Create.
    std::shared_ptr<SplashScreenController> self = s_Controller;
    window->SetRootViewController(self);
    window->BringSubviewToFront(splash.get());

    const int orientation = ConvertToQuarnScreenOrientation(InterfaceOrientation());
    splash->UpdateOrientation(orientation);
    // A rotating splash takes the current orientation; a fixed one is laid out as landscape 3 or
    // portrait 1.
    OrientView(this, splash.get(), s_IsRotating ? orientation : s_LandscapeOnlyXib ? 3 : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double)
{
    if (s_IsRotating && s_Splash)
        s_Splash->UpdateOrientation(ConvertToQuarnScreenOrientation(orientation));
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int)
{
    // A fixed splash is turned back to its own orientation after the device has rotated.
    if (!s_IsRotating && s_Splash)
        OrientView(this, s_Splash.get(), s_LandscapeOnlyXib ? 3 : 1);
}

// Orientation n is bit 1 << n: portrait, 1, gives 2 and landscape left, 4, gives 16.
unsigned SplashScreenController::SupportedInterfaceOrientations()
{
    return (s_Portrait ? 2u : 0u) | (s_PortraitUpsideDown ? 4u : 0u) | (s_LandscapeRight ? 8u : 0u) | (s_LandscapeLeft ? 16u : 0u);
}

bool SplashScreenController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return s_Portrait;
        case 2: return s_PortraitUpsideDown;
        case 3: return s_LandscapeRight;
        case 4: return s_LandscapeLeft;
        default: return false;
    }
}

bool SplashScreenController::PrefersStatusBarHidden()
{
    return DefaultPrefersStatusBarHidden();
}

int SplashScreenController::PreferredStatusBarStyle()
{
    return DefaultPreferredStatusBarStyle();
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller.get();
}

void ShowSplashScreen(UIWindow* window)
{
    s_Controller = std::make_shared<SplashScreenController>();
    s_Controller->Create(window);
}

void HideSplashScreen()
{
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
        s_Splash.reset();
    }
    s_Controller.reset();
}

// ---- ActivityIndicator ----

void ActivityIndicator::Show(UIView* parent)
{
    // The object added below is s_Indicator, not this, so it must already be stored there, as
    // ShowActivityIndicator does.
    _parent = parent;
    if (parent)
    {
        // The parent keeps the indicator alive while it is shown.
        parent->AddSubview(s_Indicator);
    }
    StartAnimating();
}

void ActivityIndicator::LayoutSubviews()
{
    // The centre follows the parent's size: 320 by 480 gives 160, 240.
    if (_parent)
        SetCenter(CGPoint{_parent->Bounds().size.width / 2, _parent->Bounds().size.height / 2});
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return s_Indicator.get();
}

void ShowActivityIndicator(UIView* parent, int style)
{
    // While one indicator is up a further request is ignored, along with its parent and style; a
    // negative style shows none.
    if (s_Indicator || style < 0)
        return;
    s_Indicator = std::make_shared<ActivityIndicator>(style);
    s_Indicator->SetContentScaleFactor(UIScreen::MainScreen()->Scale());
    s_Indicator->Show(parent);
}

void HideActivityIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}
