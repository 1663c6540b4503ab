/*
 * Wraps stdio streams and POSIX calls for positioned reads and writes, whole-file transfers and
 * directory work. Stream opening and the stat helper resolve relative paths through
 * PathToAbsolutePath, against a directory string kept here and not the system's working directory.
 * A File remembers its stream offset in m_Position, so sequential calls need no seek, and -1 there
 * means the offset is unknown. Whole-file writes go to a temporary file that is renamed over the
 * target.
 */
#include "Runtime/Utilities/File.h"

#include "Platform/SearchPaths/WriterFiles.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// SetCurrentDirectory changes this string without a chdir, so a relative path handed straight to a
// system call is not resolved against it.
std::string gCurrentDirectory;

void DefaultSleep(double seconds)
{
    Thread::Sleep(seconds);
}

// Never null: SetRetrySleepFunction puts DefaultSleep back when given null, so Open calls it
// unchecked.
File::SleepFunction gRetrySleep = DefaultSleep;

// These come on top of the first attempt: up to five opens, with 4 * 0.2 = 0.8 seconds requested
// in sleeps.
const int kOpenRetries = 4;
const double kOpenRetryDelay = 0.2;

// Write creates or empties the file, while read-write needs an existing one and keeps its
// contents. In append mode stdio sends output to the end of the file whatever the seek.
const char* ModeForPermission(File::Permission permission)
{
    switch (permission)
    {
    case File::kReadPermission: return "rb";
    case File::kWritePermission: return "wb";
    case File::kReadWritePermission: return "r+b";
    case File::kAppendPermission: return "ab";
    }
    return nullptr;
}

bool StatPath(const std::string& path, struct stat& status)
{
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0;
}

// ASCII-only case folding: names on disk are bytes, not text in a locale.
bool EqualsIgnoringCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = ca - 'A' + 'a';
        if (cb >= 'A' && cb <= 'Z')
            cb = cb - 'A' + 'a';
        if (ca != cb)
            return false;
    }
    return true;
}

// Opened the way File::Open opens without auto behaviour (a failure is reported and
// counts as in use), then probed with an exclusive advisory lock that nobody waits for.
bool IsFileInUse(const std::string& path)
{
    FILE* stream = OpenFileWithPath(path, File::kReadPermission);
    if (stream == nullptr)
    {
        ErrorString("Failed to open file at path: " + path);
        return true;
    }
    // Any flock failure counts as in use. The lock belongs to the open file description, so one
    // held through another open in this same process conflicts too.
    bool inUse = flock(fileno(stream), LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(fileno(stream), LOCK_UN);
    fclose(stream);
    return inUse;
}
} // namespace

// ---------------------------------------------------------------------------------------
// File

File::File() : m_Position(0), m_File(nullptr)
{
}

File::~File()
{
}

bool File::Open(const std::string& path, Permission permission, AutoBehavior behavior)
{
    // A File holds one stream at a time, so an earlier one is closed before its pointer is
    // overwritten.
    Close();
    m_Path = path;
    m_File = OpenFileWithPath(path, permission);
    m_Position = 0;

    for (int retries = 0; m_File == nullptr && (behavior & kRetryOnOpenFail) && retries < kOpenRetries; ++retries)
    {
        gRetrySleep(kOpenRetryDelay);
        m_File = OpenFileWithPath(path, permission);
    }

    if (m_File == nullptr)
    {
        // The caller may still want the system's reason, which logging could overwrite.
        const int reason = errno;
        if (!(behavior & kSilentReturnOnOpenFail))
            ErrorString("Failed to open file at path: " + path);
        errno = reason;
        return false;
    }

    // The positioned calls compare against m_Position, so an appending stream's starting offset is
    // taken from the stream instead of staying 0.
    if (permission == kAppendPermission)
        m_Position = static_cast<int>(ftell(m_File));
    return true;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        // fclose ends the stream even when it reports an error, so the pointer is dropped in both
        // cases. The path is cleared afterwards because the message names it.
        if (fclose(m_File) != 0)
            ErrorString("Closing file " + m_Path);
        m_File = nullptr;
    }
    m_Path.clear();
    return true;
}

int File::Read(int position, void* buffer, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    // After a read of 100 bytes at 0, a read at 100 needs no seek. A failed seek or read leaves
    // -1, which makes the next call with a real position seek again.
    if (position != m_Position)
    {
        if (fseek(m_File, position, SEEK_SET) != 0)
        {
            m_Position = -1;
            return 0;
        }
        m_Position = position;
    }
    size_t count = size > 0 ? fread(buffer, 1, size, m_File) : 0;
    // Reaching the end of the file is not an error: asking for 100 bytes with 30 left returns 30.
    // A stream error returns 0 even if some bytes arrived.
    if (count == static_cast<size_t>(size) || !ferror(m_File))
    {
        m_Position += static_cast<int>(count);
        return static_cast<int>(count);
    }
    m_Position = -1;
    return 0;
}

