#pragma once
// Motion sensors, game controllers and the location receiver: values turned from the device's
// frame into the displayed content's, handed to the engine's input entry points.

#include "Platform/CoreLocation/CoreLocation.h"

extern bool gCompensateSensors;
extern bool gEnableGyroscope;

extern "C" {
void QuarnCoreMotionStart();
void QuarnUpdateGyroData();
void QuarnInitJoysticks();
void QuarnUpdateJoystickData();
}
void SensorsCleanup();

class CMMotionManager;
CMMotionManager* SensorsMotionManager(); // the shell's manager, or null
class NSOperationQueue;
NSOperationQueue* SensorsAccelerometerQueue(); // the queue samples are handled on, or null

class LocationServiceDelegate : public CLLocationManagerDelegate
{
public:
    void DidUpdateToLocation(const CLLocation* location, const CLLocation* previous) override;
    void DidUpdateHeading(const CLHeading* heading) override;
    bool ShouldDisplayHeadingCalibration() override { return false; }
    void DidFailWithError(const char* description) override;

    static int LocationStatus();
    static int HeadingStatus();
};
