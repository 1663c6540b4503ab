/*
 * Creates the temporary files used for whole-file writes, writes data to them in full and clears
 * away old ones. Names carry a random part, and exclusive creation decides who owns a name, so
 * uniqueness rests on the file system and not on the quality of the random numbers. The clean-up
 * recognises files by the form of their name and then by type and age, so a change to how names
 * are built must be matched in IsWriterTemporaryName.
 */
#include "Platform/SearchPaths/WriterFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Atomic, so the source can be swapped while other threads are creating files.
std::atomic<WriterRandomSource> s_Source{nullptr};

bool ReadRandom(uint64_t* value)
{
    for (;;)
    {
        // A call interrupted by a signal is repeated; other failures or a short result go on to
        // the device file.
        const ssize_t n = getrandom(value, sizeof *value, 0);
        if (n == ssize_t(sizeof *value))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ::read(fd, value, sizeof *value) == ssize_t(sizeof *value);
    close(fd);
    return read;
}

uint64_t SystemRandom()
{
    uint64_t value = 0;
    if (ReadRandom(&value))
        return value;
    // Without a random source names repeat across processes, which the exclusive creation turns into
    // one more draw, never into a shared file.
    static std::atomic<uint64_t> s_Count{0};
    return ++s_Count;
}

std::string RandomPart()
{
    const WriterRandomSource source = s_Source.load();
    // Sixteen hex digits and the terminating zero. The zero padding matters, because
    // IsWriterTemporaryName accepts a hex part of exactly 16 characters.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(source != nullptr ? source() : SystemRandom()));
    return digits;
}

// An empty range is refused, so a name with no digits after a dot does not pass.
bool AllOf(const std::string& text, size_t from, size_t to, bool (*accepts)(char))
{
    if (from >= to)
        return false;
    for (size_t i = from; i < to; ++i)
        if (!accepts(text[i]))
            return false;
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

constexpr char kWriting[] = ".writing.";
constexpr size_t kWritingLength = sizeof kWriting - 1;
// Each draw that finds its name taken is followed by another; this many end the attempt.
constexpr int kDraws = 64;
} // namespace

void SetWriterRandomSource(WriterRandomSource source)
{
    s_Source.store(source);
}

int CreateUniqueFile(const WriterTemporaryNamer& namer, std::string* created, int mode)
{
    for (int draw = 0; draw < kDraws; ++draw)
    {
        const std::string path = namer(RandomPart());
        // O_EXCL makes open fail with EEXIST if the name exists, even as a dangling link, so no
        // existing file is opened or cut short.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            *created = path;
            return fd;
        }
        // Errors such as a missing folder or lack of permission would not go away with another
        // name, so they end the attempt at once.
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

std::string WriterTemporaryName(const std::string& path, const std::string& random)
{
    return path + kWriting + random;
}

int CreateWriterTemporaryFile(const std::string& path, std::string* temporary, int mode)
{
    return CreateUniqueFile([&](const std::string& random) { return WriterTemporaryName(path, random); }, temporary, mode);
}

// A size of 0 succeeds without calling write.
int WriteAllTo(int fd, const void* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool IsWriterTemporaryName(const std::string& name)
{
    // The last marker counts, so a file whose own name contains ".writing." still works. A marker
    // at the very start is refused because no file name precedes it.
    const size_t at = name.rfind(kWriting);
    if (at == std::string::npos || at == 0 || name.find('/') != std::string::npos)
        return false;
    const size_t start = at + kWritingLength;
    if (name.size() - start == 16 && AllOf(name, start, name.size(), &IsLowerHex))
        return true;
    // The older form needs decimal digits on both sides of the first dot: "a.writing.123.4"
    // passes, while "a.writing.123" does not.
    const size_t dot = name.find('.', start);
    return dot != std::string::npos && AllOf(name, start, dot, &IsDigit) && AllOf(name, dot + 1, name.size(), &IsDigit);
}

bool IsStaleLeftover(const std::string& path)
{
    struct stat status;
    // A file time in the future gives a negative age, so the file counts as fresh.
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           int64_t(time(nullptr)) - int64_t(status.st_mtime) >= kStaleLeftoverSeconds;
}

int RemoveStaleWriterLeftovers(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    // The names are collected first so that the folder is not changed while it is being read.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (IsWriterTemporaryName(entry->d_name))
            names.push_back(entry->d_name);
    closedir(dir);
    int removed = 0;
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        // A file that cannot be removed, perhaps because another run got there first, is skipped
        // and not counted.
        if (IsStaleLeftover(path) && unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}
