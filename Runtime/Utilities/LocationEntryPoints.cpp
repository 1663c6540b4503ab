// The shell's location and heading entry points: a source of their own, so a program links them
// only when nothing else (a test's recorder) already answers them.
#include "Runtime/Utilities/PlatformInfo.h"

extern "C" void QuarnSetLastLocation(double timestamp, float latitude, float longitude, float altitude,
                                     float horizontalAccuracy, float verticalAccuracy)
{
    gLastLocation.timestamp = timestamp;
    gLastLocation.latitude = latitude;
    gLastLocation.longitude = longitude;
    gLastLocation.altitude = altitude;
    gLastLocation.horizontalAccuracy = horizontalAccuracy;
    gLastLocation.verticalAccuracy = verticalAccuracy;
}

extern "C" void QuarnSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                                    double timestamp)
{
    gLastHeading.magneticHeading = magneticHeading;
    gLastHeading.trueHeading = trueHeading;
    gLastHeading.rawX = rawX;
    gLastHeading.rawY = rawY;
    gLastHeading.rawZ = rawZ;
    gLastHeading.timestamp = timestamp;
}
