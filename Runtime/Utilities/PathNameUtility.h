#pragma once
// Path names are plain strings with "/" as the only separator. Everything here except
// CreateDirectoryRecursive works on the strings alone.

#include <stddef.h>
#include <string>
#include <vector>

// a and b joined with exactly one "/" at the seam (runs of "/" inside a stay).
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension; an empty extension leaves path unchanged.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);
// The text after the last "." of the last component; empty when that component has none.
std::string GetPathNameExtension(const std::string& path);
// The path without its extension and its "."; unchanged when the last component has none.
std::string DeletePathNameExtension(const std::string& path);
// The text after the last "/"; the whole path when it has none.
std::string GetLastPathNameComponent(const std::string& path);
// The text before the last "/"; empty when the path has none.
std::string DeleteLastPathNameComponent(const std::string& path);
// The non-empty components between separators, in order.
std::vector<std::string> FindSeparatedPathComponents(const char* path, size_t length, char separator);

// Creates the directory and every missing parent; true when it exists afterwards.
bool CreateDirectoryRecursive(const std::string& path);
