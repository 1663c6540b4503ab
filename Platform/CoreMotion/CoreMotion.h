#pragma once
// Simulated motion sensors. What the hardware would measure comes from the host (a test, or a
// desktop input mapping): accelerometer samples are fed with FeedAccelerometerSample and reach
// the handler on the queue given at start; gyroscope and device-motion readings are set and
// then polled. Which sensors exist is a profile of the simulated device.
//
// Implements: availability, start/stop of each sensor, update intervals, latest readings.
// Does not implement: magnetometer, reference frames, real sampling at the update interval.

#include <functional>
#include <memory>
#include <mutex>

class NSOperationQueue;

struct CMAcceleration { double x = 0, y = 0, z = 0; };
struct CMRotationRate { double x = 0, y = 0, z = 0; };
struct CMQuaternion { double x = 0, y = 0, z = 0, w = 1; };

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0;
};
struct CMGyroData
{
    CMRotationRate rotationRate;
};
struct CMDeviceMotion
{
    bool hasAttitude = true;
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration userAcceleration, gravity;
};

struct CMSensorProfile
{
    bool accelerometer = true, gyro = true, deviceMotion = true;
};
void SetMotionSensorProfile(const CMSensorProfile& profile);

// A missing sample (null) stands for the platform's handler call without data.
typedef std::function<void(const CMAccelerometerData* data)> CMAccelerometerHandler;

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;

    void StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, CMAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    void StartGyroUpdates() { m_GyroActive = true; }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StartDeviceMotionUpdates() { m_MotionActive = true; }
    void StopDeviceMotionUpdates() { m_MotionActive = false; }
    bool IsAccelerometerActive() const;
    bool IsGyroActive() const { return m_GyroActive; }
    bool IsDeviceMotionActive() const { return m_MotionActive; }

    double accelerometerUpdateInterval = 0.01, gyroUpdateInterval = 0.01, deviceMotionUpdateInterval = 0.01;

    // Latest readings; null before the first one or while the sensor is stopped.
    const CMGyroData* GyroData() const;
    const CMDeviceMotion* DeviceMotion() const;

    // The simulated hardware (any thread).
    void FeedAccelerometerSample(const CMAccelerometerData* sample);
    void SetGyroData(const CMGyroData& data);
    void SetDeviceMotion(const CMDeviceMotion& motion);

    static CMMotionManager* Current(); // the last manager made, or null (for the host's feed)

private:
    mutable std::mutex m_Lock;
    NSOperationQueue* m_Queue = nullptr;
    CMAccelerometerHandler m_Handler;
    bool m_GyroActive = false, m_MotionActive = false;
    std::unique_ptr<CMGyroData> m_Gyro;
    std::unique_ptr<CMDeviceMotion> m_Motion;
};
