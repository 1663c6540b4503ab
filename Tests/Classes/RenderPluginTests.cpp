/*
 * Checks how an array of render plugin delegates passes display and life-cycle events on to its
 * elements. Elements write to one shared log, which makes the order between them visible. Optional
 * events reach just the elements that implement them, while an element that is no render delegate
 * at all ends the process.
 */
#include <gtest/gtest.h>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/DisplaySurface.h"
#include "Platform/UIKit/NotificationCenter.h"

namespace
{
struct Recorder : RenderPluginDelegate
{
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void MainDisplayInited(QuarnDisplaySurfaceBase* s) override
    {
        // The base call registers this recorder for the life-cycle notifications; without it
        // DidBecomeActive would not be logged.
        RenderPluginDelegate::MainDisplayInited(s);
        log->push_back(name + " inited");
    }
    void OnFrameResolved() override { log->push_back(name + " resolved"); }
    void OnOrientationChange(int o) override { log->push_back(name + " orientation " + std::to_string(o)); }
    void OnWillTerminate() override { log->push_back(name + " terminate"); }
    void DidBecomeActive(const NSNotification&) override { log->push_back(name + " became active"); }
};

// Implements only the required method.
struct OnlyInited : RenderPluginDelegateProtocol
{
    int inited = 0;
    void MainDisplayInited(QuarnDisplaySurfaceBase*) override { ++inited; }
};

// Being an NSObject gets it into the array, but it lacks the delegate protocol.
struct NotAPlugin : NSObject
{
};

TEST(RenderPluginArrayDelegate, ForwardsInArrayOrderAndRegistersItselfForTheLifeCycle)
{
    std::vector<std::string> log;
    RenderPluginArrayDelegate array;
    array.delegateArray = {std::make_shared<Recorder>(&log, "a"), std::make_shared<Recorder>(&log, "b")};
    QuarnDisplaySurfaceBase surface = {};
    array.MainDisplayInited(&surface);
    array.OnFrameResolved();
    array.OnOrientationChange(3);
    array.OnWillTerminate();
    EXPECT_EQ(array.mainDisplaySurface, &surface);
    EXPECT_EQ(log, (std::vector<std::string>{"a inited", "b inited", "a resolved", "b resolved", "a orientation 3", "b orientation 3", "a terminate",
                                             "b terminate"}));
    // Elements register themselves in their own MainDisplayInited; the array does too.
    log.clear();
    NSNotificationCenter::DefaultCenter().Post(UIApplicationDidBecomeActiveNotification);
    // Each name appears once: the array's own registration does not forward the notification to
    // the elements a second time.
    EXPECT_EQ(log, (std::vector<std::string>{"a became active", "b became active"}));

    array.delegateArray.clear();
    array.OnFrameResolved();
    // The two entries are those left from the notification above.
    EXPECT_EQ(log.size(), 2u) << "an empty array forwards nothing";
}

TEST(RenderPluginArrayDelegate, AnElementWithOnlyTheRequiredMethodGetsThatAlone)
{
    // The NSObject base lets the element into the array; the protocol comes from OnlyInited.
    struct Both : NSObject, OnlyInited
    {
    };
    auto element = std::make_shared<Both>();
    RenderPluginArrayDelegate array;
    array.delegateArray = {element};
    QuarnDisplaySurfaceBase surface = {};
    array.MainDisplayInited(&surface);
    // These three must skip the element without failing.
    array.OnFrameResolved();
    array.OnAfterMainDisplaySurfaceRecreate();
    array.OnDidBecomeActive();
    EXPECT_EQ(element->inited, 1);
}

TEST(RenderPluginArrayDeathTest, AnElementThatIsNoRenderDelegateStops)
{
    RenderPluginArrayDelegate array;
    array.delegateArray = {std::make_shared<NotAPlugin>()};
    // The assignment above succeeds; the element's type is checked when an event is forwarded.
    EXPECT_DEATH(array.OnFrameResolved(), "only render delegates can be added to RenderPluginArrayDelegate");
}
} // namespace