bool File::Write(int position, const void* data, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (position != m_Position)
    {
        if (fseek(m_File, position, SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
        m_Position = position;
    }
    // An empty block may come with no buffer at all (an empty resource image), which fwrite must not see.
    if (size < 0 || (size > 0 && fwrite(data, 1, size, m_File) != static_cast<size_t>(size)))
    {
        // A failed write may have moved the stream by part of the block, so the offset is no
        // longer known.
        m_Position = -1;
        return false;
    }
    m_Position += size;
    return true;
}

bool File::Write(const void* data, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    // No seek here: the block goes wherever the stream already stands.
    if (size < 0 || (size > 0 && fwrite(data, 1, size, m_File) != static_cast<size_t>(size)))
        return false;
    m_Position += size;
    return true;
}

void File::SetCurrentDirectory(const std::string& path)
{
    gCurrentDirectory = path;
}

const std::string& File::GetCurrentDirectory()
{
    // The reference is to the shared string itself, so a later SetCurrentDirectory shows through
    // it.
    return gCurrentDirectory;
}

void File::CleanupClass()
{
    gCurrentDirectory.clear();
}

void File::SetRetrySleepFunction(SleepFunction sleep)
{
    gRetrySleep = sleep != nullptr ? sleep : DefaultSleep;
}

// ---------------------------------------------------------------------------------------
// Paths and whole files

std::string PathToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return AppendPathName(gCurrentDirectory, path);
}

FILE* OpenFileWithPath(const std::string& path, File::Permission permission)
{
    const char* mode = ModeForPermission(permission);
    if (mode == nullptr)
        return nullptr;
    return fopen(PathToAbsolutePath(path).c_str(), mode);
}

namespace
{
// The stream's length, leaving it at the start; -1 when it cannot be measured. Only
// regular files have a length: a directory opened as a stream would report a bogus one.
long MeasureStream(FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(stream);
    // Callers read straight after measuring, so the stream must be back at byte 0.
    if (fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return length;
}
} // namespace

bool ReadFromFile(const std::string& path, void* buffer, int, int size)
{
    FILE* stream = OpenFileWithPath(path, File::kReadPermission);
    if (stream == nullptr)
        return false;
    long length = MeasureStream(stream);
    // A longer file is accepted and only its first size bytes are read; a shorter one fails before
    // the buffer is touched. Testing size >= 0 as well rejects an unmeasurable length of -1 for
    // any size.
    bool ok = length >= size && size >= 0 && fread(buffer, 1, size, stream) == static_cast<size_t>(size);
    fclose(stream);
    return ok;
}

bool ReadStringFromFile(TempString* out, const std::string& path)
{
    FILE* stream = OpenFileWithPath(path, File::kReadPermission);
    if (stream == nullptr)
        return false;
    long length = MeasureStream(stream);
    if (length < 0)
    {
        fclose(stream);
        return false;
    }
    out->resize(length);
    bool ok = fread(out->data(), 1, length, stream) == static_cast<size_t>(length);
    fclose(stream);
    // A short read leaves no partial text behind. When opening or measuring fails, the output
    // keeps its former contents.
    if (!ok)
        out->clear();
    return ok;
}

bool WriteBytesToFile(const void* data, int size, const std::string& path)
{
    // Written to a file beside the target that no other writer holds and renamed over it: a write that
    // fails (a full disk) leaves the earlier file, or none, never part of the new one.
    if (size < 0)
    {
        errno = EINVAL;
        return false;
    }
    const std::string target = PathToAbsolutePath(path);
    std::string temporary;
    const int fd = CreateWriterTemporaryFile(target, &temporary);
    if (fd < 0)
    {
        // Reporting the error may change errno, so the reason is saved before and restored after.
        const int reason = errno;
        ErrorString("Failed to open file at path: " + path);
        errno = reason;
        return false;
    }
    int reason = WriteAllTo(fd, data, size_t(size));
    // close is evaluated first, so the descriptor is released even after a failed write. It can
    // itself report a write error, which is kept only if no earlier one exists.
    if (close(fd) != 0 && reason == 0)
        reason = errno;
    // The rename comes last and only after a clean write and close, since it is the step that
    // replaces the target.
    if (reason == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        reason = errno;
    if (reason != 0)
    {
        // unlink can change errno, so the reason is stored after it.
        unlink(temporary.c_str());
        errno = reason;
    }
    return reason == 0;
}

int GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileWithPath(path, File::kReadPermission);
    if (stream == nullptr)
        return 0;
    long length = MeasureStream(stream);
    fclose(stream);
    // 0 stands for an empty file as well as one that cannot be opened or measured.
    return length < 0 ? 0 : static_cast<int>(length);
}

// ---------------------------------------------------------------------------------------
// Directories

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return StatPath(path, status) && S_ISREG(status.st_mode);
}

// An empty result means the path is a regular file. For a path that cannot be examined, the text
// depends on the errno that StatPath's stat left.
std::string DescribeWhyNotAFile(const std::string& path)
{
    struct stat status;
    if (!StatPath(path, status))
        return errno == ENOENT ? std::string("is missing") : std::string("cannot be read: ") + strerror(errno);
    if (S_ISREG(status.st_mode))
        return std::string();
    return S_ISDIR(status.st_mode) ? "is a folder, not a file" : "is not a regular file";
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat status;
    return StatPath(path, status) && S_ISDIR(status.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    std::string absolute = PathToAbsolutePath(path);
    struct stat status;
    if (stat(absolute.c_str(), &status) == 0)
    {
        if (S_ISREG(status.st_mode))
            return false;
        if (S_ISDIR(status.st_mode))
            return true;
    }
    // Creates one level only, so the parent must exist. The process's umask can take bits away
    // from 0755.
    return mkdir(absolute.c_str(), 0755) == 0;
}

bool ShouldIgnoreFile(const char* name, size_t length)
{
    // The length test comes first because name[length - 1] below needs at least one character.
    // Names such as ".git", "CVS", "notes.txt~" and "a.TMP" are ignored, while "cvsroot" is kept.
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && EqualsIgnoringCase(name, "cvs", 3))
        return true;
    if (name[length - 1] == '~')
        return true;
    if (length >= 4 && EqualsIgnoringCase(name + length - 4, ".tmp", 4))
        return true;
    return false;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    DIR* dir = opendir(PathToAbsolutePath(path).c_str());
    if (dir == nullptr)
        return false;
    while (struct dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        if (ShouldIgnoreFile(name, strlen(name)))
            continue;
        // Entries carry the path as the caller gave it, so a relative folder yields relative
        // entries. They are added to whatever the set already holds.
        paths.insert(AppendPathName(path, name));
    }
    closedir(dir);
    return true;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    // Resolved once here, because the recursive function hands its paths straight to the system
    // calls.
    return DeleteFilesAndDirsRecursive(PathToAbsolutePath(path)) == 0;
}

int DeleteFilesAndDirsRecursive(const std::string& path)
{
    struct stat status;
    // lstat does not follow links, so a symbolic link to a directory is unlinked itself and the
    // directory it points to keeps its contents.
    int result = lstat(path.c_str(), &status);
    if (result != 0)
        return result;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());

    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return -1;
    // ShouldIgnoreFile is not consulted here: hidden and temporary files must go too, or the rmdir
    // at the end would fail on a non-empty directory.
    while (struct dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        result = DeleteFilesAndDirsRecursive(AppendPathName(path, entry->d_name));
        // The first failure stops the walk; entries removed before it stay removed.
        if (result != 0)
        {
            closedir(dir);
            return result;
        }
    }
    closedir(dir);
    return rmdir(path.c_str());
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    // rename replaces an existing file at the destination and fails when the two paths lie on
    // different file systems.
    return rename(from.c_str(), to.c_str()) == 0;
}

