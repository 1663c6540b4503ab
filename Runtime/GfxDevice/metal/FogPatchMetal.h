#pragma once
// Fog for translated Metal programs, which have none of their own: the vertex function gains the
// fog factor as a varying from the fog parameters at vertex buffer 6, the fragment function mixes
// the fog colour at fragment buffer 1 by it. Each patch is false, the text then unusable, when a
// marker of the translator's conventions is missing.

#include <string>

// Modes 1 linear, 2 exponential, 3 exponential squared; any other adds no computation.
bool PatchVertexShaderFogMetal(std::string& source, int fogMode);
// The same text for every fog mode.
bool PatchPixelShaderFogMetal(std::string& source);
// Adds "  half fogVar;\n" at the end of the vertex output or fragment input structure.
bool InsertFogVaryingMetal(std::string& source, bool isVertex);
