/*
 * Carries out the script library's file, folder and path calls with POSIX system calls and turns
 * their errno values into script exceptions. Path arguments are checked and converted to UTF-8
 * first; the reading methods then share one loop that gathers a whole file into a byte string,
 * which is copied to an array, decoded or split into lines. Plain writes truncate the target in
 * place, while replacing writes fill a temporary file and rename it over the target. Errno is
 * handed on or saved before another call can overwrite it, and descriptors belong to a small owner
 * class so that an exception closes them.
 */
#include "Platform/Oxbind/File.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Unicode.h"
#include "Platform/SearchPaths/WriterFiles.h"

using namespace Oxbind;
using System::String;

OXBIND_EXCEPTION_DEFINITION(System, UnauthorizedAccessException, "Attempted to perform an unauthorized operation.")
OXBIND_EXCEPTION_DEFINITION(System::IO, IOException, "I/O Error")
OXBIND_EXCEPTION_DEFINITION(System::IO, FileNotFoundException, "Unable to find the specified file.")
OXBIND_EXCEPTION_DEFINITION(System::IO, DirectoryNotFoundException, "Attempted to access a path that is not on the disk.")

System::IO::File::WriteHook System::IO::File::s_ReplaceWriteHook = nullptr;

namespace
{
// Checking before converting matters because system calls take c_str(), which would end at an
// embedded NUL: "a\0b" would act on "a".
std::string NativePath(const Ref<String>& path)
{
    System::IO::CheckPath(path);
    return path->ToUTF8();
}

// The text before the last "/" ("." without one, "/" for a top-level name).
std::string ParentOf(const std::string& path)
{
    // Examples: "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where cutting at
    // position 0 would leave an empty name.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows links, so a link to a folder counts as one. A failing stat for whatever reason, refused
// access included, reads as false.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT on a file: a missing file when its folder exists, else a missing part of the path.
[[noreturn]] void ThrowMissing(const std::string& path, const Ref<String>& shown)
{
    // ThrowIOError reports ENOENT as a missing folder, so the missing-file case has to be told
    // apart here. For "/a/b.txt", an existing "/a" gives FileNotFoundException; without "/a" the
    // folder is what gets reported.
    if (IsDirectory(ParentOf(path)))
        ThrowNew<System::IO::FileNotFoundException>(String::New("Could not find file \"" + path + "\""));
    System::IO::ThrowIOError(ENOENT, shown);
}

// Sole owner of a file descriptor, closed on scope exit, also when an exception passes. Copying is
// deleted because two owners would close the same number twice. A negative number means nothing is
// owned, so the result of a failed open can be stored and tested afterwards.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Fd; }
    // Hands the descriptor to the caller, who must close it; the destructor then does nothing.
    // Callers use it to close by hand and see the result, which the destructor discards.
    int Release()
    {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }

private:
    int m_Fd;
};

void WriteFully(int fd, const uint8_t* data, size_t size, const Ref<String>& path)
{
    // WriteAllTo returns 0 or an errno value, so the reason is taken from its result and not from
    // errno.
    if (const int reason = WriteAllTo(fd, data, size); reason != 0)
        System::IO::ThrowIOError(reason, path);
}

int OpenForWriting(const std::string& native, const Ref<String>& path)
{
    // The old content is gone as soon as this succeeds, even if a later write fails. With O_CREAT
    // an absent file is no error, so ENOENT points at the folder and ThrowIOError's wording fits
    // without ThrowMissing. The process's umask reduces the 0666 mode.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        System::IO::ThrowIOError(errno, path);
    return fd;
}

void WriteBytes(const Ref<String>& path, const uint8_t* data, size_t size)
{
    const std::string native = NativePath(path);
    Descriptor fd(OpenForWriting(native, path));
    WriteFully(fd.Get(), data, size, path);
    // Some file systems report a failed write as late as close, so its result is checked. Release
    // comes first, because a second close by the destructor could hit a number already reused by
    // another thread.
    if (::close(fd.Release()) != 0)
        System::IO::ThrowIOError(errno, path);
}

Ref<Oxbind::Array<uint8_t>> BytesOf(const std::string& bytes)
{
    Ref<Oxbind::Array<uint8_t>> array = Oxbind::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

std::string ReadBytes(const Ref<String>& path)
{
    const std::string native = NativePath(path);
    // The Descriptor constructor makes no system call, so errno still belongs to open in the test
    // below.
    Descriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
    {
        if (errno == ENOENT)
            ThrowMissing(native, path);
        System::IO::ThrowIOError(errno, path);
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        System::IO::ThrowIOError(errno, path);
    // Opening a folder read-only succeeds, so it is turned away here, as EISDIR and thus
    // UnauthorizedAccessException. fstat asks about the opened file itself, whatever the path
    // names by now.
    if (S_ISDIR(st.st_mode))
        System::IO::ThrowIOError(EISDIR, path);
    std::string bytes;
    char buffer[65536];
    // Reads until read returns 0 and does not rely on st_size, so a file that grows meanwhile, or
    // reports no size, is still read to its end. A read interrupted by a signal is repeated.
    for (;;)
    {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            System::IO::ThrowIOError(errno, path);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// Entries of a folder whose own kind (links not followed) is a directory or a regular file.
Ref<Oxbind::Array<String>> ListEntries(const Ref<String>& path, bool directories)
{
    const std::string native = NativePath(path);
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr)
        System::IO::ThrowIOError(errno == ENOTDIR ? ENOENT : errno, path);
    // Names are gathered as plain strings so that the directory stream is closed before script
    // objects are created.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        // An entry that vanished since it was listed, or cannot be examined, is left out without
        // failing the listing. Links are neither directories nor regular files here, so they
        // appear in neither list.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (directories ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    Ref<Oxbind::Array<String>> result = Oxbind::Array<String>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = System::IO::Path::Combine(path, String::New(names[i]));
    return result;
}

// Removes what is below a folder (descriptor-relative, links removed and never followed).
int RemoveContents(int dirFd)
{
    // Takes ownership of dirFd in every case: on success the stream holds it and closedir closes
    // it, on failure it is closed below. The caller must not close it again.
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr)
    {
        const int error = errno;
        ::close(dirFd);
        return error;
    }
    int error = 0;
    // The listing is finished before anything is removed, since removing entries while readdir
    // runs leaves open what it still returns.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    for (const std::string& name : names)
    {
        struct stat st;
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || (error = RemoveContents(child)) != 0)
                break;
            // Has to follow the recursion, because a folder can be removed only once it is empty.
            // AT_REMOVEDIR makes unlinkat act as rmdir; the branch below, without it, removes
            // files and links.
            if (::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
            {
                error = errno;
                break;
            }
        }
        else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0)
        {
            error = errno;
            break;
        }
    }
    ::closedir(dir);
    return error;
}
} // namespace

