/*
 * Answers script-side questions about the application: its version, bundle identifier, install
 * mode and whether the device looks jailbroken. The first two come from the bundle's information
 * dictionary, the install mode from the embedded provisioning profile, and the last from files
 * under a settable root folder. The profile is loaded on first need and kept in ProvisioningState.
 * Text answers are returned as malloc copies.
 */
#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/PropertyList.h"

namespace
{
// The copy includes the terminating zero and is independent of `text`; it is released with free.
// Null if the allocation fails.
char* MakeStringCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// An entry that is present but not a string counts as missing, so callers can use `text` without
// checking the kind.
const PlistValue* InfoString(const char* key)
{
    const PlistValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey(key);
    return value != nullptr && value->kind == PlistValue::kString ? value : nullptr;
}

// The file's bytes taken as ISO Latin-1, as UTF-8.
std::optional<std::string> ReadLatin1(const std::string& path)
{
    // Every byte value is a Latin-1 character, so the binary data around the property list cannot
    // make the conversion fail.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes)
    {
        if (c < 0x80)
            text += static_cast<char>(c);
        else
        {
            // Bytes from 0x80 up become two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The property list from "<plist" to "</plist>" inside the profile's signed wrapper.
std::optional<PlistValue> LoadProvision()
{
    const std::string path = NSBundle::MainBundle().PathForResource("embedded", "mobileprovision");
    if (path.empty())
        return std::nullopt;
    const std::optional<std::string> content = ReadLatin1(path);
    if (!content)
        return std::nullopt;
    const size_t open = content->find("<plist");
    if (open == std::string::npos)
        return std::nullopt;
    const size_t close = content->find("</plist>", open);
    if (close == std::string::npos)
        return std::nullopt;
    PlistValue root;
    std::string error;
    // The length includes the closing tag: with `open` at 100 and `close` at 500 it is 500 + 8 -
    // 100 = 408. A root that is no dictionary is refused, since callers look up keys in it.
    if (!ParsePropertyList(content->substr(open, close + std::strlen("</plist>") - open), root, error) ||
        root.kind != PlistValue::kDictionary)
        return std::nullopt;
    return root;
}

// Accepts a boolean or a non-zero integer; a missing value or any other kind is false.
bool BoolValue(const PlistValue* value)
{
    if (value == nullptr)
        return false;
    if (value->kind == PlistValue::kBoolean)
        return value->boolean;
    if (value->kind == PlistValue::kInteger)
        return value->integer != 0;
    return false;
}

// `tried` is kept apart from `profile` so that a failed load is remembered and the file is not
// read on each call.
struct Provisioning
{
    bool tried = false;
    std::optional<PlistValue> profile;
};

Provisioning& ProvisioningState()
{
    static Provisioning s_State;
    return s_State;
}

std::string& DeviceRoot()
{
    static std::string s_Root;
    return s_Root;
}
} // namespace

extern "C" char* QuarnEngine_Cloud_GetAppVersion()
{
    // The short version is read first but the bundle version wins.
    const PlistValue* shortVersion = InfoString("CFBundleShortVersionString");
    const PlistValue* version = InfoString("CFBundleVersion");
    if (version != nullptr)
        return MakeStringCopy(version->text);
    if (shortVersion != nullptr)
        return MakeStringCopy(shortVersion->text);
    return nullptr;
}

// A missing identifier gives an empty string, unlike the version, which gives null.
extern "C" char* QuarnEngine_Cloud_GetBundleIdentifier()
{
    const PlistValue* identifier = InfoString("CFBundleIdentifier");
    return MakeStringCopy(identifier != nullptr ? identifier->text : std::string());
}

// Null means no profile could be loaded. Otherwise the tests run in order: an empty profile is
// "store", one for all devices is "enterprise", one without a device list is "store", and one with
// a list is "dev_release" or "adhoc".
extern "C" char* QuarnEngine_Cloud_GetAppInstallMode()
{
    Provisioning& state = ProvisioningState();
    if (!state.profile)
    {
        if (state.tried)
            return nullptr;
        state.tried = true;
        state.profile = LoadProvision();
        if (!state.profile)
            return nullptr;
    }
    const PlistValue& profile = *state.profile;
    const char* mode;
    const PlistValue* devices = profile.Find("ProvisionedDevices");
    if (profile.dictionary.empty())
        mode = "store";
    else if (BoolValue(profile.Find("ProvisionsAllDevices")))
        mode = "enterprise";
    else if (devices == nullptr || devices->kind != PlistValue::kArray || devices->array.empty())
        mode = "store";
    else
    {
        const PlistValue* entitlements = profile.Find("Entitlements");
        // "get-task-allow" decides between the two; missing entitlements or a missing key count as
        // false and give "adhoc".
        mode = BoolValue(entitlements != nullptr ? entitlements->Find("get-task-allow") : nullptr) ? "dev_release" : "adhoc";
    }
    return MakeStringCopy(mode);
}

extern "C" int QuarnEngine_Cloud_IsJailbroken()
{
    const std::string& root = DeviceRoot();
    // Without a root folder the answer is 0 and no file is looked at. The paths below start with a
    // slash, so the root is given without a trailing one.
    if (root.empty())
        return 0;
    struct stat info;
    if (::stat((root + "/private/var/lib/apt/").c_str(), &info) == 0)
        return 1;
    // Tried only when the folder above is absent; being able to open the file for reading is
    // enough.
    if (std::FILE* bash = std::fopen((root + "/bin/bash").c_str(), "r"))
    {
        std::fclose(bash);
        return 1;
    }
    return 0;
}

void QuarnEngineCloud::SetSimulatedDeviceRoot(const std::string& folder)
{
    DeviceRoot() = folder;
}

void QuarnEngineCloud::ResetProvisioningForTests()
{
    // Clears both the profile and the `tried` mark, so the next GetAppInstallMode reads the file
    // again.
    ProvisioningState() = Provisioning();
}

void QuarnEngineCloud::RegisterNativeFunctions()
{
    oxbind_add_internal_call("QuarnEngine_Cloud_GetAppVersion", reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetAppVersion));
    oxbind_add_internal_call("QuarnEngine_Cloud_GetBundleIdentifier",
                             reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetBundleIdentifier));
    oxbind_add_internal_call("QuarnEngine_Cloud_GetAppInstallMode", reinterpret_cast<const void*>(&QuarnEngine_Cloud_GetAppInstallMode));
    oxbind_add_internal_call("QuarnEngine_Cloud_IsJailbroken", reinterpret_cast<const void*>(&QuarnEngine_Cloud_IsJailbroken));
}
