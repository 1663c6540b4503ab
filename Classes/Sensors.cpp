/*
 * Feeds the engine's input entry points from two kinds of source. Accelerometer samples, pause
 * presses and location or heading updates arrive by callback, while gyroscope, device-motion and
 * controller state is read when the engine calls the update functions. Vectors pass through
 * Compensate, heading angles through CompensateHeading, and the attitude through a quaternion
 * product, so a change to one orientation's mapping has to be made in all three. The motion
 * manager and its queue are created by QuarnCoreMotionStart and live until SensorsCleanup.
 * QuarnInitJoysticks has to succeed before controller polling reports anything.
 */
#include "Classes/Sensors.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/CoreMotion/OperationQueue.h"
#include "Platform/GameController/GameController.h"

bool gCompensateSensors = true;
bool gEnableGyroscope = true;

namespace
{
CMMotionManager* sMotionManager = nullptr;
NSOperationQueue* sMotionQueue = nullptr;
const float kMotionUpdateInterval = 0; // no operation changes it
bool sControllerClass = false;
bool sJoysticksInitialized = false;
// Flipped by the pause handler (any thread), read and cleared by the poll.
std::atomic<unsigned char> sGCPauseToggles[4] = {};
// Both are 0 until a first callback, 2 after an update and 3 after a failure.
int sLocationStatus = 0, sHeadingStatus = 0;

struct Vector3
{
    float x, y, z;
};

// Quarter turns swap x and y with one sign changed, and z stays because the turn is about the
// screen's normal. For orientation 3, {1, 0, 0} becomes {0, 1, 0}; orientation 4 is the opposite
// turn and takes that back to {1, 0, 0}. Any value outside 2 to 4 leaves the vector as it is.
Vector3 Compensate(Vector3 v, int orientation)
{
    if (!gCompensateSensors)
        return v;
    switch (orientation)
    {
        case 2: return {-v.x, -v.y, v.z};
        case 3: return {-v.y, v.x, v.z};
        case 4: return {v.y, -v.x, v.z};
        default: return v;
    }
}

void AccelerometerSample(const CMAccelerometerData* data)
{
    // A null sample is still reported, as a zero vector with timestamp 0.
    Vector3 v = data ? Vector3{float(data->acceleration.x), float(data->acceleration.y), float(data->acceleration.z)} : Vector3{0, 0, 0};
    v = Compensate(v, QuarnCurrentOrientation());
    QuarnDidAccelerate(v.x, v.y, v.z, data ? data->timestamp : 0);
}

void SetKey(const char* name, bool pressed)
{
    QuarnSetKeyState(QuarnStringToKey(name), pressed);
}

// Sets each button under two key names, one for the given joystick and one without a joystick
// number: joystick 1, button 14 sets "joystick 1 button 14" and "joystick button 14".
void ReportButton(int joystick, int button, bool pressed)
{
    char name[128];
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKey(name, pressed);
    snprintf(name, sizeof(name), "joystick button %d", button);
    SetKey(name, pressed);
}

void PauseHandler(GCController* controller)
{
    const std::vector<GCController*>& list = GCController::controllers();
    // The slot is the controller's position in the current list, the same index the poll passes to
    // ReportController. Controllers past the fourth have no slot and their pause presses are
    // dropped.
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        if (list[i] == controller)
            sGCPauseToggles[i].fetch_xor(1);
}

void ReportController(GCController* controller, int i)
{
    // Joystick numbers start at 1, list positions at 0.
    int j = i + 1;
    // Installed on the first poll that sees the controller; a handler that is already there is
    // kept.
    if (!controller->controllerPausedHandler)
        controller->controllerPausedHandler = PauseHandler;
    const GCExtendedGamepad* extended = controller->extendedGamepad.get();
    // The extended profile wins when present. The controls common to both profiles are then read
    // through the base pointer, so only sticks and triggers need the extended one.
    const GCGamepad* pad = extended ? extended : controller->gamepad.get();
    if (pad)
    {
        if (extended)
        {
            QuarnSetJoystickPosition(j, 0, extended->leftThumbstick.x);
            // Vertical axes are negated: a stick pushed up to 0.5 is reported as -0.5.
            QuarnSetJoystickPosition(j, 1, -extended->leftThumbstick.y);
            QuarnSetJoystickPosition(j, 2, extended->rightThumbstick.x);
            QuarnSetJoystickPosition(j, 3, -extended->rightThumbstick.y);
        }
        else
        {
            // Without thumbsticks the directional pad drives axes 0 and 1, and it is still
            // reported as buttons 4 to 7 below.
            QuarnSetJoystickPosition(j, 0, pad->dpad.x);
            QuarnSetJoystickPosition(j, 1, -pad->dpad.y);
        }
        ReportButton(j, 4, pad->dpad.up.pressed);
        ReportButton(j, 5, pad->dpad.right.pressed);
        ReportButton(j, 6, pad->dpad.down.pressed);
        ReportButton(j, 7, pad->dpad.left.pressed);
        ReportButton(j, 14, pad->buttonA.pressed);
        ReportButton(j, 13, pad->buttonB.pressed);
        ReportButton(j, 12, pad->buttonY.pressed);
        ReportButton(j, 15, pad->buttonX.pressed);
        ReportButton(j, 8, pad->leftShoulder.pressed);
        ReportButton(j, 9, pad->rightShoulder.pressed);
        if (extended)
        {
            ReportButton(j, 10, extended->leftTrigger.pressed);
            ReportButton(j, 11, extended->rightTrigger.pressed);
        }
    }
    // Reported even when the controller has no gamepad profile. The flag is cleared after
    // reporting, so button 0 reads as pressed for one poll and as released on the next unless the
    // handler flips it again.
    bool paused = i < 4 && sGCPauseToggles[i].load();
    ReportButton(j, 0, paused);
    if (i < 4)
        sGCPauseToggles[i].store(0);
}

float CompensateHeading(float heading, int orientation)
{
    if (!gCompensateSensors)
        return heading;
    float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    // The added 360 keeps the argument from going negative for headings from 0 up, since fmodf
    // keeps the sign of its first argument. Heading 10 in orientation 4 gives 10 + 360 - 90 = 280;
    // in orientation 3 it gives 100.
    return fmodf(heading + 360.0f + offset, 360.0f);
}
} // namespace

