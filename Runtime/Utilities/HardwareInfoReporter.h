#pragma once
// The once-per-installation form post that describes the device's hardware and software. The
// service's address and the hash salt are settings, empty by default: without an address nothing
// is sent and nothing is recorded.
#include <string>

class WWW;

// The values of the report, in the order they are sent.
struct HardwareReportValues
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    unsigned screenWidth = 0, screenHeight = 0;
    int platform = 0;
    unsigned flags = 0;
    std::string appId, uuid, model, engineVersion, buildVersion;
};

class HardwareInfoReporter
{
public:
    HardwareInfoReporter() = default;
    HardwareInfoReporter(const HardwareInfoReporter&) = delete;
    HardwareInfoReporter& operator=(const HardwareInfoReporter&) = delete;

    // Sends the report when a person runs the player, the player setting allows it, an address is
    // set and the report has not been made on this installation ("StatsDone").
    void ReportHardwareInfo();
    // Releases the pending request (the player's clean-up; nothing is released at exit).
    void Shutdown();

    void SetReportAddress(const std::string& url) { m_Address = url; }
    const std::string& GetReportAddress() const { return m_Address; }
    void SetHashSalt(const std::string& salt) { m_Salt = salt; }
    const std::string& GetHashSalt() const { return m_Salt; }
    WWW* GetPendingRequest() const { return m_Request; }

private:
    WWW* m_Request = nullptr;
    std::string m_Address;
    std::string m_Salt;
};

HardwareInfoReporter& GetHardwareInfoReporter();

// Percent-escapes a field value ("+" for a blank, lowercase hexadecimal digits).
std::string EscapeFieldString(const std::string& text);
// The values as this device and the loaded settings give them.
HardwareReportValues GatherHardwareReportValues();
// The form body with the hash over the salt and the identifying values.
std::string BuildHardwareReportBody(const HardwareReportValues& values, const std::string& salt);
