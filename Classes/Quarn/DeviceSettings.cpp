#include "Classes/Quarn/DeviceSettings.h"

#include <nettle/md5.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/SystemVersion.h"
#include "Platform/UIKit/Device.h"

namespace
{
// Process-wide caches; a null string means not yet known.
const char* s_Identifier = nullptr;
const char* s_VendorID = nullptr;
const char* s_SystemName = nullptr;
const char* s_SystemVersion = nullptr;
const char* s_Model = nullptr;
int s_Generation = 0;
float s_DPI = -1;

// The texts behind the caches, kept for the process.
std::string s_IdentifierText, s_VendorText, s_SystemNameText, s_SystemVersionText, s_ModelText;

const char* Keep(std::string& slot, const char* text)
{
    if (!text)
        return nullptr;
    slot = text;
    return slot.c_str();
}

void QueryVendorID()
{
    if (!s_VendorID)
        s_VendorID = Keep(s_VendorText, UIDevice::CurrentDevice().IdentifierForVendor());
}

// The number after the comma of a model string, read from the character after the prefix.
int NumberAfter(const char* model, size_t prefixLength)
{
    return atoi(model + prefixLength);
}

bool Starts(const char* model, const char* prefix)
{
    return strncmp(model, prefix, strlen(prefix)) == 0;
}
} // namespace

extern "C" const char* QuarnDeviceUniqueIdentifier()
{
    if (s_Identifier)
        return s_Identifier;
    if (_ios70orNewer)
    {
        QueryVendorID();
        s_Identifier = s_VendorID;
        return s_Identifier;
    }
    std::array<uint8_t, 6> address;
    if (UIDevice::CurrentDevice().HardwareAddress("en0", address))
    {
        char text[18];
        snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3], address[4], address[5]);
        md5_ctx md5;
        md5_init(&md5);
        md5_update(&md5, 17, reinterpret_cast<const uint8_t*>(text));
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&md5, sizeof(digest), digest);
        char hex[MD5_DIGEST_SIZE * 2 + 1];
        for (int i = 0; i < MD5_DIGEST_SIZE; ++i)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        s_Identifier = Keep(s_IdentifierText, hex);
    }
    if (!s_Identifier)
    {
        QueryVendorID();
        s_Identifier = s_VendorID;
    }
    return s_Identifier;
}

extern "C" const char* QuarnSystemName()
{
    if (!s_SystemName)
        s_SystemName = Keep(s_SystemNameText, UIDevice::CurrentDevice().SystemName());
    return s_SystemName;
}

extern "C" const char* QuarnSystemVersion()
{
    if (!s_SystemVersion)
        s_SystemVersion = Keep(s_SystemVersionText, UIDevice::CurrentDevice().SystemVersion());
    return s_SystemVersion;
}

extern "C" const char* QuarnDeviceModel()
{
    if (!s_Model)
        s_Model = Keep(s_ModelText, UIDevice::CurrentDevice().Model().c_str());
    return s_Model;
}

int DeviceGenerationForModel(const char* m)
{
    if (strcmp(m, "iPhone2,1") == 0) return iPhone3GS;
    if (Starts(m, "iPhone3,")) return iPhone4;
    if (Starts(m, "iPhone4,")) return iPhone4S;
    if (Starts(m, "iPhone5,")) return NumberAfter(m, 8) < 3 ? iPhone5 : iPhone5C;
    if (Starts(m, "iPhone6,")) return iPhone5S;
    if (Starts(m, "iPhone7,2")) return iPhone6;
    if (Starts(m, "iPhone7,1")) return iPhone6Plus;
    if (strcmp(m, "iPod1,1") == 0) return iPodTouch1Gen;
    if (strcmp(m, "iPod2,1") == 0) return iPodTouch2Gen;
    if (strcmp(m, "iPod3,1") == 0) return iPodTouch3Gen;
    if (strcmp(m, "iPod4,1") == 0) return iPodTouch4Gen;
    if (Starts(m, "iPod5,")) return iPodTouch5Gen;
    if (strcmp(m, "iPad1,1") == 0) return iPad1Gen;
    if (Starts(m, "iPad2,")) return NumberAfter(m, 6) < 5 ? iPad2Gen : iPadMini1Gen;
    if (Starts(m, "iPad3,")) return NumberAfter(m, 6) < 4 ? iPad3Gen : iPad4Gen;
    if (Starts(m, "iPad4,"))
    {
        const int n = NumberAfter(m, 6);
        return n < 4 ? iPad5Gen : n <= 6 ? iPadMini2Gen : iPadMini3Gen;
    }
    if (Starts(m, "iPad5,") && NumberAfter(m, 6) >= 3) return iPadAir2;
    if (Starts(m, "iPhone")) return iPhoneUnknown;
    if (Starts(m, "iPad")) return iPadUnknown;
    if (Starts(m, "iPod")) return iPodTouchUnknown;
    return Unknown;
}

extern "C" int QuarnDeviceGeneration()
{
    if (s_Generation == 0)
        s_Generation = DeviceGenerationForModel(QuarnDeviceModel());
    return s_Generation;
}

extern "C" float QuarnDeviceDPI()
{
    if (s_DPI >= 0)
        return s_DPI;
    switch (QuarnDeviceGeneration())
    {
        case 1: case 2: case 3: case 4: case 5: case 6: case 15:
            s_DPI = 163; break;
        case 7: case 10:
            s_DPI = 132; break;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
            s_DPI = 326; break;
        case 12: case 16: case 19: case 24: case 10002:
            s_DPI = 264; break;
        case 22:
            s_DPI = 401; break;
        default:
            break;
    }
    return s_DPI;
}

void QueryTargetResolution(int* width, int* height)
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    const float w = main ? main->ScreenSize().width : 0;
    const float h = main ? main->ScreenSize().height : 0;
    float scale = 1;
    switch (QuarnGetTargetResolution())
    {
        case 3: scale = QuarnDeviceGeneration() == iPhone4 ? 0.6f : QuarnDeviceGeneration() == iPad1Gen ? 0.5f : 0.75f; break;
        case 4: scale = QuarnDeviceGeneration() == iPhone4 ? 0.8f : QuarnDeviceGeneration() == iPad1Gen ? 0.75f : 1.0f; break;
        case 5: *width = 320; *height = 480; return;
        case 6: *width = 640; *height = 960; return;
        case 7: *width = 768; *height = 1024; return;
        default: break;
    }
    *width = int(w * scale);
    *height = int(h * scale);
}

void ResetDeviceSettingsCache()
{
    s_Identifier = s_VendorID = s_SystemName = s_SystemVersion = s_Model = nullptr;
    s_Generation = 0;
    s_DPI = -1;
}
