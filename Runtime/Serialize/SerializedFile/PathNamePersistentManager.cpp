/*
 * Hands out the file indices of the persistent manager: a path gets the next free index when it is
 * first registered and keeps it from then on. Lookup goes through a lower-case key, while the
 * spelling registered first is stored and later used to open the file. Each new path also calls
 * AddStream, so the path list and the per-file lists of the base class grow together and one index
 * fits them all.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string ToLowerASCII(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        // Only A to Z change: the bytes of a multi-byte UTF-8 character lie outside that range and
        // stay intact.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}
} // namespace

PathNamePersistentManager::PathNamePersistentManager(int cacheCount) : PersistentManager(cacheCount)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    std::string key = ToLowerASCII(path);
    std::map<std::string, int>::const_iterator found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int fileIndex = int(m_PathNames.size());
    // The index is the list length before the push: with three paths known, the next one gets 3.
    // The key is moved from here and must not be read afterwards.
    m_PathToIndex.insert(std::make_pair(std::move(key), fileIndex));
    m_PathNames.push_back(path);
    AddStream();
    return fileIndex;
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& file, bool create)
{
    return InsertPathNameInternal(file.pathName, create);
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int fileIndex)
{
    AssertMsg(fileIndex >= 0 && fileIndex < int(m_PathNames.size()), "PathNamePersistentManager: no file index %d", fileIndex);
    return fileIndex >= 0 && fileIndex < int(m_PathNames.size()) ? m_PathNames[size_t(fileIndex)] : std::string();
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int fileIndex)
{
    FileIdentifier file;
    file.pathName = PathIDToPathNameInternal(fileIndex);
    file.type = 0;
    return file;
}

void InitPathNamePersistentManager()
{
    AssertMsg(GetPersistentManagerPtr() == nullptr, "InitPathNamePersistentManager: the persistent manager exists already");
    SetPersistentManager(QUARN_NEW(PathNamePersistentManager, kMemManager)(2));
}
