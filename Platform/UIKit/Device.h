#pragma once
// The device: its profile (model, idiom, system, main screen, identifiers) and the device object
// the shell asks. The profile is the stand-in's whole notion of hardware; tests replace it.
// Identifiers are fixed values of the profile, never read from the host.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

struct DeviceProfile
{
    std::string model = "iPhone5,1"; // what "hw.machine" answers
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
    bool reportsIdiom = true; // old systems could not say
    std::string systemName = "iPhone OS";
    std::string systemVersion = "8.2";
    bool offersSystemInfo = true;
    // Main screen, in points, and its scale.
    float screenWidth = 320, screenHeight = 568;
    float screenScale = 2;
    bool offersNativeScale = true;
    float nativeScale = 2;
    bool offersVendorIdentifier = true;
    std::string vendorIdentifier = "5A1C0DE5-0000-4000-8000-000000000001";
    bool hasNetworkInterface = true; // "en0"
    std::array<uint8_t, 6> hardwareAddress = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
};

const DeviceProfile& GetDeviceProfile();
// Replaces the profile and rebuilds the main screen from it (external screens stay attached).
void SetDeviceProfile(const DeviceProfile& profile);

class UIDevice
{
public:
    static UIDevice& CurrentDevice();

    const std::string& Model() const;
    UIUserInterfaceIdiom UserInterfaceIdiom() const;
    bool RespondsToUserInterfaceIdiom() const;
    // Null when the profile says the system does not offer the value.
    const char* SystemName() const;
    const char* SystemVersion() const;
    const char* IdentifierForVendor() const;
    // The link-level address of a network interface; false when there is none.
    bool HardwareAddress(const char* interfaceName, std::array<uint8_t, 6>& address) const;

    bool GeneratesDeviceOrientationNotifications() const { return m_Orientation; }
    void BeginGeneratingDeviceOrientationNotifications() { m_Orientation = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_Orientation = false; }

private:
    bool m_Orientation = false;
};

// Numeric comparison of dotted versions ("8.1.3" < "8.2" < "10.0"); <0, 0, >0.
int CompareSystemVersions(const std::string& a, const std::string& b);
