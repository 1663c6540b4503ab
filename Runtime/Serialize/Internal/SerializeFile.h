// The little file access the block sources need: absolute paths, length, positioned reads.
// Kept private to the module until the engine's file layer replaces it.
#pragma once

#include <cstddef>
#include <string>

class SerializeFile
{
public:
    SerializeFile() = default;
    ~SerializeFile() { Close(); }
    SerializeFile(const SerializeFile&) = delete;
    SerializeFile& operator=(const SerializeFile&) = delete;

    bool OpenForRead(const std::string& path);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }
    // The errno of the last failed open, 0 after one that succeeded.
    int OpenError() const { return m_OpenError; }
    // Reads size bytes at position; answers the number of bytes read (short at the end or on failure).
    size_t Read(size_t position, void* data, size_t size);

private:
    int m_Fd = -1;
    int m_OpenError = 0;
};

std::string SerializePathToAbsolutePath(const std::string& path);
// Length of a file in bytes; 0 when it cannot be queried.
size_t SerializeGetFileLength(const std::string& path);
bool SerializeIsFileCreated(const std::string& path);
