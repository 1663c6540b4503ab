#pragma once
// Stand-in until issue 41: the shader language's texture environments, property look-ups and
// sub-shaders, as far as property sheets, value collection and internal shaders use them. The
// calls below let tests say what the stand-in sub-shaders report.

namespace Lumaform { class SubShader; }

// The stand-in support test answers false for a sub-shader marked here.
void MarkStandInSubShaderUnsupported(const Lumaform::SubShader* subShader);
// The names each stand-in sub-shader reports as read by its render states.
void SetStandInStateBlockProperty(const Lumaform::SubShader* subShader, int nameID);
// How many stand-in sub-shaders collected their channels.
int StandInCollectedChannelCount();
