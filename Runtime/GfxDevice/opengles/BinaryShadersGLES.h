#pragma once
// The binary program cache: linked programs stored as driver binaries in a private folder under
// the application's temporary cache folder, so a later run loads them instead of compiling.
// File format: the 4-byte binary format word, then the driver's program binary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The cache folder ending in "/QuarnShaderCache/", or null while there is none.
extern const char* g_ShaderCachePathGLES;

// Whether the binary program cache can be used with the current context; when it can, sets the
// cache folder and creates it (owner-only access) when missing.
bool InitBinaryShadersSupportGLES();

// The cache file of a program: its folder followed by 32 hex characters of a 128-bit hash of both
// texts, the fog index and the driver's renderer and version strings. Empty without a folder.
std::string GetBinaryProgramPathGLES(const std::string& vertexText, const std::string& fragmentText, int fogIndex);

// Reads a cache file; false when it is missing, or shorter than its format word or longer than
// GL takes (such a file is deleted).
bool ReadBinaryProgramGLES(const std::string& path, uint32_t* format, std::vector<uint8_t>* binary);
// Writes a cache file through a temporary file renamed into place; failures are silent (the
// program is simply compiled again next time).
void WriteBinaryProgramGLES(const std::string& path, uint32_t format, const void* binary, size_t length);
void DeleteBinaryProgramGLES(const std::string& path);
