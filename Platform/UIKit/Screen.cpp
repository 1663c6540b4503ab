#include "Platform/UIKit/Screen.h"

#include <algorithm>
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/NotificationCenter.h"

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
std::shared_ptr<UIScreen>& MainScreenSlot()
{
    static std::shared_ptr<UIScreen> screen;
    return screen;
}

std::vector<std::shared_ptr<UIScreen>>& Attached()
{
    static std::vector<std::shared_ptr<UIScreen>> screens;
    return screens;
}

UIScreenDescription MainScreenDescription()
{
    const DeviceProfile& p = GetDeviceProfile();
    UIScreenDescription d;
    d.points = CGSize{p.screenWidth, p.screenHeight};
    d.scale = p.screenScale;
    d.offersNativeScale = p.offersNativeScale;
    d.nativeScale = p.nativeScale;
    d.hasModes = true;
    d.offersOverscan = true;
    return d;
}
} // namespace

UIScreen::UIScreen(const UIScreenDescription& description)
    : m_Description(description)
{
    if (m_Description.hasModes)
    {
        m_CurrentMode = PreferredMode();
        m_HasCurrentMode = true;
    }
}

UIScreenMode UIScreen::PreferredMode() const
{
    const float scale = m_Description.offersNativeScale ? m_Description.nativeScale : m_Description.scale;
    return UIScreenMode{CGSize{m_Description.points.width * scale, m_Description.points.height * scale}};
}

void UIScreen::SetCurrentMode(const UIScreenMode& mode)
{
    m_CurrentMode = mode;
    m_HasCurrentMode = true;
}

UIScreen* UIScreen::MainScreen()
{
    if (!MainScreenSlot())
        ResetMainScreenFromProfile();
    return MainScreenSlot().get();
}

std::vector<UIScreen*> UIScreen::Screens()
{
    std::vector<UIScreen*> list{MainScreen()};
    for (auto& s : Attached())
        list.push_back(s.get());
    return list;
}

void UIScreen::Attach(std::shared_ptr<UIScreen> screen)
{
    UIScreen* raw = screen.get();
    Attached().push_back(std::move(screen));
    NSNotificationCenter::DefaultCenter().Post(UIScreenDidConnectNotification, raw);
}

void UIScreen::Detach(UIScreen* screen)
{
    auto& list = Attached();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == screen; });
    if (it == list.end())
        return;
    std::shared_ptr<UIScreen> keep = *it;
    list.erase(it);
    NSNotificationCenter::DefaultCenter().Post(UIScreenDidDisconnectNotification, screen);
}

void ResetMainScreenFromProfile()
{
    MainScreenSlot() = std::make_shared<UIScreen>(MainScreenDescription());
}