void System::IO::ThrowIOError(int error, Ref<String> path)
{
    const std::string shown = path != nullptr ? path->ToUTF8() : std::string();
    // ThrowNew does not return, so no case runs into the next. ENOENT counts as a missing folder
    // here; callers for whom a missing file is possible sort that out first. An errno not listed,
    // such as ENOSPC, becomes an IOException with the system's text.
    switch (error)
    {
    case ENOENT:
    case ENOTDIR: ThrowNew<DirectoryNotFoundException>(String::New("Could not find a part of the path \"" + shown + "\"."));
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: ThrowNew<UnauthorizedAccessException>(String::New("Access to the path \"" + shown + "\" is denied."));
    default: ThrowNew<IOException>(String::New(std::string(std::strerror(error)) + " : '" + shown + "'"));
    }
}

void System::IO::CheckPath(Ref<String> path)
{
    if (path == nullptr)
        ThrowNew<ArgumentNullException>("path");
    if (path->get_Length() == 0)
        ThrowNew<ArgumentException>("Empty file name is not legal.", "path");
    if (path->IndexOf(u'\0') != -1)
        ThrowNew<ArgumentException>("Illegal characters in path.", "path");
}

bool System::IO::File::Exists(Ref<String> path)
{
    // Paths that CheckPath would refuse simply do not exist here, so this method raises nothing
    // for them.
    if (path == nullptr || path->get_Length() == 0 || path->IndexOf(u'\0') != -1)
        return false;
    struct stat st;
    // stat follows links, so a dangling link reads as absent. Anything but a folder counts,
    // devices and pipes included.
    return ::stat(path->ToUTF8().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void System::IO::File::Delete(Ref<String> path)
{
    const std::string native = NativePath(path);
    if (::unlink(native.c_str()) == 0)
        return;
    // Saved at once, since the stat inside IsDirectory may overwrite errno.
    const int error = errno;
    if (error == ENOENT && IsDirectory(ParentOf(native)))
        return;
    ThrowIOError(error, path);
}

Ref<Oxbind::Array<uint8_t>> System::IO::File::ReadAllBytes(Ref<String> path)
{
    return BytesOf(ReadBytes(path));
}

// Looks for a byte-order mark and falls back to UTF-8. Each test checks the size before touching
// the bytes, so empty or very short input reaches the last line.
Ref<String> System::IO::File::DecodeText(const uint8_t* data, size_t size)
{
    const auto units = [&](size_t start, size_t width, bool bigEndian) {
        std::u16string out;
        // A trailing incomplete unit is dropped: FF FE 41 00 42 gives "A", and the last byte is
        // ignored.
        for (size_t i = start; i + width <= size; i += width)
        {
            uint32_t v = 0;
            for (size_t b = 0; b < width; ++b)
                v |= static_cast<uint32_t>(data[i + b]) << (8 * (bigEndian ? width - 1 - b : b));
            if (width == 2)
                out.push_back(static_cast<char16_t>(v));
            else if (v >= 0x10000 && v <= 0x10FFFF)
            {
                // Splits a code point above U+FFFF into a surrogate pair. For U+1F600 the offset
                // is 0xF600: its upper bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
                // Values above 0x10FFFF become U+FFFD.
                out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
            }
            else
                out.push_back(v <= 0xFFFF ? static_cast<char16_t>(v) : u'\xFFFD');
        }
        return String::NewUtf16(out);
    };
    // Must be tested before the UTF-16 mark: FF FE 00 00 also starts with FF FE and would
    // otherwise be read as UTF-16 text beginning with a NUL.
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0)
        return units(4, 4, false);
    if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFE && data[3] == 0xFF)
        return units(4, 4, true);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return units(2, 2, false);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return units(2, 2, true);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return String::New(reinterpret_cast<const char*>(data) + 3, size - 3);
    return String::New(reinterpret_cast<const char*>(data), size);
}

