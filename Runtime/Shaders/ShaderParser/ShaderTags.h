// Shader tag names interned into small ids, in order of first use; names compare ignoring case.
#pragma once

#include <string>

int GetShaderTagID(const std::string& name);
// The name as first written, or "<unknown tag>".
std::string GetShaderTagName(int id);
