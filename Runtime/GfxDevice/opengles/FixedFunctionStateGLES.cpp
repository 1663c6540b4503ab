/*
 * Gives FfpState three orderings, for the vertex text, the fragment text and the linked pair. Each
 * compares whole-state fields first and per-unit fields last, and two states count as equal when
 * neither sorts before the other. A field that changes a generated text must therefore be in the
 * matching ordering, or two different shaders would share one key.
 */
#include "Runtime/GfxDevice/opengles/FixedFunctionStateGLES.h"

namespace ffp
{
namespace
{
// -1, 0 or 1 over the per-unit fields of the units both states use (the counts compared equal).
int ComparePerUnit(const FfpState& a, const FfpState& b)
{
    for (int i = 0; i < a.texUnitCount && i < kMaxFFPTextureUnits; ++i)
    {
        if (a.texGenModes[i] != b.texGenModes[i])
            return a.texGenModes[i] < b.texGenModes[i] ? -1 : 1;
        if (a.colorCombiners[i] != b.colorCombiners[i])
            return a.colorCombiners[i] < b.colorCombiners[i] ? -1 : 1;
        if (a.alphaCombiners[i] != b.alphaCombiners[i])
            return a.alphaCombiners[i] < b.alphaCombiners[i] ? -1 : 1;
    }
    return 0;
}

// Returns only on a difference, so the first unequal field decides and equal ones fall through.
#define FFP_COMPARE_FIELD(field)      \
    if (a.field != b.field)           \
        return a.field < b.field;
} // namespace

bool VertexStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    FFP_COMPARE_FIELD(lightTypes)
    FFP_COMPARE_FIELD(texMatrices)
    FFP_COMPARE_FIELD(cubeUnits)
    FFP_COMPARE_FIELD(texUnitCount)
    FFP_COMPARE_FIELD(lightCount)
    FFP_COMPARE_FIELD(fogMode)
    FFP_COMPARE_FIELD(flags)
    return ComparePerUnit(a, b) < 0;
}

// Lights, matrices and flags are left out because BuildFShaderSource does not read them.
bool FragmentStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    FFP_COMPARE_FIELD(cubeUnits)
    FFP_COMPARE_FIELD(texUnitCount)
    FFP_COMPARE_FIELD(fogMode)
    FFP_COMPARE_FIELD(alphaTest)
    return ComparePerUnit(a, b) < 0;
}

bool FullStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    FFP_COMPARE_FIELD(lightTypes)
    FFP_COMPARE_FIELD(texMatrices)
    FFP_COMPARE_FIELD(cubeUnits)
    FFP_COMPARE_FIELD(texUnitCount)
    FFP_COMPARE_FIELD(lightCount)
    FFP_COMPARE_FIELD(fogMode)
    FFP_COMPARE_FIELD(alphaTest)
    FFP_COMPARE_FIELD(flags)
    return ComparePerUnit(a, b) < 0;
}

#undef FFP_COMPARE_FIELD
} // namespace ffp
