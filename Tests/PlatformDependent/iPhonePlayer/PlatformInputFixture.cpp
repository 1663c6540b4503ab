/*
 * Brings up the input layer for a test and turns short touch descriptions into calls of the
 * platform's touch handler. SetUp goes from the managers to the screen and the application
 * controller and initialises the input last; TearDown shuts the input down first, while all of
 * these still exist. A test makes a finger with NewTouch, changes and sends it with Send, and
 * reads the resulting touches with Snapshot.
 */
#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SettingsSeams.h"

void PlatformInputFixture::SetUp()
{
    EngineFixture::SetUp();
    EnsureTestTimeManager();
    m_Input = static_cast<InputManager*>(Object::Produce(ClassID_InputManager, 0, kMemBaseObject, kObjectCreateLocked));
    SetManagerPtrInContext(kInputManager, m_Input);
    InitScreenManager();
    GetRecordingScreenManager()->SetScreen(kScreenWidth, kScreenHeight, true);
    m_App._quarnView = std::make_shared<QuarnView>(CGRectMake(0, 0, 320, 568));
    m_App._rootController = std::make_shared<UIViewController>();
    SetAppController(&m_App);
    InputInit();
}

void PlatformInputFixture::TearDown()
{
    InputShutdown();
    SetAppController(nullptr);
    ReleaseScreenManager();
    EngineFixture::TearDown();
}

UITouch* PlatformInputFixture::NewTouch(UIView* view)
{
    // Each touch is allocated on its own, so its address stays the same when the vector grows.
    m_Touches.push_back(std::make_unique<UITouch>());
    m_Touches.back()->view = view ? view : m_App._quarnView.get();
    return m_Touches.back().get();
}

std::vector<UITouch*> PlatformInputFixture::AllTouches() const
{
    std::vector<UITouch*> all;
    for (const auto& t : m_Touches)
        all.push_back(t.get());
    return all;
}

void PlatformInputFixture::Send(UITouch* touch, int phase, float x, float y, float px, float py, double time, int taps,
                                const std::vector<UITouch*>* all)
{
    touch->phase = phase;
    touch->location = CGPoint{x, y};
    touch->previousLocation = CGPoint{px, py};
    touch->timestamp = time;
    touch->tapCount = taps;
    const std::vector<UITouch*> everyTouch = AllTouches();
    iphone::OnProcessTouchEvents({touch}, all ? *all : everyTouch);
}

std::vector<Touch> PlatformInputFixture::Snapshot() const
{
    std::vector<Touch> touches;
    Touch t;
    // GetTouch answers false at the first index past the last touch, which ends the loop.
    for (unsigned i = 0; GetTouch(i, t); ++i)
        touches.push_back(t);
    return touches;
}