CMMotionManager* SensorsMotionManager()
{
    return sMotionManager;
}

NSOperationQueue* SensorsAccelerometerQueue()
{
    return sMotionQueue;
}

// May be called again while the manager exists: the gyroscope part runs each time, but
// accelerometer updates start only in the call that creates the manager.
extern "C" void QuarnCoreMotionStart()
{
    if (!sMotionQueue)
        sMotionQueue = new NSOperationQueue();
    bool created = false;
    if (!sMotionManager)
    {
        sMotionManager = new CMMotionManager();
        created = true;
    }
    if (gEnableGyroscope)
    {
        if (sMotionManager->IsGyroAvailable())
        {
            sMotionManager->StartGyroUpdates();
            sMotionManager->gyroUpdateInterval = kMotionUpdateInterval;
        }
        if (sMotionManager->IsDeviceMotionAvailable())
        {
            sMotionManager->StartDeviceMotionUpdates();
            sMotionManager->deviceMotionUpdateInterval = kMotionUpdateInterval;
        }
    }
    int frequency = QuarnGetAccelerometerFrequency();
    // The test for at least 1 also protects the division below. A frequency of 60 gives an
    // interval of about 0.0167 seconds.
    if (created && sMotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        sMotionManager->StartAccelerometerUpdatesToQueue(sMotionQueue, AccelerometerSample);
        sMotionManager->accelerometerUpdateInterval = 1.0f / frequency;
    }
}

void SensorsCleanup()
{
    if (sMotionManager)
    {
        // Updates stop before the queue is deleted, because the accelerometer was started with
        // that queue as its target. Clearing both pointers lets a later start build new objects
        // and makes a second cleanup do nothing.
        sMotionManager->StopGyroUpdates();
        sMotionManager->StopDeviceMotionUpdates();
        sMotionManager->StopAccelerometerUpdates();
    }
    delete sMotionQueue; // runs the samples already queued
    sMotionQueue = nullptr;
    delete sMotionManager;
    sMotionManager = nullptr;
}

