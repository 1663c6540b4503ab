#pragma once

// The persistent manager of the player: it identifies serialized files by path name and gives each
// distinct path (ignoring ASCII case) a file index in the order paths are first met. Indices are
// never reused or removed.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& file, bool create) override;
    int InsertPathNameInternal(const std::string& path, bool create) override;
    // The path in the spelling first given.
    std::string PathIDToPathNameInternal(int fileIndex) override;
    FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) override;

private:
    std::map<std::string, int> m_PathToIndex; // keys lower-cased
    std::vector<std::string> m_PathNames;
};

// Creates the process-wide manager (two cache blocks per disk file); CleanupPersistentManager destroys it.
void InitPathNamePersistentManager();