Ref<String> System::IO::File::ReadAllText(Ref<String> path)
{
    const std::string bytes = ReadBytes(path);
    return DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Ref<Oxbind::Array<String>> System::IO::File::SplitLines(Ref<String> text)
{
    // Line bounds first: script references stay out of the C++ heap.
    std::vector<std::pair<size_t, size_t>> bounds;
    const std::u16string_view units = text->View();
    size_t start = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (units[i] != u'\n' && units[i] != u'\r')
            continue;
        // The bounds leave out the break itself. "a\r\nb\n" gives (0,1) and (3,1): the "\n" after
        // "\r" is skipped, or it would add an empty line between the two.
        bounds.emplace_back(start, i - start);
        if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Keeps a last line that has no break. After a final break start equals the size and nothing
    // is added, so empty text gives an empty array.
    if (start < units.size())
        bounds.emplace_back(start, units.size() - start);
    Ref<Oxbind::Array<String>> result = Oxbind::Array<String>::New(static_cast<int32_t>(bounds.size()));
    for (size_t i = 0; i < bounds.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = String::NewUtf16(units.substr(bounds[i].first, bounds[i].second));
    return result;
}

Ref<Oxbind::Array<String>> System::IO::File::ReadAllLines(Ref<String> path)
{
    return SplitLines(ReadAllText(path));
}

void System::IO::File::WriteAllBytes(Ref<String> path, Ref<Oxbind::Array<uint8_t>> bytes)
{
    if (bytes == nullptr)
        ThrowNew<ArgumentNullException>("bytes");
    WriteBytes(path, bytes->Data(), static_cast<size_t>(bytes->get_Length()));
}

void System::IO::File::WriteAllText(Ref<String> path, Ref<String> contents)
{
    // Null contents write an empty file, as an empty string does.
    const std::string utf8 = contents != nullptr ? contents->ToUTF8() : std::string();
    WriteBytes(path, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

Ref<Oxbind::Array<uint8_t>> System::IO::File::LinesAsBytes(Ref<Oxbind::Array<String>> lines)
{
    if (lines == nullptr)
        ThrowNew<ArgumentNullException>("contents");
    std::string utf8;
    for (const Ref<String>& line : *lines)
    {
        // A null line still gets its break: "a" and null give "a\n\n", which SplitLines reads back
        // as "a" and an empty line.
        if (line != nullptr)
            utf8 += line->ToUTF8();
        utf8.push_back('\n');
    }
    return BytesOf(utf8);
}

void System::IO::File::WriteAllLines(Ref<String> path, Ref<Oxbind::Array<String>> contents)
{
    // Called for its check alone: a bad path is reported before null contents, and before the
    // lines are converted.
    NativePath(path);
    WriteAllBytes(path, LinesAsBytes(contents));
}

namespace
{
// Shared core of both replacing writes. Path and bytes are checked before the temporary file is
// created, so bad arguments leave nothing behind. From its creation until the rename, every
// exception removes it.
void Replace(const Ref<String>& path, const Ref<Oxbind::Array<uint8_t>>& bytes, const WriterTemporaryNamer& namer, bool flush)
{
    const std::string target = NativePath(path);
    if (bytes == nullptr)
        ThrowNew<System::ArgumentNullException>("bytes");
    std::string temp;
    Descriptor fd(CreateUniqueFile(namer, &temp));
    if (fd.Get() < 0)
        System::IO::ThrowIOError(errno, path);
    try
    {
        const uint8_t* data = bytes->Data();
        const size_t size = static_cast<size_t>(bytes->get_Length());
        // Both public forms come through here, so a hook that is set also receives the unflushed
        // form's writes.
        if (System::IO::File::s_ReplaceWriteHook != nullptr)
            System::IO::File::s_ReplaceWriteHook(fd.Get(), data, size);
        else
            WriteFully(fd.Get(), data, size, path);
        // The content is flushed before the rename, so that after a crash the target's name does
        // not lead to data that never reached the device. If fsync fails, close is not reached and
        // the Descriptor still closes the file.
        if ((flush && ::fsync(fd.Get()) != 0) || ::close(fd.Release()) != 0)
            System::IO::ThrowIOError(errno, path);
        // rename replaces the target in one step, but only within one file system; a namer
        // pointing to another makes this fail and leaves the old target untouched.
        if (::rename(temp.c_str(), target.c_str()) != 0)
            System::IO::ThrowIOError(errno, path);
    }
    catch (...)
    {
        ::unlink(temp.c_str());
        throw;
    }
    if (!flush)
        return;
    // The rename itself reaches the device with its folder.
    const int folder = ::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened raises nothing.
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
}
} // namespace

void System::IO::File::ReplaceAllBytes(Ref<String> path, Ref<Oxbind::Array<uint8_t>> bytes, TemporaryNamer namer)
{
    // The namer may run several times, once for each random part tried. Its result passes the path
    // check too, so an empty name throws before a file is created.
    Replace(path, bytes, [&](const std::string& random) { return NativePath(namer(path, String::New(random))); }, true);
}

void System::IO::File::ReplaceAllBytesUnflushed(Ref<String> path, Ref<Oxbind::Array<uint8_t>> bytes)
{
    const std::string target = NativePath(path);
    Replace(path, bytes, [&](const std::string& random) { return WriterTemporaryName(target, random); }, false);
}

bool System::IO::File::IsStaleLeftover(Ref<String> path)
{
    // The leading "::" selects the global function; without it the name would resolve to this
    // member.
    return ::IsStaleLeftover(NativePath(path));
}

bool System::IO::Directory::Exists(Ref<String> path)
{
    if (path == nullptr || path->get_Length() == 0 || path->IndexOf(u'\0') != -1)
        return false;
    return IsDirectory(path->ToUTF8());
}

void System::IO::Directory::CreateDirectory(Ref<String> path)
{
    const std::string native = NativePath(path);
    // Creates one prefix after another: "/a/b/c" gives "/a", "/a/b" and "/a/b/c". The search
    // starts at 1 to pass over a leading "/".
    for (size_t end = native.find('/', 1);; end = native.find('/', end + 1))
    {
        const std::string part = native.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0)
        {
            const int error = errno;
            // mkdir is tried without asking first, so a folder that exists, or that another
            // process creates meanwhile, is accepted. Folders already made stay when a later part
            // fails.
            if (error != EEXIST)
                ThrowIOError(error, path);
            if (!IsDirectory(part))
                ThrowNew<IOException>(String::New("Cannot create \"" + native + "\" because a file with the same name already exists."));
        }
        if (end == std::string::npos)
            break;
    }
}

void System::IO::Directory::Delete(Ref<String> path, bool recursive)
{
    const std::string native = NativePath(path);
    struct stat st;
    // lstat describes a link itself where stat would describe its target, and the link branch
    // below depends on that difference.
    if (::lstat(native.c_str(), &st) != 0)
        ThrowIOError(errno, path);
    if (S_ISLNK(st.st_mode))
    {
        // A link to a folder goes as the link: nothing it points at is touched.
        if (!IsDirectory(native))
            ThrowIOError(ENOTDIR, path);
        if (::unlink(native.c_str()) != 0)
            ThrowIOError(errno, path);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        ThrowIOError(ENOTDIR, path);
    if (recursive)
    {
        // O_NOFOLLOW makes this fail if a link has taken the folder's place since lstat.
        // RemoveContents closes dirFd.
        const int dirFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0)
            ThrowIOError(errno, path);
        if (const int error = RemoveContents(dirFd); error != 0)
            ThrowIOError(error, path);
    }
    if (::rmdir(native.c_str()) != 0)
    {
        const int error = errno;
        // POSIX allows either value for a folder that still has entries.
        if (error == ENOTEMPTY || error == EEXIST)
            ThrowNew<IOException>(String::New("Directory not empty : '" + native + "'"));
        ThrowIOError(error, path);
    }
}

Ref<Oxbind::Array<String>> System::IO::Directory::GetFiles(Ref<String> path)
{
    return ListEntries(path, false);
}

Ref<Oxbind::Array<String>> System::IO::Directory::GetDirectories(Ref<String> path)
{
    return ListEntries(path, true);
}

Ref<String> System::IO::Path::Combine(Ref<String> path1, Ref<String> path2)
{
    if (path1 == nullptr)
        ThrowNew<ArgumentNullException>("path1");
    if (path2 == nullptr)
        ThrowNew<ArgumentNullException>("path2");
    if (path1->get_Length() == 0)
        return path2;
    if (path2->get_Length() == 0)
        return path1;
    if (path1->IndexOf(u'\0') != -1 || path2->IndexOf(u'\0') != -1)
        ThrowNew<ArgumentException>("Illegal characters in path.", "path");
    // Both parts are known to be non-empty here, which the first and last character lookups need.
    if (path2->View()[0] == u'/')
        return path2;
    if (path1->View().back() == u'/')
        return String::Concat(path1, path2);
    return String::Concat(path1, "/"_s, path2);
}

Ref<String> System::IO::Path::GetFileName(Ref<String> path)
{
    if (path == nullptr)
        return nullptr;
    // Without a "/" LastIndexOf gives -1, so the text is taken from 0, the whole path. "a/b.txt"
    // has it at 1 and gives "b.txt".
    return path->Substring(path->LastIndexOf(u'/') + 1);
}

Ref<Oxbind::Array<uint8_t>> System::Text::UTF8Encoding::GetBytes(Ref<String> text)
{
    if (text == nullptr)
        ThrowNew<ArgumentNullException>("s");
    return BytesOf(text->ToUTF8());
}

Ref<String> System::Text::UTF8Encoding::GetString(Ref<Oxbind::Array<uint8_t>> bytes)
{
    if (bytes == nullptr)
        ThrowNew<ArgumentNullException>("bytes");
    return String::New(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->get_Length()));
}
