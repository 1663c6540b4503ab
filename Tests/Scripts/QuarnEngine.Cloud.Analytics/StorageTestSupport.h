// Storage fixtures: a fresh temporary folder per test, the bytes of a file on the device, and an
// IFileSystem over another that records its calls, counts writes and can fail its n-th call.
#pragma once

#include <string>
#include <vector>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

namespace AnalyticsTests
{
// The shared test folder, failing the test when it cannot be made, its path also as a script string.
class StoreFolder : public ::TempFolder
{
public:
    StoreFolder();
    Oxbind::Ref<System::String> Text() const { return System::String::New(Path()); }
};

std::string FileBytes(const std::string& path);
// "[a|b]" for a string array, "<null>" for null; the bytes as text, "<null>" for null.
std::string Joined(const Oxbind::Ref<Oxbind::Array<System::String>>& list);
std::string BytesText(const Oxbind::Ref<Oxbind::Array<uint8_t>>& bytes);
void WriteFileBytes(const std::string& path, const std::string& bytes);

class RecordingFileSystem final : public System::Object, public QuarnEngine::Cloud::Analytics::IFileSystem
{
    OXBIND_CLASS(RecordingFileSystem, System::Object)
public:
    explicit RecordingFileSystem(Oxbind::Ref<QuarnEngine::Cloud::Analytics::IFileSystem> inner) : m_Inner(inner) {}

    // 1-based; 0 fails nothing. The failing call raises IOException("injected") and does nothing.
    int failAt = 0;
    int writes = 0;
    int callCount = 0;
    // The name of each call, in order.
    Oxbind::Ref<Oxbind::List<System::String>> calls = Oxbind::New<Oxbind::List<System::String>>();

    void DirectoryDelete(Oxbind::Ref<System::String> path, bool recursive) override;
    bool DirectoryExists(Oxbind::Ref<System::String> path) override;
    void CreateDirectory(Oxbind::Ref<System::String> path) override;
    Oxbind::Ref<Oxbind::Array<System::String>> GetDirectories(Oxbind::Ref<System::String> path) override;
    Oxbind::Ref<Oxbind::Array<System::String>> GetFiles(Oxbind::Ref<System::String> path) override;
    bool FileExists(Oxbind::Ref<System::String> path) override;
    void FileDelete(Oxbind::Ref<System::String> path) override;
    Oxbind::Ref<Oxbind::Array<uint8_t>> ReadAllBytes(Oxbind::Ref<System::String> path) override;
    Oxbind::Ref<Oxbind::Array<System::String>> ReadAllLines(Oxbind::Ref<System::String> path) override;
    Oxbind::Ref<System::String> ReadAllText(Oxbind::Ref<System::String> path) override;
    void WriteAllBytes(Oxbind::Ref<System::String> path, Oxbind::Ref<Oxbind::Array<uint8_t>> bytes) override;
    void WriteAllLines(Oxbind::Ref<System::String> path, Oxbind::Ref<Oxbind::Array<System::String>> lines) override;
    void WriteAllText(Oxbind::Ref<System::String> path, Oxbind::Ref<System::String> text) override;
    Oxbind::Ref<System::String> PathCombine(Oxbind::Ref<Oxbind::Array<System::String>> paths) override;

private:
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IFileSystem> m_Inner;
    void Step(const char* name);
};
} // namespace AnalyticsTests
