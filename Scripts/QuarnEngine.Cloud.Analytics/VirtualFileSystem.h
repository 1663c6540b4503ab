// QuarnEngine.Cloud.Analytics.VirtualFileSystem: IFileSystem over one in-memory tree per process, shared
// by every instance. It imitates the device's failures for empty paths, missing folders and files that
// would replace folders, and differs from it where noted (a missing file reads as null, null contents
// write nothing, lines get no terminator after the last one, listings follow insertion order).
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"

namespace QuarnEngine::Cloud::Analytics
{
class VirtualFilePath : public System::Object
{
    OXBIND_CLASS(VirtualFilePath, System::Object)
public:
    Ref<System::String> get_name() { return m_Name; }
    void set_name(Ref<System::String> value) { m_Name = value; }
    virtual bool IsDirectory() { return false; }
    virtual bool IsFile() { return false; }

protected:
    explicit VirtualFilePath(Ref<System::String> name) : m_Name(name) {}

private:
    Ref<System::String> m_Name;
};

class VirtualFile final : public VirtualFilePath
{
    OXBIND_CLASS(VirtualFile, VirtualFilePath)
public:
    VirtualFile(Ref<System::String> name, Ref<System::String> contents) : VirtualFilePath(name), m_StringContents(contents) {}
    VirtualFile(Ref<System::String> name, Ref<Array<uint8_t>> contents) : VirtualFilePath(name), m_ByteContents(contents) {}

    bool IsDirectory() override { return false; }
    bool IsFile() override { return true; }
    Ref<System::String> GetContentsAsString();
    Ref<Array<uint8_t>> GetContentsAsBytes();

private:
    Ref<System::String> m_StringContents;
    Ref<Array<uint8_t>> m_ByteContents;
};

class VirtualFileDirectory final : public VirtualFilePath
{
    OXBIND_CLASS(VirtualFileDirectory, VirtualFilePath)
public:
    explicit VirtualFileDirectory(Ref<System::String> name);

    bool IsDirectory() override { return true; }
    bool IsFile() override { return false; }
    bool HasPath(Ref<System::String> path);
    bool HasFile(Ref<System::String> path);
    bool HasDirectory(Ref<System::String> path);
    Ref<VirtualFile> GetFile(Ref<System::String> path);
    Ref<VirtualFileDirectory> GetDirectory(Ref<System::String> path);
    // Null when a file has the name.
    Ref<VirtualFileDirectory> CreateOrGetDirectory(Ref<System::String> path);
    // UnauthorizedAccessException when an entry of the other kind has the name.
    Ref<VirtualFileDirectory> SetDirectory(Ref<System::String> path);
    void SetFile(Ref<System::String> path, Ref<System::String> contents);
    void SetFile(Ref<System::String> path, Ref<Array<uint8_t>> contents);
    void DeletePath(Ref<System::String> path);
    void DeleteContents();
    bool IsEmpty();
    Ref<Oxbind::List<System::String>> GetDirectoryNames();
    Ref<Oxbind::List<System::String>> GetFileNames();

private:
    Ref<Oxbind::Dictionary<System::String, VirtualFilePath>> m_SubPaths;

    void SetEntry(Ref<System::String> path, Ref<VirtualFilePath> entry, bool asDirectory);
};

class VirtualFileSystem final : public System::Object, public IFileSystem
{
    OXBIND_CLASS(VirtualFileSystem, System::Object)
public:
    VirtualFileSystem();

    void CreateDirectory(Ref<System::String> fullPath) override;
    Ref<Array<uint8_t>> ReadAllBytes(Ref<System::String> fullPath) override;
    Ref<Array<System::String>> ReadAllLines(Ref<System::String> fullPath) override;
    Ref<System::String> ReadAllText(Ref<System::String> fullPath) override;
    bool FileExists(Ref<System::String> fullPath) override;
    Ref<Array<System::String>> GetDirectories(Ref<System::String> fullPath) override;
    Ref<Array<System::String>> GetFiles(Ref<System::String> fullPath) override;
    bool DirectoryExists(Ref<System::String> fullPath) override;
    void WriteAllBytes(Ref<System::String> fullPath, Ref<Array<uint8_t>> bytes) override;
    void WriteAllLines(Ref<System::String> fullPath, Ref<Array<System::String>> lines) override;
    void WriteAllText(Ref<System::String> fullPath, Ref<System::String> text) override;
    void DirectoryDelete(Ref<System::String> fullPath, bool recursive) override;
    void FileDelete(Ref<System::String> fullPath) override;
    Ref<System::String> PathCombine(Ref<Array<System::String>> paths) override;

    // Tests only: forget the tree (the next instance starts an empty one).
    static void ResetProcessState();

private:
    static Ref<VirtualFileDirectory> m_RootDirectory;

    Ref<VirtualFileDirectory> GetDirectory(Ref<System::String> fullPath);
    // The folder's directories or files, each joined to `fullPath`.
    Ref<Array<System::String>> ListPaths(Ref<System::String> fullPath, bool directories);
    // The folder holding `fullPath` (directory-not-found when missing) and the file name.
    Ref<VirtualFileDirectory> ParentOf(Ref<System::String> fullPath, Ref<System::String>& fileName, bool mustExist);
};
} // namespace QuarnEngine::Cloud::Analytics
