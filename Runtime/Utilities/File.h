#pragma once
// The engine's whole access to the file system: a File for positioned reads and writes,
// whole-file routines and directory operations. Relative paths resolve against one
// process-wide current directory (the data folder once the engine has started).

#include <stddef.h>
#include <stdio.h>
#include <set>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"

class File
{
public:
    // On int, so that a value outside these is one Open refuses.
    enum Permission : int
    {
        kReadPermission = 0,      // "rb"
        kWritePermission = 1,     // "wb": create or truncate
        kReadWritePermission = 2, // "r+b": the file must exist
        kAppendPermission = 3,    // "ab"
    };

    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1 << 0, // a failed open is not reported
        kRetryOnOpenFail = 1 << 1,        // a failed open is tried again
    };

    File();
    // Releases the path only: an open stream stays open, so owners call Close.
    ~File();

    bool Open(const std::string& path, Permission permission, AutoBehavior behavior = kNormalBehavior);
    bool Close();

    // Up to size bytes at position; the count read, 0 on error.
    int Read(int position, void* buffer, int size);
    bool Write(int position, const void* data, int size);
    bool Write(const void* data, int size);

    bool IsOpen() const { return m_File != nullptr; }
    int GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

    static void SetCurrentDirectory(const std::string& path);
    static const std::string& GetCurrentDirectory();
    static void CleanupClass();

    // Opens wait between retries through this function (Thread::Sleep by default; null
    // restores it), so that tests can count the attempts without waiting.
    typedef void (*SleepFunction)(double seconds);
    static void SetRetrySleepFunction(SleepFunction sleep);

private:
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int m_Position;
    std::string m_Path;
    FILE* m_File;
};

inline File::AutoBehavior operator|(File::AutoBehavior a, File::AutoBehavior b)
{
    return static_cast<File::AutoBehavior>(static_cast<int>(a) | static_cast<int>(b));
}

// A non-empty path that begins with "/" unchanged; any other joined to the current directory.
std::string PathToAbsolutePath(const std::string& path);
// The path made absolute, opened as a C stream with the permission's mode; null on failure.
FILE* OpenFileWithPath(const std::string& path, File::Permission permission);

// Reads size bytes from the start; fails, without reading, when the file is shorter.
bool ReadFromFile(const std::string& path, void* buffer, int unused, int size);
// The whole file into out (temporary storage); a short read empties out and fails.
bool ReadStringFromFile(TempString* out, const std::string& path);
bool WriteBytesToFile(const void* data, int size, const std::string& path);
// The length in bytes; 0 when the file cannot be opened.
int GetFileLength(const std::string& path);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// What keeps the path from naming a regular file, as the end of a sentence about it ("is missing",
// "is a folder, not a file", "cannot be read: <the system's reason>"); empty when it names one.
std::string DescribeWhyNotAFile(const std::string& path);
// True when a directory exists there afterwards; false when a regular file is in the way.
// Missing parents are not created (see CreateDirectoryRecursive).
bool CreateDirectory(const std::string& path);
// Inserts AppendPathName(path, name) for every entry not ignored; false when the
// directory cannot be opened.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
// Empty names, names beginning with ".", "cvs" in any case, names ending with "~" and
// names ending with ".tmp" in any case.
bool ShouldIgnoreFile(const char* name, size_t length);
bool DeleteFileOrDirectory(const std::string& path);
// 0 on success, else the result of the failing call. Symbolic links are removed, never
// followed. The path is used as given.
int DeleteFilesAndDirsRecursive(const std::string& path);
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
// True when someone else holds an exclusive lock on the file, or on any file below the
// directory; a file that cannot be opened counts as in use.
bool IsFileOrDirectoryInUse(const std::string& path);
