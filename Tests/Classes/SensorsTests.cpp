// Motion sensors, game controllers and the location receiver over the simulated platform, with
// the content orientation set through the game view.
#include <gtest/gtest.h>

#include <cstdio>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Sensors.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/CoreMotion/OperationQueue.h"
#include "Platform/GameController/GameController.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

using QuarnTest::Engine;

namespace
{
class SensorsTest : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Launch(apiOpenGLES2, false);
    }
    void TearDown() override
    {
        // Stops the sensors before the shell goes away, because queued samples still read the
        // orientation from its view. Tests that already cleaned up run this a second time.
        SensorsCleanup();
        GCController::DisconnectAll();
        ShellFixture::TearDown();
    }
    // Sets just the view's content orientation, with no rotation of the window or rebuild of
    // surfaces.
    void Orient(int orientation) { app._quarnView->WillRotateTo(orientation); }
    // The input calls since the last take.
    std::vector<std::string> TakeInput()
    {
        std::vector<std::string> out;
        out.swap(Engine().input);
        return out;
    }
    // Extracts the arguments of a logged call: "User0(1, 0, 0.25)" gives 1, 0 and 0.25. The scan
    // starts after the parenthesis, %n tells how far each number reached, and the closing
    // parenthesis ends the loop because it does not parse as a number.
    static std::vector<float> Numbers(const std::string& call)
    {
        std::vector<float> out;
        const char* at = call.c_str() + call.find('(') + 1;
        float value;
        int used;
        while (sscanf(at, " %f%n", &value, &used) == 1)
        {
            out.push_back(value);
            at += used;
            if (*at == ',')
                ++at;
        }
        return out;
    }
};

TEST_F(SensorsTest, VectorsAndAttitudeFollowTheContentOrientation)
{
    gEnableGyroscope = true;
    QuarnCoreMotionStart();
    CMMotionManager* manager = SensorsMotionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsAccelerometerActive());
    EXPECT_FLOAT_EQ(float(manager->accelerometerUpdateInterval), 1.0f / 60);
    // The gyroscope and the three device motion vectors all get (1, 0, 0.25), so one expected
    // triple per orientation serves all four calls.
    manager->SetGyroData({{1, 0, 0.25}});
    CMDeviceMotion motion;
    motion.attitude = {0.1, 0.2, 0.3, 0.9};
    motion.rotationRate = {1, 0, 0.25};
    motion.userAcceleration = {1, 0, 0.25};
    motion.gravity = {1, 0, 0.25};
    manager->SetDeviceMotion(motion);

    // Attitude of (0.1, 0.2, 0.3, 0.9) times the orientation's compensation quaternion, by hand.
    const float h = 0.70710677f;
    // The expected attitudes follow from these compensation quaternions, as x, y, z, w: (0, 0, 1,
    // 0) for 2, (0, 0, h, -h) for 3 and (0, 0, -h, -h) for 4. For orientation 3, x is 0.1 * -h +
    // 0.2 * h = 0.1h and w is 0.9 * -h - 0.3 * h = -1.2h. Vectors turn in the x-y plane alone, so
    // z stays 0.25.
    struct Case
    {
        int orientation;
        float x, y;
        float attitude[4];
    } cases[] = {
        {1, 1, 0, {0.1f, 0.2f, 0.3f, 0.9f}},
        {2, -1, 0, {0.2f * 1 - 0.1f * 0, -0.1f, 0.9f, -0.3f}},
        {3, 0, 1, {0.1f * h, -0.3f * h, 0.6f * h, -1.2f * h}},
        {4, 0, -1, {-0.3f * h, -0.1f * h, -1.2f * h, -0.6f * h}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        // Must come before the sample is fed, and the wait below must end before the next turn, or
        // a sample would be handled under the wrong orientation.
        Orient(c.orientation);
        CMAccelerometerData sample;
        sample.acceleration = {1, 0, 0.25};
        sample.timestamp = 12.5;
        manager->FeedAccelerometerSample(&sample);
        SensorsAccelerometerQueue()->WaitUntilAllOperationsAreFinished(); // the handler reads the orientation
        QuarnUpdateGyroData();
        std::vector<std::string> input = TakeInput();
        // Four vectors and then the attitude, in a fixed order.
        ASSERT_EQ(input.size(), 5u);
        const char* names[] = {"Rate0", "Unbiased0", "User0", "Gravity0"};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(input[size_t(i)].compare(0, strlen(names[i]), names[i]), 0) << input[size_t(i)];
            EXPECT_EQ(Numbers(input[size_t(i)]), (std::vector<float>{c.x, c.y, 0.25f})) << input[size_t(i)];
        }
        std::vector<float> q = Numbers(input[4]);
        ASSERT_EQ(q.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[size_t(i)], c.attitude[i], 1e-6f) << input[4];
    }
    SensorsCleanup(); // runs the queued samples
    std::vector<QuarnTest::RecordedAcceleration> samples = QuarnTest::TakeAccelerations();
    // One sample per orientation, in feeding order, so index i pairs with cases[i].
    ASSERT_EQ(samples.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(samples[i].x, cases[i].x);
        EXPECT_EQ(samples[i].y, cases[i].y);
        EXPECT_EQ(samples[i].z, 0.25f);
        EXPECT_EQ(samples[i].timestamp, 12.5);
        // The handler ran on the queue's thread, not on the test's.
        EXPECT_NE(samples[i].thread, std::this_thread::get_id());
    }
}