extern "C" void QuarnUpdateGyroData()
{
    Vector3 rate = {0, 0, 0}, unbiased = {0, 0, 0}, user = {0, 0, 0}, gravity = {0, 0, 0};
    // The identity rotation, reported when there is no manager or no device motion yet. Motion
    // without an attitude gives four zeros instead, which the product below leaves at zero.
    float q[4] = {0, 0, 0, 1};
    if (sMotionManager)
    {
        if (const CMGyroData* gyro = sMotionManager->GyroData())
            rate = {float(gyro->rotationRate.x), float(gyro->rotationRate.y), float(gyro->rotationRate.z)};
        if (const CMDeviceMotion* motion = sMotionManager->DeviceMotion())
        {
            if (motion->hasAttitude)
            {
                q[0] = float(motion->attitude.x);
                q[1] = float(motion->attitude.y);
                q[2] = float(motion->attitude.z);
                q[3] = float(motion->attitude.w);
            }
            else
                q[3] = 0;
            unbiased = {float(motion->rotationRate.x), float(motion->rotationRate.y), float(motion->rotationRate.z)};
            user = {float(motion->userAcceleration.x), float(motion->userAcceleration.y), float(motion->userAcceleration.z)};
            gravity = {float(motion->gravity.x), float(motion->gravity.y), float(motion->gravity.z)};
        }
    }
    int orientation = QuarnCurrentOrientation();
    rate = Compensate(rate, orientation);
    unbiased = Compensate(unbiased, orientation);
    user = Compensate(user, orientation);
    gravity = Compensate(gravity, orientation);
    QuarnSensorsSetGyroRotationRate(0, rate.x, rate.y, rate.z);
    QuarnSensorsSetGyroRotationRateUnbiased(0, unbiased.x, unbiased.y, unbiased.z);
    QuarnSensorsSetUserAcceleration(0, user.x, user.y, user.z);
    QuarnSensorsSetGravity(0, gravity.x, gravity.y, gravity.z);

    // One unit quaternion (x, y, z, w) about z for each of orientations 2, 3 and 4, in that order.
    // Unit length means the product does not change the attitude's length.
    static const float kCompensation[3][4] = {
        {0, 0, 1, 0},
        {0, 0, 0.70710677f, -0.70710677f},
        {0, 0, -0.70710677f, -0.70710677f},
    };
    if (gCompensateSensors && orientation >= 2 && orientation <= 4)
    {
        const float* c = kCompensation[orientation - 2];
        // The product q * c. All four results are computed before q is overwritten, because each
        // reads every old component. An identity attitude in orientation 3 comes out as the second
        // row itself, (0, 0, 0.7071, -0.7071).
        float x = q[3] * c[0] + q[0] * c[3] + q[1] * c[2] - q[2] * c[1];
        float y = q[3] * c[1] + q[1] * c[3] + q[2] * c[0] - q[0] * c[2];
        float z = q[3] * c[2] + q[2] * c[3] + q[0] * c[1] - q[1] * c[0];
        float w = q[3] * c[3] - q[0] * c[0] - q[1] * c[1] - q[2] * c[2];
        q[0] = x;
        q[1] = y;
        q[2] = z;
        q[3] = w;
    }
    QuarnSensorsSetAttitude(0, q[0], q[1], q[2], q[3]);
}

extern "C" void QuarnInitJoysticks()
{
    if (sJoysticksInitialized)
        return;
    // Loading is tried once; a failed load is not repeated, and polling then stays off.
    sControllerClass = LoadGameControllerFramework("/System/Library/Frameworks/GameController.framework");
    sJoysticksInitialized = true;
}

extern "C" void QuarnUpdateJoystickData()
{
    if (!sControllerClass)
        return;
    const std::vector<GCController*>& list = GCController::controllers();
    for (size_t i = 0; i < list.size(); ++i)
        ReportController(list[i], int(i));
}

void LocationServiceDelegate::DidUpdateToLocation(const CLLocation* location, const CLLocation*)
{
    sLocationStatus = 2;
    // A null location is reported as a default-constructed one, and the status still becomes 2.
    CLLocation fix = location ? *location : CLLocation();
    QuarnSetLastLocation(fix.timestamp, float(fix.latitude), float(fix.longitude), float(fix.altitude), float(fix.horizontalAccuracy), float(fix.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(const CLHeading* heading)
{
    sHeadingStatus = 2;
    CLHeading h = heading ? *heading : CLHeading();
    // Read once, so that the vector and both angles are turned for the same orientation.
    int orientation = QuarnCurrentOrientation();
    Vector3 raw = Compensate({float(h.x), float(h.y), float(h.z)}, orientation);
    QuarnSetLastHeading(CompensateHeading(float(h.magneticHeading), orientation), CompensateHeading(float(h.trueHeading), orientation), raw.x, raw.y, raw.z, h.timestamp);
}

void LocationServiceDelegate::DidFailWithError(const char*)
{
    // One failure marks both services; each recovers separately with its own next update.
    sLocationStatus = sHeadingStatus = 3;
}

int LocationServiceDelegate::LocationStatus() { return sLocationStatus; }
int LocationServiceDelegate::HeadingStatus() { return sHeadingStatus; }
