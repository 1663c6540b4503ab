/*
 * Joins and splits "/"-separated path strings and creates directory trees. The string functions
 * return new strings, find their cut points by searching from the end, and never touch the disk.
 * CreateDirectoryRecursive uses DeleteLastPathNameComponent to climb towards an existing parent.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/File.h"

#include <string.h>

std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;

    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result = a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    // "a/" and "/b" give "a/b": b is copied from index 1, so its slash is dropped.
    if (aSlash && bSlash)
        result.append(b, 1, std::string::npos);
    else
    {
        if (!aSlash && !bSlash)
            result += '/';
        result += b;
    }
    return result;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    std::string result;
    result.reserve(path.size() + extension.size() + 1);
    result = path;
    result += '.';
    result += extension;
    return result;
}

std::string GetPathNameExtension(const std::string& path)
{
    // The index is tested before it is decremented, so the unsigned counter stops at 0 and an
    // empty path skips the loop.
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
            break;
        if (path[i] == '.')
            return path.substr(i + 1);
    }
    return std::string();
}

std::string DeletePathNameExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "a.b/c" has its slash at 3 and its dot
    // at 1, and stays whole.
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return path;
    return path.substr(0, dot);
}

std::string GetLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::vector<std::string> FindSeparatedPathComponents(const char* path, size_t length, char separator)
{
    std::vector<std::string> components;
    size_t start = 0;
    while (start < length)
    {
        // memchr is bounded by the remaining length, so the text needs no terminating zero.
        const void* found = memchr(path + start, separator, length - start);
        size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - path) : length;
        // Doubled, leading and trailing separators give empty ranges, which are dropped: "a//b"
        // yields "a" and "b".
        if (end > start)
            components.emplace_back(path + start, end - start);
        if (found == nullptr)
            break;
        start = end + 1;
    }
    return components;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    std::string parent = DeleteLastPathNameComponent(path);
    if (IsDirectoryCreated(parent))
    {
        if (IsDirectoryCreated(path))
            return true;
        // A plain file of that name blocks the directory, so this fails and leaves the file alone.
        if (IsFileCreated(path))
            return false;
        return CreateDirectory(path);
    }
    if (path.find('/') == std::string::npos)
        return false;
    if (!CreateDirectoryRecursive(parent))
        return false;
    // The parent has now been made, so this second pass takes the branch above.
    return CreateDirectoryRecursive(path);
}
