#pragma once
// The platform's location fixes and compass headings as the location manager's delegate
// receives them. Nothing here produces them: whoever owns a location manager (a test) calls the
// delegate.

struct CLLocation
{
    double timestamp = 0; // seconds since 1970
    double latitude = 0, longitude = 0;
    double altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct CLHeading
{
    double timestamp = 0;
    double magneticHeading = 0, trueHeading = 0; // degrees
    double x = 0, y = 0, z = 0; // raw geomagnetic vector
};

class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void DidUpdateToLocation(const CLLocation* location, const CLLocation* previous) = 0;
    virtual void DidUpdateHeading(const CLHeading* heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration() = 0;
    virtual void DidFailWithError(const char* description) = 0;
};
