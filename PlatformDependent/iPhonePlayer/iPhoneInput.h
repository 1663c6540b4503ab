#pragma once
// Touch, motion-sensor and game-controller input of the device. The shell hands every touch
// event to OnProcessTouchEvents; the 128 live touch slots fold the events between two frames
// into one phase per touch, and InputProcess publishes a snapshot of them once per frame, which
// every query reads for the rest of the frame. Accelerometer samples arrive on the shell's motion
// thread and are kept, under a lock, for one event frame; key and joystick values go straight
// to the input manager.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct UITouch;
class UIView;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// The record scripts see (the script-side value type has the same fields in the same order).
struct Touch
{
    int32_t id = 0; // the slot's index
    Vector2f pos; // screen pixels, origin at the bottom left
    Vector2f rawPos; // points in the measuring view, origin at the top left
    Vector2f deltaPos;
    float deltaTime = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = kTouchCanceled;
};

struct Acceleration
{
    Vector3f acc;
    float deltaTime = 0.0f; // seconds since the previous sample, 0 for the first
};

enum { kMaxTouchCount = 128 };

void InputInit();
// Once per frame: pending end phases, stationary touches, the snapshot, the next event frame,
// then the mouse simulation and the game-controller poll.
void InputProcess();
void InputShutdown();
// Nothing to do on this platform.
void ResetInput();
void ResetInputAfterPause();

// Snapshot queries.
unsigned GetTouchCount();
// False (record untouched) when there are not index + 1 current touches.
bool GetTouch(unsigned index, Touch& touch);
int GetActiveTouchCount();
bool IsMultiTouchEnabled();

void SetGyroRotationRate(int device, float x, float y, float z);
void SetGyroRotationRateUnbiased(int device, float x, float y, float z);
void SetGravity(int device, float x, float y, float z);
void SetUserAcceleration(int device, float x, float y, float z);
void SetAttitude(int device, float x, float y, float z, float w);
void SetJoystickPosition(int joystick, int axis, float value);
void SetKeyState(int key, bool down);

struct MotionState
{
    Vector3f rotationRate, rotationRateUnbiased, gravity, userAcceleration;
    Quaternionf attitude;
};
const MotionState& GetMotionState();

namespace iphone
{
// One batch of touch events: `touches` of the view callback and the `allTouches` of its event.
void OnProcessTouchEvents(const std::vector<UITouch*>& touches, const std::vector<UITouch*>& allTouches);
// Policy 0 ignores the view's touches, 1 measures them in the main view; others neither.
void SetTouchPolicy(const UIView* view, int policy);
void DropTouchPolicy(const UIView* view);

// From the shell's motion thread.
void OnDidAccelerate(const Vector3f& acceleration, double timestamp);
void ResetAccelerations();
// Copies of the samples of the current event frame and the last sample (taken under the lock).
std::vector<Acceleration> GetAccelerations();
Vector3f GetLastAcceleration();

void ShutdownDeviceOrientation();
// The event-frame counter (1 after InputInit, one more after every InputProcess).
uint32_t GetEventFrame();
} // namespace iphone
