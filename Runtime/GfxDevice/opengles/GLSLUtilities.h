#pragma once
// GLSL ES source text routines of the OpenGL ES back ends: fog patching (OpenGL ES has no
// fixed-function fog), version and directive scanning, parameter-array names, replacement.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <string>

// Patches both texts in place into the fogged variant for fogMode. False when an anchor is
// missing; the texts may then be partly changed, so patch copies and drop them on failure.
bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, FogMode fogMode,
                        bool useOptimizedFog);
// Whether the vertex shader leaves room for the two varyings of the per-vertex variant.
bool CanUseOptimizedFogCodeGLES(const std::string& vertexSource);

// The number of a "#version" directive leading the text from pos, else 0.
int ParseGLSLVersion(const std::string& source, size_t pos);
// The first position from pos that is neither whitespace nor inside a preprocessor line.
size_t SkipGLSLDirectives(const std::string& source, size_t pos);
// Moves pos past the next ';' and any line breaks after it; false when that reaches the end.
bool SkipUntilStatementEnd(const std::string& source, size_t& pos);

bool IsShaderParameterArray(const char* name, size_t length, int arraySize, bool* endsWithZeroIndex);

// Replaces every occurrence of find from startPos on; replacements are not searched again.
void replace_string(std::string& text, const std::string& find, const char* replacement, size_t startPos = 0);
void replace_string(std::string& text, const std::string& find, const std::string& replacement,
                    size_t startPos = 0);
