#pragma once
// The launch image (or launch-screen interface file) shown while the engine starts, chosen by
// device, screen size, system version and orientation, and the loading activity indicator.

#include <memory>
#include <string>
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/ViewController.h"

class UIWindow;

class SplashScreen : public UIImageView
{
public:
    explicit SplashScreen(const CGRect& frame) : UIImageView(frame) {}
    void UpdateOrientation(int orientation);
    void LayoutSubviews() override;
    void UnloadImage();
    void FreeSubviews();
    static SplashScreen* Instance();

    // The name of the image last chosen (empty for an interface file), for the host's diagnostics.
    const std::string& ImageName() const { return m_ImageName; }
    UIImageView* ImageView() const { return m_ImageView.get(); }
    UIView* XibView() const { return m_XibView.get(); }

private:
    std::shared_ptr<UIImageView> m_ImageView;
    std::shared_ptr<UIView> m_XibView;
    std::string m_ImageName;
};

class SplashScreenController : public UIViewController
{
public:
    void Create(UIWindow* window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    bool ShouldAutorotate() override { return true; }
    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;
    bool PrefersStatusBarHidden() override;
    int PreferredStatusBarStyle() override;
    static SplashScreenController* Instance();
};

class ActivityIndicator : public UIActivityIndicatorView
{
public:
    explicit ActivityIndicator(int style) : UIActivityIndicatorView(style) {}
    void Show(UIView* parent);
    void LayoutSubviews() override;
    static ActivityIndicator* Instance();

private:
    UIView* _parent = nullptr; // not retained
};

void ShowSplashScreen(UIWindow* window);
void HideSplashScreen();
void ShowActivityIndicator(UIView* parent, int style);
void HideActivityIndicator();
