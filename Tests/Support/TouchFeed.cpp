/*
 * Turns screen positions into UITouch events for the input code. Start installs the application
 * controller before it starts input, Send updates a finger's stored touch and hands over the
 * event, and Stop, which the destructor also calls, undoes Start once.
 */
#include "Tests/Support/TouchFeed.h"

#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Graphics/ScreenManager.h"

TouchFeed::TouchFeed() = default;

TouchFeed::~TouchFeed()
{
    Stop();
}

void TouchFeed::Start()
{
    const ScreenManager& screen = GetScreenManager();
    m_App._quarnView = std::make_shared<QuarnView>(
        CGRectMake(0, 0, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight())));
    m_App._rootController = std::make_shared<UIViewController>();
    SetAppController(&m_App);
    InputInit();
    m_Started = true;
}

void TouchFeed::Stop()
{
    if (!m_Started)
        return;
    InputShutdown();
    SetAppController(nullptr);
    m_Started = false;
}

void TouchFeed::Send(int finger, int phase, float x, float y)
{
    // Fingers are made on demand up to the index, so finger 2 sent first also creates 0 and 1.
    while (static_cast<int>(m_Fingers.size()) <= finger)
    {
        m_Fingers.push_back(std::make_unique<UITouch>());
        m_Fingers.back()->view = m_App._quarnView.get();
    }
    UITouch& touch = *m_Fingers[finger];
    const float height = static_cast<float>(GetScreenManager().GetHeight());
    // The view counts y from the top: at height 600, y 100 becomes 500.
    const CGPoint location{x, height - y};
    touch.previousLocation = phase == UITouchPhaseBegan ? location : touch.location;
    touch.location = location;
    touch.phase = phase;
    touch.tapCount = 1;
    m_Time += 0.001;
    touch.timestamp = m_Time;
    std::vector<UITouch*> all;
    for (const auto& f : m_Fingers)
        all.push_back(f.get());
    iphone::OnProcessTouchEvents({&touch}, all);
}

void TouchFeed::Process()
{
    InputProcess();
}
