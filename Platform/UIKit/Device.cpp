/*
 * Answers questions about the device from one process-wide profile, and compares dotted version
 * strings. The device object holds no hardware data: its getters read the current profile at each
 * call, so a replaced profile shows at once.
 */
#include "Platform/UIKit/Device.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include "Platform/UIKit/Screen.h"

namespace
{
DeviceProfile& Profile()
{
    static DeviceProfile profile;
    return profile;
}
} // namespace

const DeviceProfile& GetDeviceProfile()
{
    return Profile();
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    // Stored first, because the screen is rebuilt from the profile now in place.
    Profile() = profile;
    ResetMainScreenFromProfile();
}

UIDevice& UIDevice::CurrentDevice()
{
    static UIDevice device;
    return device;
}

const std::string& UIDevice::Model() const
{
    return Profile().model;
}

UIUserInterfaceIdiom UIDevice::UserInterfaceIdiom() const
{
    return Profile().idiom;
}

bool UIDevice::RespondsToUserInterfaceIdiom() const
{
    return Profile().reportsIdiom;
}

const char* UIDevice::SystemName() const
{
    // The pointer belongs to the profile's string, so don't keep it across SetDeviceProfile.
    return Profile().offersSystemInfo ? Profile().systemName.c_str() : nullptr;
}

const char* UIDevice::SystemVersion() const
{
    return Profile().offersSystemInfo ? Profile().systemVersion.c_str() : nullptr;
}

const char* UIDevice::IdentifierForVendor() const
{
    return Profile().offersVendorIdentifier ? Profile().vendorIdentifier.c_str() : nullptr;
}

bool UIDevice::HardwareAddress(const char* interfaceName, std::array<uint8_t, 6>& address) const
{
    // Only "en0" is known; on false, `address` is left untouched.
    if (!Profile().hasNetworkInterface || strcmp(interfaceName, "en0") != 0)
        return false;
    address = Profile().hardwareAddress;
    return true;
}

int CompareSystemVersions(const std::string& a, const std::string& b)
{
    // Component by component; a missing component counts as 0, a non-digit ends a component.
    size_t i = 0, j = 0;
    // Runs until both strings are used up, so "8.2" and "8.2.0" are equal, while "10.0" beats
    // "8.2" because 10 > 8.
    while (i < a.size() || j < b.size())
    {
        unsigned long na = 0, nb = 0;
        for (; i < a.size() && isdigit(static_cast<unsigned char>(a[i])); ++i)
            na = std::min(na * 10 + unsigned(a[i] - '0'), 1000000000ul);
        for (; j < b.size() && isdigit(static_cast<unsigned char>(b[j])); ++j)
            nb = std::min(nb * 10 + unsigned(b[j] - '0'), 1000000000ul);
        if (na != nb)
            return na < nb ? -1 : 1;
        // Steps over the one character that ended the component, which also guarantees progress.
        if (i < a.size())
            ++i;
        if (j < b.size())
            ++j;
    }
    return 0;
}
