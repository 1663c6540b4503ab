/*
 * Passes simulated sensor readings on in two ways: accelerometer samples are pushed as blocks onto
 * the queue given at start, while gyroscope and device-motion readings are kept and polled. The
 * queue and handler are set and cleared together under m_Lock, and a non-null queue is what marks
 * the accelerometer as active.
 */
#include "Platform/CoreMotion/CoreMotion.h"

#include "Platform/CoreMotion/OperationQueue.h"

namespace
{
CMSensorProfile s_Profile;
CMMotionManager* s_Current = nullptr;
} // namespace

void SetMotionSensorProfile(const CMSensorProfile& profile)
{
    s_Profile = profile;
}

CMMotionManager::CMMotionManager()
{
    s_Current = this;
}

CMMotionManager::~CMMotionManager()
{
    // A newer manager may have taken the slot: make A, then B, destroy A, and Current() must still
    // give B.
    if (s_Current == this)
        s_Current = nullptr;
}

CMMotionManager* CMMotionManager::Current()
{
    return s_Current;
}

bool CMMotionManager::IsAccelerometerAvailable() const { return s_Profile.accelerometer; }
bool CMMotionManager::IsGyroAvailable() const { return s_Profile.gyro; }
bool CMMotionManager::IsDeviceMotionAvailable() const { return s_Profile.deviceMotion; }

void CMMotionManager::StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue = queue;
    m_Handler = std::move(handler);
}

void CMMotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue = nullptr;
    m_Handler = nullptr;
}

bool CMMotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Queue != nullptr;
}

const CMGyroData* CMMotionManager::GyroData() const
{
    return m_GyroActive ? m_Gyro.get() : nullptr;
}

const CMDeviceMotion* CMMotionManager::DeviceMotion() const
{
    return m_MotionActive ? m_Motion.get() : nullptr;
}

void CMMotionManager::FeedAccelerometerSample(const CMAccelerometerData* sample)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Queue)
        return;
    // The block owns its handler, so a sample queued before a stop is still delivered.
    CMAccelerometerHandler handler = m_Handler;
    if (sample)
    {
        // The block runs later on the queue's thread, when the caller's sample may be gone.
        CMAccelerometerData copy = *sample;
        m_Queue->AddOperation([handler, copy] { handler(&copy); });
    }
    else
        m_Queue->AddOperation([handler] { handler(nullptr); });
}

void CMMotionManager::SetGyroData(const CMGyroData& data)
{
    // Frees the previous reading, which ends the pointers GyroData() gave out earlier.
    m_Gyro.reset(new CMGyroData(data));
}

void CMMotionManager::SetDeviceMotion(const CMDeviceMotion& motion)
{
    m_Motion.reset(new CMDeviceMotion(motion));
}
