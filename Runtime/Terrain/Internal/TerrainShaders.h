#pragma once

// The terrain's shaders, found by name through the shader name registry (null without one).

#include "Runtime/Shaders/ScriptMapper.h"

namespace TerrainShaders
{
inline const char kMissingShaders[] =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";

inline Shader* Find(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}
} // namespace TerrainShaders