namespace
{
// Each directory is walked once: a symbolic link that leads back up the tree would
// otherwise send the walk round in circles until the stack runs out.
bool IsInUse(const std::string& path, std::set<std::pair<dev_t, ino_t> >& walked)
{
    struct stat status;
    if (!StatPath(path, status))
        return false;
    if (S_ISDIR(status.st_mode))
    {
        // Device and inode identify a directory whichever path leads to it. A repeat visit can
        // answer false because the first visit already decides for its contents.
        if (!walked.insert(std::make_pair(status.st_dev, status.st_ino)).second)
            return false;
        std::set<std::string> contents;
        // The listing leaves out names that ShouldIgnoreFile rejects, so a file such as "a.tmp"
        // inside a folder is not probed.
        if (!GetFolderContentsAtPath(path, contents))
            return false;
        for (const std::string& entry : contents)
        {
            if (IsInUse(entry, walked))
                return true;
        }
        return false;
    }
    if (S_ISREG(status.st_mode))
        return IsFileInUse(path);
    return false;
}
} // namespace

bool IsFileOrDirectoryInUse(const std::string& path)
{
    // A fresh set for each query, so directories walked by an earlier call are examined again.
    std::set<std::pair<dev_t, ino_t> > walked;
    return IsInUse(path, walked);
}
