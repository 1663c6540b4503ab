#pragma once
// The device's answers to the engine: identifier, system name and version, model, generation,
// screen DPI and the rendering resolution the content asked for. Each answer is computed on
// first use and kept (an unknown generation and its DPI are computed again on every call).

enum iPhoneGeneration
{
    Unknown = 0,
    iPhone = 1,
    iPhone3G = 2,
    iPhone3GS = 3,
    iPodTouch1Gen = 4,
    iPodTouch2Gen = 5,
    iPodTouch3Gen = 6,
    iPad1Gen = 7,
    iPhone4 = 8,
    iPodTouch4Gen = 9,
    iPad2Gen = 10,
    iPhone4S = 11,
    iPad3Gen = 12,
    iPhone5 = 13,
    iPodTouch5Gen = 14,
    iPadMini1Gen = 15,
    iPad4Gen = 16,
    iPhone5C = 17,
    iPhone5S = 18,
    iPad5Gen = 19,
    iPadMini2Gen = 20,
    iPhone6 = 21,
    iPhone6Plus = 22,
    iPadMini3Gen = 23,
    iPadAir2 = 24,
    iPhoneUnknown = 10001,
    iPadUnknown = 10002,
    iPodTouchUnknown = 10003,
};

extern "C" {
const char* QuarnDeviceUniqueIdentifier();
const char* QuarnSystemName();
const char* QuarnSystemVersion();
const char* QuarnDeviceModel();
int QuarnDeviceGeneration();
float QuarnDeviceDPI();
}
void QueryTargetResolution(int* width, int* height);

// The generation a model string names (the rule table alone, no cache).
int DeviceGenerationForModel(const char* model);
// Forgets every cached answer (a process that changes its device profile: tests).
void ResetDeviceSettingsCache();