TEST_F(SensorsTest, ManySamplesFromTheQueueThreadArriveIntactAndInOrder)
{
    QuarnCoreMotionStart();
    CMMotionManager* manager = SensorsMotionManager();
    // Feeds from a thread of its own. No orientation is set in this test, so x and y arrive
    // unturned, and whole numbers up to 1999 convert to float exactly, which allows the comparison
    // with ==.
    std::thread feeder([manager] {
        for (int i = 0; i < 2000; ++i)
        {
            CMAccelerometerData sample;
            sample.acceleration = {double(i), double(-i), 0.5};
            sample.timestamp = i;
            manager->FeedAccelerometerSample(&sample);
        }
        manager->FeedAccelerometerSample(nullptr); // a call without data reports zeros
    });
    // Joined before the cleanup, so that no sample is fed once the queue is being drained.
    feeder.join();
    SensorsCleanup();
    std::vector<QuarnTest::RecordedAcceleration> samples = QuarnTest::TakeAccelerations();
    // The 2000 numbered samples plus the one without data, which comes last.
    ASSERT_EQ(samples.size(), 2001u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(samples[size_t(i)].x == float(i) && samples[size_t(i)].y == float(-i) && samples[size_t(i)].z == 0.5f && samples[size_t(i)].timestamp == i) << i;
    EXPECT_EQ(samples.back().x + samples.back().y + samples.back().z, 0.0f);
}

TEST_F(SensorsTest, FrequencyZeroOrGyroscopeOffLeaveThoseSensorsSilent)
{
    Engine().accelerometerFrequency = 0;
    gEnableGyroscope = false;
    QuarnCoreMotionStart();
    CMMotionManager* manager = SensorsMotionManager();
    EXPECT_FALSE(manager->IsAccelerometerActive());
    // A usable frequency now, so the accelerometer staying off below is due to the repeated start
    // and not to the zero.
    Engine().accelerometerFrequency = 60;
    QuarnCoreMotionStart(); // a second start never starts the accelerometer
    EXPECT_FALSE(manager->IsAccelerometerActive());
    CMAccelerometerData sample;
    manager->FeedAccelerometerSample(&sample);
    // Nonzero on purpose: the zeros expected below show that the data is ignored while the
    // gyroscope is off.
    manager->SetGyroData({{1, 2, 3}});
    manager->SetDeviceMotion(CMDeviceMotion());
    Orient(1);
    QuarnUpdateGyroData();
    // The update still makes its five calls, with zero vectors and the identity attitude (0, 0, 0,
    // 1).
    EXPECT_EQ(TakeInput(), (std::vector<std::string>{"Rate0(0, 0, 0)", "Unbiased0(0, 0, 0)", "User0(0, 0, 0)", "Gravity0(0, 0, 0)", "Attitude0(0, 0, 0, 1)"}));
    SensorsCleanup();
    EXPECT_TRUE(QuarnTest::TakeAccelerations().empty());
}

TEST_F(SensorsTest, ControllersReportAxesAndButtonsInOrderWithPauseToggles)
{
    QuarnInitJoysticks();
    GCController* extended = GCController::Connect(true);
    extended->extendedGamepad->leftThumbstick.x = 0.25f;
    // Vertical axes are reported with the sign flipped: 0.5 here arrives as -0.5, and the right
    // stick's -1 as 1.
    extended->extendedGamepad->leftThumbstick.y = 0.5f;
    extended->extendedGamepad->rightThumbstick.y = -1;
    extended->extendedGamepad->buttonA.pressed = true;
    extended->extendedGamepad->rightTrigger.pressed = true;
    GCController* standard = GCController::Connect(false);
    standard->gamepad->dpad.y = 1;
    standard->gamepad->dpad.up.pressed = true;
    // Makes five controllers in all, one more than the number that get a pause toggle.
    for (int i = 0; i < 3; ++i)
        GCController::Connect(false);
    QuarnUpdateJoystickData(); // installs the pause handlers
    // Drops the first poll's output, which was needed just for its side effect.
    TakeInput();
    extended->PressPause();
    standard->PressPause();
    standard->PressPause(); // two presses between polls cancel out
    GCController::controllers()[4]->PressPause(); // past the fourth: no toggle
    QuarnUpdateJoystickData();
    std::vector<std::string> input = TakeInput();

    // Each button state is sent twice, first for the numbered joystick and then for the form
    // without a number. The pairs are listed in the order of the calls, since the comparison is by
    // position.
    auto buttons = [](int j, std::vector<std::pair<int, int>> states) {
        std::vector<std::string> out;
        for (auto& [button, pressed] : states)
        {
            out.push_back("Key(joystick " + std::to_string(j) + " button " + std::to_string(button) + ", " + std::to_string(pressed) + ")");
            out.push_back("Key(joystick button " + std::to_string(button) + ", " + std::to_string(pressed) + ")");
        }
        return out;
    };
    std::vector<std::string> expected = {"Axis(1, 0, 0.25)", "Axis(1, 1, -0.5)", "Axis(1, 2, 0)", "Axis(1, 3, 1)"};
    // The held buttonA and rightTrigger show as the 1s at 14 and 11. Button 0 comes last and
    // carries the pause toggle, which is on after a single press.
    for (const std::string& call : buttons(1, {{4, 0}, {5, 0}, {6, 0}, {7, 0}, {14, 1}, {13, 0}, {12, 0}, {15, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 1}, {0, 1}}))
        expected.push_back(call);
    expected.push_back("Axis(2, 0, 0)");
    expected.push_back("Axis(2, 1, -1)");
    // The standard controller has two axes, fed here by the pad, and no buttons 10 and 11. Its two
    // pause presses leave button 0 at 0.
    for (const std::string& call : buttons(2, {{4, 1}, {5, 0}, {6, 0}, {7, 0}, {14, 0}, {13, 0}, {12, 0}, {15, 0}, {8, 0}, {9, 0}, {0, 0}}))
        expected.push_back(call);
    ASSERT_GE(input.size(), expected.size());
    // Compares the leading part alone, because the other three controllers report after these two.
    EXPECT_EQ(std::vector<std::string>(input.begin(), input.begin() + long(expected.size())), expected);
    // The last button's pair ends the log, so the second entry from the end is the numbered one.
    EXPECT_EQ(input.end()[-2], "Key(joystick 5 button 0, 0)");

    // The toggle was seen once.
    QuarnUpdateJoystickData();
    input = TakeInput();
    // A toggle lasts for one poll: button 0 is back at 0 without another press.
    EXPECT_NE(std::find(input.begin(), input.end(), "Key(joystick 1 button 0, 0)"), input.end());
}

TEST_F(SensorsTest, WithoutTheFrameworkPollingReturnsAtOnce)
{
    SetGameControllerFrameworkPresent(false);
    QuarnInitJoysticks();
    GCController::Connect(true)->PressPause();
    QuarnUpdateJoystickData();
    EXPECT_TRUE(TakeInput().empty());
    // The setting outlives the test's own objects, so it is put back for the tests that follow.
    SetGameControllerFrameworkPresent(true);
}

TEST_F(SensorsTest, LocationAndHeadingReachTheEngineWithTheHeadingTurnedByOrientation)
{
    LocationServiceDelegate delegate;
    // The status functions are static and called without an object, so they report shared state: 0
    // before any update, 2 after one, 3 after a failure.
    EXPECT_EQ(LocationServiceDelegate::LocationStatus(), 0);
    CLLocation fix;
    fix.timestamp = 1700000000.25;
    fix.latitude = 48.5;
    fix.longitude = 2.25;
    fix.altitude = 35;
    fix.horizontalAccuracy = 5;
    fix.verticalAccuracy = 8;
    delegate.DidUpdateToLocation(&fix, nullptr);
    CLHeading heading;
    heading.magneticHeading = 10;
    heading.trueHeading = 350;
    heading.x = 1;
    heading.z = 3;
    heading.timestamp = 5;
    // Orientation 4 takes 90 degrees off both headings and wraps below zero: 10 becomes -80 and so
    // 280, and 350 becomes 260. The field vector turns as the motion vectors do, from x = 1 to y =
    // -1, with z unchanged.
    Orient(4);
    delegate.DidUpdateHeading(&heading);
    EXPECT_EQ(TakeInput(), (std::vector<std::string>{"Location(1700000000.250, 48.5, 2.25, 35, 5, 8)", "Heading(280, 260, 0, -1, 3, 5.000)"}));
    EXPECT_EQ(LocationServiceDelegate::LocationStatus(), 2);
    EXPECT_EQ(LocationServiceDelegate::HeadingStatus(), 2);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());
    // A single error moves both the location and the heading status to 3.
    delegate.DidFailWithError("denied");
    EXPECT_EQ(LocationServiceDelegate::LocationStatus(), 3);
    EXPECT_EQ(LocationServiceDelegate::HeadingStatus(), 3);
}
} // namespace
