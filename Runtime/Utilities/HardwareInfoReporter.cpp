#include "Runtime/Utilities/HardwareInfoReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Persisted in the preference store: with another text here, installations that have already
// reported would no longer be recognised.
const char kHardwareReportDoneKey[] = "StatsDone";
// Bits 6, 7 and 11 are always set; the processor-feature bits stay clear on this platform.
const unsigned kAlwaysSetFlags = (1u << 6) | (1u << 7) | (1u << 11);
const unsigned kNativeDepthTextureFlag = 1u << 24;
const unsigned kNativeShadowMapFlag = 1u << 25;

// The version text without the driver text and the blank before it, when the driver text starts
// at position 2 or later.
std::string VersionWithoutDriver(const std::string& version, const std::string& driver)
{
    // Finds the first occurrence of the driver text; an empty one counts as not found, since find
    // would otherwise match it at 0.
    const size_t at = driver.empty() ? std::string::npos : version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string out = version;
    // Removes the driver text and the one character before it, keeping whatever follows. For
    // "OpenGL ES 2.0 ABC-1" and "ABC-1", at is 14, so 6 characters go from position 13 and "OpenGL
    // ES 2.0" remains.
    out.erase(at - 1, driver.size() + 1);
    return out;
}

// Appends name and value as they are, so callers escape texts first; numbers and the hexadecimal
// hash need no escaping. The leading "&" means the first field has to be written without this
// function.
void AddField(std::string& body, const char* name, const std::string& value)
{
    body += '&';
    body += name;
    body += '=';
    body += value;
}
} // namespace

HardwareInfoReporter& GetHardwareInfoReporter()
{
    // Built on the first call and shared by all callers. The class has no destructor that releases
    // the request, so Shutdown has to be called for that.
    static HardwareInfoReporter reporter;
    return reporter;
}

std::string EscapeFieldString(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes above 0x7F stay positive in the range tests and in the index into
    // kDigits. The UTF-8 pair C3 A9 becomes "%c3%a9".
    for (unsigned char c : text)
    {
        // A blank becomes "+", which is why a literal "+" is in the reserved set and goes out as
        // "%2b". The range test comes before strchr, which would also match a zero byte against
        // the terminator.
        if (c == ' ')
            out += '+';
        else if (c < 0x20 || c > 0x7E || strchr(kReserved, c) != nullptr)
        {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
        else
            out += char(c);
    }
    return out;
}

HardwareReportValues GatherHardwareReportValues()
{
    HardwareReportValues v;
    v.os = systeminfo::GetOperatingSystem();
    v.cpu = systeminfo::GetProcessorType();
    v.gfxName = gGraphicsCaps.rendererName;
    v.gfxVendor = gGraphicsCaps.vendorName;
    v.gfxVersion = gGraphicsCaps.driverVersion;
    v.gfxDriver = gGraphicsCaps.driverDetail;
    v.cpuCount = systeminfo::GetProcessorCount();
    v.ramMB = systeminfo::GetPhysicalMemoryMB();
    v.vramMB = int(gGraphicsCaps.videoMemoryMB);
    // Without a screen manager both sizes keep their default of 0 and the report says "0 x 0".
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        v.screenWidth = unsigned(screen->GetWidth());
        v.screenHeight = unsigned(screen->GetHeight());
    }
    v.platform = systeminfo::IPhonePlayer;
    // The fixed bits alone give 64 + 128 + 2048 = 2240; with both graphics bits the field reads
    // 50333888.
    v.flags = kAlwaysSetFlags;
    if (gGraphicsCaps.hasNativeDepthTexture)
        v.flags |= kNativeDepthTextureFlag;
    if (gGraphicsCaps.hasShadowCompare)
        v.flags |= kNativeShadowMapFlag;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        v.appId = settings->iPhoneBundleIdentifier.c_str();
    v.uuid = systeminfo::GetDeviceUniqueIdentifier();
    v.model = systeminfo::GetDeviceModel();
    v.engineVersion = kQuarnVersion;
    BuildSettings* build = GetBuildSettingsPtr();
    v.buildVersion = build != nullptr ? build->m_Version.c_str() : "0.0.0";
    return v;
}

std::string BuildHardwareReportBody(const HardwareReportValues& v, const std::string& salt)
{
    const std::string version = VersionWithoutDriver(v.gfxVersion, v.gfxDriver);
    // The hash covers the raw texts, before escaping, in exactly this order and without
    // separators. It uses the same shortened version that is sent as gfxversion; changing the
    // order or the stripping changes the hash for the same device.
    const std::string hashed = salt + v.uuid + v.os + v.cpu + v.gfxName + v.gfxVendor + version;
    uint8_t digest[16];
    ComputeMD5Hash(hashed.data(), hashed.size(), digest);

    char screen[32];
    // Two 10-digit numbers, the separator and the terminator take 24 bytes, so the buffer cannot
    // truncate. Escaping later turns "1024 x 768" into "1024+x+768".
    snprintf(screen, sizeof(screen), "%u x %u", v.screenWidth, v.screenHeight);
    std::string body = "os=" + EscapeFieldString(v.os);
    AddField(body, "cpu", EscapeFieldString(v.cpu));
    AddField(body, "gfxname", EscapeFieldString(v.gfxName));
    AddField(body, "gfxvendor", EscapeFieldString(v.gfxVendor));
    AddField(body, "gfxversion", EscapeFieldString(version));
    AddField(body, "gfxdriver", EscapeFieldString(v.gfxDriver));
    AddField(body, "cpucount", IntToString(v.cpuCount));
    AddField(body, "ram", IntToString(v.ramMB));
    AddField(body, "vram", IntToString(v.vramMB));
    AddField(body, "screen", EscapeFieldString(screen));
    AddField(body, "platform", IntToString(v.platform));
    AddField(body, "flags", IntToString(int(v.flags)));
    AddField(body, "hash", BytesToHexString(digest, sizeof(digest)));
    // Every text is escaped, also those the device and the content give.
    AddField(body, "appId", EscapeFieldString(v.appId));
    AddField(body, "uuid", EscapeFieldString(v.uuid));
    AddField(body, "model", EscapeFieldString(v.model));
    AddField(body, "quarn", EscapeFieldString(v.engineVersion));
    AddField(body, "build", EscapeFieldString(v.buildVersion));
    return body;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // A return here leaves the mark unset, so a later call can still report once the settings or
    // the address are in place.
    if (!IsHumanControllingUs() || settings == nullptr || !settings->enableHWStatistics || m_Address.empty() ||
        GetGlobalBoolPreference(kHardwareReportDoneKey, false))
        return;
    // Recorded before sending: the report is attempted once per installation, whatever its outcome.
    SetGlobalBoolPreference(kHardwareReportDoneKey, true);
    const std::string body = BuildHardwareReportBody(GatherHardwareReportValues(), m_Salt);
    WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    // Gives up a request still held from an earlier call before the pointer is overwritten; its
    // reference would otherwise be lost.
    Shutdown();
    m_Request = WWW::Create(m_Address.c_str(), body.data(), int(body.size()), headers, false, false, 0, 0);
}

// Clearing the pointer makes repeated calls harmless and lets ReportHardwareInfo use this before
// creating a request.
void HardwareInfoReporter::Shutdown()
{
    if (m_Request != nullptr)
        m_Request->Release();
    m_Request = nullptr;
}
