// QuarnEngine.Cloud.Analytics.IFileSystem and FileSystem: the fourteen file and folder operations the
// analytics client uses, and their implementation over the device's files. The device's failures reach
// the caller. Writes replace a file atomically (a temporary file beside it that no other writer holds,
// then a rename), so a write cut short leaves the old content and at most a leftover that
// IsInterruptedWrite recognises.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Array;
using Oxbind::Ref;

class IFileSystem : public Oxbind::Interface
{
    OXBIND_INTERFACE(IFileSystem)
public:
    virtual void DirectoryDelete(Ref<System::String> path, bool recursive) = 0;
    virtual bool DirectoryExists(Ref<System::String> path) = 0;
    virtual void CreateDirectory(Ref<System::String> path) = 0;
    virtual Ref<Array<System::String>> GetDirectories(Ref<System::String> path) = 0;
    virtual Ref<Array<System::String>> GetFiles(Ref<System::String> path) = 0;
    virtual bool FileExists(Ref<System::String> path) = 0;
    virtual void FileDelete(Ref<System::String> path) = 0;
    virtual Ref<Array<uint8_t>> ReadAllBytes(Ref<System::String> path) = 0;
    virtual Ref<Array<System::String>> ReadAllLines(Ref<System::String> path) = 0;
    virtual Ref<System::String> ReadAllText(Ref<System::String> path) = 0;
    virtual void WriteAllBytes(Ref<System::String> path, Ref<Array<uint8_t>> bytes) = 0;
    virtual void WriteAllLines(Ref<System::String> path, Ref<Array<System::String>> lines) = 0;
    virtual void WriteAllText(Ref<System::String> path, Ref<System::String> text) = 0;
    virtual Ref<System::String> PathCombine(Ref<Array<System::String>> paths) = 0;
};

class FileSystem : public System::Object, public IFileSystem
{
    OXBIND_CLASS(FileSystem, System::Object)
public:
    FileSystem() = default;

    void DirectoryDelete(Ref<System::String> path, bool recursive) override;
    bool DirectoryExists(Ref<System::String> path) override;
    void CreateDirectory(Ref<System::String> path) override;
    Ref<Array<System::String>> GetDirectories(Ref<System::String> path) override;
    Ref<Array<System::String>> GetFiles(Ref<System::String> path) override;
    bool FileExists(Ref<System::String> path) override;
    void FileDelete(Ref<System::String> path) override;
    Ref<Array<uint8_t>> ReadAllBytes(Ref<System::String> path) override;
    Ref<Array<System::String>> ReadAllLines(Ref<System::String> path) override;
    Ref<System::String> ReadAllText(Ref<System::String> path) override;
    void WriteAllBytes(Ref<System::String> path, Ref<Array<uint8_t>> bytes) override;
    void WriteAllLines(Ref<System::String> path, Ref<Array<System::String>> lines) override;
    void WriteAllText(Ref<System::String> path, Ref<System::String> text) override;
    Ref<System::String> PathCombine(Ref<Array<System::String>> paths) override;

    // The name of the temporary file a write of `path` goes through before its rename, for a random
    // part: ".~<name>.<random>.tmp" beside it.
    static Ref<System::String> InterruptedWritePath(Ref<System::String> path, Ref<System::String> random);
    // Whether a file name is such a temporary file (left behind by a write that was cut short), or one
    // of the form ".~<name>.tmp" that earlier runs wrote through.
    static bool IsInterruptedWrite(Ref<System::String> fileName);
};

// Combines the parts left to right with the two-part join; no parts give "".
Ref<System::String> CombinePaths(Ref<Array<System::String>> paths);
} // namespace QuarnEngine::Cloud::Analytics

namespace QuarnEngine::Cloud::Analytics::Util
{
// Static file helpers of another platform; empty in this build and called by nobody.
class WindowsFile final : public System::Object
{
    OXBIND_CLASS(WindowsFile, System::Object)
public:
    static bool Exists(Ref<System::String>) { return false; }
    static void Delete(Ref<System::String>) {}
    static void WriteAllText(Ref<System::String>, Ref<System::String>) {}
    static Ref<System::String> ReadAllText(Ref<System::String>) { return nullptr; }
    static void WriteAllBytes(Ref<System::String>, Ref<Array<uint8_t>>) {}
    static Ref<Array<uint8_t>> ReadAllBytes(Ref<System::String>) { return nullptr; }
    static void WriteAllLines(Ref<System::String>, Ref<System::Object>) {}
    static Ref<System::Object> ReadAllLines(Ref<System::String>) { return nullptr; }
};

class WindowsDirectory final : public System::Object
{
    OXBIND_CLASS(WindowsDirectory, System::Object)
public:
    static bool Exists(Ref<System::String>) { return false; }
    static void Create(Ref<System::String>) {}
    static void Delete(Ref<System::String>) {}
    static Ref<Array<System::String>> GetFiles(Ref<System::String>) { return nullptr; }
    static Ref<Array<System::String>> GetDirectories(Ref<System::String>) { return nullptr; }
};
} // namespace QuarnEngine::Cloud::Analytics::Util
