/*
 * Reads and writes test files directly with standard streams, turns arrays into text for
 * comparison, and implements the recording file system. Each of its overrides first calls Step,
 * which notes the name and may raise the injected error, and only then forwards to the inner file
 * system. The three write methods also raise the write counter between those two.
 */
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"

#include <fstream>
#include <iterator>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"

using namespace Oxbind;
using System::String;

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingFileSystem)
void AnalyticsTests::RecordingFileSystem::Bind(ClassBuilder<RecordingFileSystem>& c)
{
    c.Implements<QuarnEngine::Cloud::Analytics::IFileSystem>();
    c.Method("DirectoryDelete", &RecordingFileSystem::DirectoryDelete);
    c.Method("DirectoryExists", &RecordingFileSystem::DirectoryExists);
    c.Method("CreateDirectory", &RecordingFileSystem::CreateDirectory);
    c.Method("GetDirectories", &RecordingFileSystem::GetDirectories);
    c.Method("GetFiles", &RecordingFileSystem::GetFiles);
    c.Method("FileExists", &RecordingFileSystem::FileExists);
    c.Method("FileDelete", &RecordingFileSystem::FileDelete);
    c.Method("ReadAllBytes", &RecordingFileSystem::ReadAllBytes);
    c.Method("ReadAllLines", &RecordingFileSystem::ReadAllLines);
    c.Method("ReadAllText", &RecordingFileSystem::ReadAllText);
    c.Method("WriteAllBytes", &RecordingFileSystem::WriteAllBytes);
    c.Method("WriteAllLines", &RecordingFileSystem::WriteAllLines);
    c.Method("WriteAllText", &RecordingFileSystem::WriteAllText);
    c.Method("PathCombine", &RecordingFileSystem::PathCombine);
}

namespace AnalyticsTests
{
// A fatal GoogleTest assertion cannot be used in a constructor, so an empty path is reported with
// ADD_FAILURE, which marks the test as failed but lets it run on.
StoreFolder::StoreFolder()
{
    if (Path().empty())
        ADD_FAILURE() << "mkdtemp failed";
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to a test.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Joined(const Ref<Array<String>>& list)
{
    if (list == nullptr)
        return "<null>";
    std::string text = "[";
    for (int32_t i = 0; i < list->get_Length(); ++i)
        text += (i ? "|" : "") + Utf8((*list)[i]);
    return text + "]";
}

std::string BytesText(const Ref<Array<uint8_t>>& bytes)
{
    return bytes == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->get_Length()));
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so a store opened next reads the
    // new bytes. Opening it cuts an existing file to nothing first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// With failAt 3, calls 1 and 2 pass, the third is noted and then raises, and the fourth passes
// again, since only an equal count fails. The count starts at 0 and is raised before the
// comparison, so a failAt of 0 matches nothing.
void RecordingFileSystem::Step(const char* name)
{
    calls->Add(String::New(name));
    if (++callCount == failAt)
        ThrowNew<System::IO::IOException>("injected");
}

void RecordingFileSystem::DirectoryDelete(Ref<String> path, bool recursive)
{
    Step("DirectoryDelete");
    m_Inner->DirectoryDelete(path, recursive);
}

bool RecordingFileSystem::DirectoryExists(Ref<String> path)
{
    Step("DirectoryExists");
    return m_Inner->DirectoryExists(path);
}

void RecordingFileSystem::CreateDirectory(Ref<String> path)
{
    Step("CreateDirectory");
    m_Inner->CreateDirectory(path);
}

Ref<Array<String>> RecordingFileSystem::GetDirectories(Ref<String> path)
{
    Step("GetDirectories");
    return m_Inner->GetDirectories(path);
}

Ref<Array<String>> RecordingFileSystem::GetFiles(Ref<String> path)
{
    Step("GetFiles");
    return m_Inner->GetFiles(path);
}

bool RecordingFileSystem::FileExists(Ref<String> path)
{
    Step("FileExists");
    return m_Inner->FileExists(path);
}

void RecordingFileSystem::FileDelete(Ref<String> path)
{
    Step("FileDelete");
    m_Inner->FileDelete(path);
}

Ref<Array<uint8_t>> RecordingFileSystem::ReadAllBytes(Ref<String> path)
{
    Step("ReadAllBytes");
    return m_Inner->ReadAllBytes(path);
}

Ref<Array<String>> RecordingFileSystem::ReadAllLines(Ref<String> path)
{
    Step("ReadAllLines");
    return m_Inner->ReadAllLines(path);
}

Ref<String> RecordingFileSystem::ReadAllText(Ref<String> path)
{
    Step("ReadAllText");
    return m_Inner->ReadAllText(path);
}

void RecordingFileSystem::WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes)
{
    Step("WriteAllBytes");
    // Counted after Step, so an injected failure is no write, but before the inner call, so a
    // write that fails there is still counted.
    ++writes;
    m_Inner->WriteAllBytes(path, bytes);
}

void RecordingFileSystem::WriteAllLines(Ref<String> path, Ref<Array<String>> lines)
{
    Step("WriteAllLines");
    ++writes;
    m_Inner->WriteAllLines(path, lines);
}

void RecordingFileSystem::WriteAllText(Ref<String> path, Ref<String> text)
{
    Step("WriteAllText");
    ++writes;
    m_Inner->WriteAllText(path, text);
}

// Joining a path is a numbered call too, so a failAt value has to take it into account.
Ref<String> RecordingFileSystem::PathCombine(Ref<Array<String>> paths)
{
    Step("PathCombine");
    return m_Inner->PathCombine(paths);
}
} // namespace AnalyticsTests
