/*
 * Wraps one POSIX descriptor, owned by the object, and offers path and length queries that work
 * without it. Reads carry their own position, so they do not depend on a shared file offset.
 */
#include "Runtime/Serialize/Internal/SerializeFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SerializeFile::OpenForRead(const std::string& path)
{
    Close();
    do
        m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (m_Fd < 0 && errno == EINTR);
    // errno is saved at once, before another call can overwrite it.
    m_OpenError = m_Fd >= 0 ? 0 : errno;
    return m_Fd >= 0;
}

void SerializeFile::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

size_t SerializeFile::Read(size_t position, void* data, size_t size)
{
    if (m_Fd < 0)
        return 0;
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is retried, while end of file or another error ends it.
    while (done < size)
    {
        ssize_t got = ::pread(m_Fd, static_cast<char*>(data) + done, size - done, off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

// The path is joined to the working directory without being normalised, so ".." parts remain. If
// that directory cannot be obtained, the relative path comes back unchanged.
std::string SerializePathToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr)
        return path;
    std::string absolute(cwd);
    if (path.empty())
        return absolute;
    if (absolute.empty() || absolute.back() != '/')
        absolute += '/';
    return absolute + path;
}

size_t SerializeGetFileLength(const std::string& path)
{
    struct stat info;
    // A directory or other non-regular file counts as length 0, just like an empty file;
    // SerializeIsFileCreated tells these apart.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return size_t(info.st_size);
}

bool SerializeIsFileCreated(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
