// The colour tween's value record and the runner's refusal without a host (the runner on a host:
// UISceneTests).
#include <vector>

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/TweenRunner.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::UI::CoroutineTween::ColorTween;
using QuarnEngine::UI::CoroutineTween::TweenRunner;
using Mode = ColorTween::ColorTweenMode;

using ColorTweenTest = UIScriptTest;

std::vector<Color>& Received()
{
    // One list serves the whole test program, so each test or case clears it before it counts
    // calls.
    static std::vector<Color> s_Colors;
    return s_Colors;
}
void Receive(Color color)
{
    Received().push_back(color);
}

// Red, green and alpha all differ between start and target, so a channel that a mode wrongly moves
// or leaves alone shows up. Blue is 0 at both ends.
ColorTween RedToTransparentGreen(Mode mode)
{
    ColorTween tween;
    tween.set_startColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    tween.set_targetColor(Color(0.0f, 1.0f, 0.0f, 0.0f));
    tween.set_tweenMode(mode);
    tween.set_duration(0.1f);
    return tween;
}

TEST_F(ColorTweenTest, ModesKeepTheChannelsTheyDoNotAnimate)
{
    struct Case
    {
        Mode mode;
        float t;
        Color expected;
    };
    // Halfway, Alpha keeps the start's 1, 0, 0 and takes only alpha from 1 to 0.5, while RGB moves
    // the colour and keeps alpha at 1.
    const Case cases[] = {
        {Mode::All, 0.5f, Color(0.5f, 0.5f, 0.0f, 0.5f)},
        {Mode::Alpha, 0.5f, Color(1.0f, 0.0f, 0.0f, 0.5f)},
        {Mode::RGB, 0.5f, Color(0.5f, 0.5f, 0.0f, 1.0f)},
        // t is limited to 0..1.
        {Mode::All, 2.0f, Color(0.0f, 1.0f, 0.0f, 0.0f)},
        {Mode::All, -1.0f, Color(1.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        Received().clear();
        ColorTween tween = RedToTransparentGreen(c.mode);
        tween.AddOnChangedCallback(Oxbind::NewDelegate<QuarnEngine::Events::QuarnAction<Color>>(&Receive));
        tween.TweenValue(c.t);
        // Stops the test here when no colour arrived, since the next line reads the first element.
        ASSERT_EQ(1u, Received().size()) << int(c.mode) << " at " << c.t;
        const Color got = Received()[0];
        EXPECT_FLOAT_EQ(c.expected.r, got.r) << int(c.mode) << " at " << c.t;
        EXPECT_FLOAT_EQ(c.expected.g, got.g) << int(c.mode) << " at " << c.t;
        EXPECT_FLOAT_EQ(c.expected.b, got.b) << int(c.mode) << " at " << c.t;
        EXPECT_FLOAT_EQ(c.expected.a, got.a) << int(c.mode) << " at " << c.t;
    }
}

TEST_F(ColorTweenTest, WithoutACallbackNothingHappensAndARunnerWithoutAHostOnlyWarns)
{
    Received().clear();
    ColorTween tween = RedToTransparentGreen(Mode::All);
    EXPECT_FALSE(tween.ValidTarget());
    // This call must not log either: the single message counted at the end belongs to the runner.
    tween.TweenValue(0.5f);

    // With a callback in place, an empty list after StartTween shows that the runner never ran the
    // tween, not that there was nobody to tell.
    tween.AddOnChangedCallback(Oxbind::NewDelegate<QuarnEngine::Events::QuarnAction<Color>>(&Receive));
    Ref<TweenRunner<ColorTween>> runner = New<TweenRunner<ColorTween>>();
    // Init has not been called on the runner, so it has no host to run a coroutine on; it logs and
    // returns.
    runner->StartTween(tween);
    EXPECT_TRUE(Received().empty());
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ(1, Logged()[0].level);
    EXPECT_EQ("Coroutine container not configured... did you forget to call Init?", Logged()[0].text);
}
} // namespace
} // namespace UIScriptTests
