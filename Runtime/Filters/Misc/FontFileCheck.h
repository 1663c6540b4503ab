#pragma once

// Font files come from outside: before FreeType opens one, the layout FreeType would otherwise
// accept half-read is checked here. For the SFNT formats (TrueType, OpenType and their
// collections) the collection header, the face's offset and every table record must lie within
// the file; other formats are left to FreeType's own checks.

#include <cstddef>
#include <string>

// The bytes of a font file in memory.
bool FontTablesWithinData(const unsigned char* data, size_t size, int faceIndex);
// A font file on disk; only its headers are read.
bool FontTablesWithinFile(const std::string& path, int faceIndex);
