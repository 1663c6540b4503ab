/*
 * Turns UIKit touches and motion samples into per-frame input. OnProcessTouchEvents keeps touches
 * in the slots of gTouches, stamped with the frame counter; InputProcess closes the frame by
 * marking quiet touches stationary, copying the slots to gSnapshot and advancing the counter.
 * GetTouchCount, GetTouch and GetActiveTouchCount read the snapshot, so events arriving between
 * frames do not change their answers. Acceleration samples use the same counter to start a new
 * batch, under their own mutex. InputInit has to run first, since it gives the slots their ids and
 * starts the counter.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "Classes/QuarnAppController.h"
#include "Classes/Sensors.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "PlatformDependent/iPhonePlayer/SimulateInputEvents.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct TouchSlot
{
    Touch touch;
    UITouch* native = nullptr; // not owned; null marks a free slot
    uint32_t eventFrame = 0;
    float timestamp = 0.0f;
    // An end that arrived in the same frame as the begin, held until InputProcess applies it; 0
    // when nothing waits.
    int32_t pendingPhase = 0;
};

TouchSlot gTouches[kMaxTouchCount];
int gTouchesActiveBound = 0;
TouchSlot gSnapshot[kMaxTouchCount];
int gSnapshotBound = 0;
// Written by the main thread only; the motion thread reads it to tell event frames apart.
std::atomic<uint32_t> gEventFrame{0};

std::unordered_set<const UIView*> gIgnoredViews;
std::unordered_set<const UIView*> gMainViewViews;

Mutex sAccelerationMutex;
std::vector<Acceleration> gAccelerations;
Vector3f gLastAcceleration;
double gLastAccelerationTimestamp = 0.0;
uint32_t gLastAccelerationEventFrame = 0;

MotionState gMotion;

bool IsEnd(int phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

// The bound is one past the highest slot in use: with slots 0 and 3 taken it is 4, so loops up to
// it still meet free slots.
void RecomputeActiveBound()
{
    gTouchesActiveBound = 0;
    for (int i = kMaxTouchCount - 1; i >= 0; --i)
        if (gTouches[i].native != nullptr)
        {
            gTouchesActiveBound = i + 1;
            break;
        }
}

void ResetTouches()
{
    gTouchesActiveBound = 0;
    gSnapshotBound = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = gTouches[i];
        // The id is the slot's index and TakeFreeSlot leaves it alone, so a new touch gets the id
        // of the lowest free slot.
        slot.touch.id = i;
        slot.native = nullptr;
        slot.eventFrame = 0;
        slot.touch.phase = kTouchCanceled;
        slot.pendingPhase = 0;
    }
}

void ResetForNewFrame(TouchSlot& slot, int phase)
{
    slot.touch.deltaPos = Vector2f(0.0f, 0.0f);
    slot.touch.deltaTime = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingPhase = 0;
}

// A slot whose touch ended in this frame, or has an end waiting, does not match even for the same
// UITouch. A second tap within the frame so gets its own slot and does not overwrite the first
// one's end.
TouchSlot* FindSlot(const UITouch* touch, uint32_t frame)
{
    for (int i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (slot.native != touch || IsEnd(slot.pendingPhase))
            continue;
        if (slot.eventFrame >= frame && IsEnd(slot.touch.phase))
            continue;
        return &slot;
    }
    return nullptr;
}

TouchSlot* TakeFreeSlot(UITouch* touch)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        if (gTouches[i].native != nullptr)
            continue;
        gTouches[i].native = touch;
        gTouchesActiveBound = std::max(gTouchesActiveBound, i + 1);
        return &gTouches[i];
    }
    return nullptr;
}

// Screen pixels with the origin at the bottom left, from points in `view` (origin top left).
Vector2f Adapt(const CGPoint& location, const UIView* view)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenWidth = screen ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const CGSize size = view ? view->Bounds().size : CGSize{};
    // A view without extent has no positions to scale (avoids NaN and infinite positions).
    const float x = size.width > 0.0f ? location.x / size.width * screenWidth : 0.0f;
    // The y axis is flipped: in a 320x480 view on a 640x960 screen, point (80, 120) gives x = 80 /
    // 320 * 640 = 160 and y = (1 - 120 / 480) * 960 = 720.
    const float y = size.height > 0.0f ? (1.0f - location.y / size.height) * screenHeight : 0.0f;
    return Vector2f(x, y);
}

void ProcessTouch(UITouch* touch, uint32_t frame)
{
    if (gIgnoredViews.count(touch->view) != 0)
        return;
    TouchSlot* slot = FindSlot(touch, frame);
    if (slot == nullptr)
        slot = TakeFreeSlot(touch);
    if (slot == nullptr)
        return; // all 128 slots taken

    const int phase = touch->phase;
    // A begin, or the first event of a new frame, clears the deltas; later events in the same
    // frame add to them, so moves of 3 and 5 pixels report 8.
    if (phase == kTouchBegan)
    {
        slot->timestamp = static_cast<float>(touch->timestamp);
        ResetForNewFrame(*slot, phase);
    }
    else if (slot->eventFrame < frame)
        ResetForNewFrame(*slot, phase);
    else if (IsEnd(phase))
    {
        // A tap that begins and ends inside one frame would lose its begin, so the end waits:
        // frame 7 reports began, and InputProcess turns it into ended in frame 8.
        if (slot->touch.phase == kTouchBegan)
            slot->pendingPhase = phase;
        else
            slot->touch.phase = phase;
    }
    else if (phase == kTouchMoved && slot->touch.phase == kTouchStationary)
        slot->touch.phase = kTouchMoved;

    UIView* mainView = QuarnGetGLView();
    const UIView* measure = (gMainViewViews.count(touch->view) != 0 && mainView) ? mainView : touch->view;
    const CGPoint location = touch->LocationInView(measure);
    const CGPoint previous = touch->PreviousLocationInView(measure);
    const Vector2f adapted = Adapt(location, measure);
    const Vector2f adaptedPrevious = Adapt(previous, measure);
    slot->touch.pos = adapted;
    slot->touch.rawPos = Vector2f(location.x, location.y);
    slot->touch.deltaPos = slot->touch.deltaPos + (adapted - adaptedPrevious);
    slot->touch.tapCount = touch->tapCount;

    // The stored time was rounded to float and can lie slightly after the touch's own double, so a
    // negative interval is cut to zero.
    const double interval = std::max(0.0, touch->timestamp - static_cast<double>(slot->timestamp));
    slot->touch.deltaTime = std::max(0.0f, slot->touch.deltaTime + static_cast<float>(interval));
    slot->timestamp = std::max(0.0f, static_cast<float>(touch->timestamp));
    slot->eventFrame = frame;
}

bool IsCurrent(const TouchSlot& slot)
{
    // InputProcess advances the counter after stamping the slots, so the frame just closed is the
    // counter minus 1.
    return slot.native != nullptr && slot.eventFrame == gEventFrame.load(std::memory_order_relaxed) - 1;
}
} // namespace

namespace iphone
{
void OnProcessTouchEvents(const std::vector<UITouch*>& touches, const std::vector<UITouch*>& allTouches)
{
    const uint32_t frame = gEventFrame.load(std::memory_order_relaxed);
    for (int i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        // An ended touch keeps its slot for the rest of its frame so that InputProcess can still
        // report the end; the first call in a later frame frees it.
        if (slot.eventFrame < frame && IsEnd(slot.touch.phase))
            slot.native = nullptr;
    }
    RecomputeActiveBound();

    for (UITouch* touch : touches)
        if (touch != nullptr)
            ProcessTouch(touch, frame);

    for (int i = 0; i < gTouchesActiveBound; ++i)
    {
        TouchSlot& slot = gTouches[i];
        if (slot.native == nullptr || IsEnd(slot.touch.phase) || IsEnd(slot.pendingPhase))
            continue;
        // A touch that is no longer listed but never reported an end is canceled; otherwise
        // InputProcess would keep it stationary frame after frame.
        if (std::find(allTouches.begin(), allTouches.end(), slot.native) != allTouches.end())
            continue;
        slot.touch.phase = kTouchCanceled;
        ErrorString("Stale touch detected!");
    }
}

void SetTouchPolicy(const UIView* view, int policy)
{
    // Dropping first keeps a view in at most one set. Policy 0 ignores its touches, 1 measures
    // them in the main view, and other values leave no entry. The sets hold raw addresses, so an
    // entry stays until it is dropped, even if the view is gone.
    DropTouchPolicy(view);
    if (policy == 0)
        gIgnoredViews.insert(view);
    else if (policy == 1)
        gMainViewViews.insert(view);
}

void DropTouchPolicy(const UIView* view)
{
    gIgnoredViews.erase(view);
    gMainViewViews.erase(view);
}

void OnDidAccelerate(const Vector3f& acceleration, double timestamp)
{
    Mutex::AutoLock lock(sAccelerationMutex);
    const uint32_t frame = gEventFrame.load(std::memory_order_acquire);
    // The first sample of a new frame discards the earlier batch; until one arrives, the old batch
    // stays readable. ResetAccelerations locks the mutex already held here, so the mutex must
    // allow re-entry by the same thread.
    if (gLastAccelerationEventFrame != frame)
        ResetAccelerations();
    Acceleration sample;
    sample.acc = acceleration;
    // The reset keeps the time stamp, so intervals also span frames: a very first sample at 10.00
    // gets 0, the next at 10.02 gets 0.02.
    sample.deltaTime = gLastAccelerationTimestamp > 0.0 ? static_cast<float>(timestamp - gLastAccelerationTimestamp) : 0.0f;
    gAccelerations.push_back(sample);
    gLastAcceleration = acceleration;
    gLastAccelerationTimestamp = timestamp;
    gLastAccelerationEventFrame = frame;
}

void ResetAccelerations()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    gAccelerations.clear();
    gLastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

std::vector<Acceleration> GetAccelerations()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    return gAccelerations;
}

Vector3f GetLastAcceleration()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    return gLastAcceleration;
}

void ShutdownDeviceOrientation()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (device.GeneratesDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

uint32_t GetEventFrame()
{
    return gEventFrame.load(std::memory_order_relaxed);
}
} // namespace iphone

void InputInit()
{
    // Starting at 1 keeps the subtraction in IsCurrent from wrapping below zero.
    gEventFrame.store(1, std::memory_order_release);
    ResetTouches();
    iphone::ResetAccelerations();
}

void InputShutdown()
{
    ResetTouches();
    iphone::ResetAccelerations();
    iphone::ShutdownDeviceOrientation();
}

void ResetInput() {}
void ResetInputAfterPause() {}

void InputProcess()
{
    const uint32_t frame = gEventFrame.load(std::memory_order_relaxed);
    if (gTouchesActiveBound == 0)
        gSnapshotBound = 0;
    else
    {
        // Waiting ends go first: the next loop stamps quiet slots with this frame, which would
        // hide them from this test and leave the touch held down.
        for (int i = 0; i < gTouchesActiveBound; ++i)
        {
            TouchSlot& slot = gTouches[i];
            if (slot.eventFrame < frame && slot.native != nullptr && !IsEnd(slot.touch.phase) && IsEnd(slot.pendingPhase))
            {
                slot.touch.phase = slot.pendingPhase;
                slot.pendingPhase = 0;
                slot.touch.deltaPos = Vector2f(0.0f, 0.0f);
                slot.eventFrame = frame;
            }
        }
        for (int i = 0; i < gTouchesActiveBound; ++i)
        {
            TouchSlot& slot = gTouches[i];
            // A finger resting without events still needs this frame's stamp, or GetTouch would
            // skip it.
            if (slot.eventFrame < frame && slot.native != nullptr && !IsEnd(slot.touch.phase))
            {
                slot.touch.phase = kTouchStationary;
                slot.touch.deltaPos = Vector2f(0.0f, 0.0f);
                slot.eventFrame = frame;
            }
        }
        std::copy(gTouches, gTouches + gTouchesActiveBound, gSnapshot);
        gSnapshotBound = gTouchesActiveBound;
    }
    // Pairs with the acquire load in OnDidAccelerate, whose next sample then opens a new batch.
    gEventFrame.store(frame + 1, std::memory_order_release);

    SimulateMouseInput();
    QuarnUpdateJoystickData();
}

unsigned GetTouchCount()
{
    unsigned count = 0;
    for (int i = 0; i < gSnapshotBound; ++i)
        if (IsCurrent(gSnapshot[i]))
            ++count;
    return count;
}

// The index counts current touches, not slots: with slots 0 and 2 current, index 1 gives slot 2.
// Past the last one the result is false and touch keeps its value.
bool GetTouch(unsigned index, Touch& touch)
{
    unsigned seen = 0;
    for (int i = 0; i < gSnapshotBound; ++i)
    {
        if (!IsCurrent(gSnapshot[i]))
            continue;
        if (seen == index)
        {
            touch = gSnapshot[i].touch;
            return true;
        }
        ++seen;
    }
    return false;
}

// Leaves out ended touches, unlike GetTouchCount: in the frame a lone finger lifts, that gives 1
// and this gives 0.
int GetActiveTouchCount()
{
    int count = 0;
    for (int i = 0; i < gSnapshotBound; ++i)
        if (gSnapshot[i].native != nullptr && !IsEnd(gSnapshot[i].touch.phase))
            ++count;
    return count;
}

bool IsMultiTouchEnabled()
{
    const UIView* view = QuarnGetGLView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

// The motion setters ignore their first argument; each overwrites its own field of the single
// gMotion.
void SetGyroRotationRate(int, float x, float y, float z) { gMotion.rotationRate = Vector3f(x, y, z); }
void SetGyroRotationRateUnbiased(int, float x, float y, float z) { gMotion.rotationRateUnbiased = Vector3f(x, y, z); }
void SetGravity(int, float x, float y, float z) { gMotion.gravity = Vector3f(x, y, z); }
void SetUserAcceleration(int, float x, float y, float z) { gMotion.userAcceleration = Vector3f(x, y, z); }
void SetAttitude(int, float x, float y, float z, float w) { gMotion.attitude = Quaternionf(x, y, z, w); }
const MotionState& GetMotionState() { return gMotion; }

void SetJoystickPosition(int joystick, int axis, float value)
{
    GetInputManager().SetJoystickPosition(joystick, axis, value);
}

void SetKeyState(int key, bool down)
{
    GetInputManager().SetKeyState(key, down);
}
