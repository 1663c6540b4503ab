/*
 * Compares the device's system version with fixed thresholds and stores the results in global
 * flags, which stay false until QuarnInitSystemVersionFlags has run.
 */
#include "Classes/SystemVersion.h"

#include "Platform/UIKit/Device.h"

bool _ios42orNewer = false, _ios43orNewer = false, _ios50orNewer = false, _ios60orNewer = false, _ios70orNewer = false,
     _ios80orNewer = false, _ios81orNewer = false, _ios82orNewer = false;

void QuarnInitSystemVersionFlags()
{
    // The minimum platform version is 6.0: the older flags always hold.
    _ios42orNewer = _ios43orNewer = _ios50orNewer = true;
    const char* version = UIDevice::CurrentDevice().SystemVersion();
    // A std::string must not be built from a null pointer, so a null version is replaced first.
    const std::string v = version ? version : "";
    _ios60orNewer = CompareSystemVersions(v, "6.0") >= 0;
    _ios70orNewer = CompareSystemVersions(v, "7.0") >= 0;
    _ios80orNewer = CompareSystemVersions(v, "8.0") >= 0;
    _ios81orNewer = CompareSystemVersions(v, "8.1") >= 0;
    _ios82orNewer = CompareSystemVersions(v, "8.2") >= 0;
}
