#pragma once
// The engine's platform input over a bare shell: the object model with the time and input
// managers, a 640 × 1136 pixel screen, the application delegate with a 320 × 568 point game view
// and a root view controller, and the touch tables freshly initialised. Touches are built on the
// game view unless a test names another.

#include <memory>
#include <vector>

#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Support/EngineFixture.h"

class PlatformInputFixture : public EngineFixture
{
protected:
    enum { kScreenWidth = 640, kScreenHeight = 1136 };

    void SetUp() override;
    void TearDown() override;

    // A touch object kept for the whole test (the tables hold its address).
    UITouch* NewTouch(UIView* view = nullptr);
    // Sets the touch's event and sends it alone; `all` defaults to every touch made so far.
    void Send(UITouch* touch, int phase, float x, float y, float px, float py, double time, int taps = 1,
              const std::vector<UITouch*>* all = nullptr);
    std::vector<UITouch*> AllTouches() const;
    std::vector<Touch> Snapshot() const;

    InputManager* m_Input = nullptr;
    QuarnAppController m_App;
    std::vector<std::unique_ptr<UITouch>> m_Touches;
};
