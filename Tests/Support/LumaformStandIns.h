#pragma once
// What tests set on the shader language's stand-ins (issue 41 replaces them).

namespace Lumaform { class SubShader; }

// The stand-in support test answers false for a sub-shader marked here.
void MarkStandInSubShaderUnsupported(const Lumaform::SubShader* subShader);
// The names each stand-in sub-shader reports as read by its render states.
void SetStandInStateBlockProperty(const Lumaform::SubShader* subShader, int nameID);
// How many stand-in sub-shaders collected their channels.
int StandInCollectedChannelCount();
