#include "Runtime/GfxDevice/FixedFunctionState.h"

#include <tuple>

namespace ffp
{
namespace
{
// Orders by the leading fields, then by the per-unit fields of the units in use (the unit counts
// are among the leading fields, so both states use the same units when it gets there).
template<class Fields>
bool LessThen(const Fields& a, const Fields& b, const FfpState& x, const FfpState& y)
{
    if (a != b)
        return a < b;
    for (int i = 0; i < x.texUnitCount && i < kMaxFFPTextureUnits; ++i)
    {
        const auto unitX = std::tie(x.texGenModes[i], x.colorCombiners[i], x.alphaCombiners[i]);
        const auto unitY = std::tie(y.texGenModes[i], y.colorCombiners[i], y.alphaCombiners[i]);
        if (unitX != unitY)
            return unitX < unitY;
    }
    return false;
}

auto VertexFields(const FfpState& s)
{
    return std::tie(s.lightTypes, s.texMatrices, s.cubeUnits, s.texUnitCount, s.lightCount, s.fogMode, s.flags);
}
auto FragmentFields(const FfpState& s)
{
    return std::tie(s.cubeUnits, s.texUnitCount, s.fogMode, s.alphaTest);
}
auto FullFields(const FfpState& s)
{
    return std::tie(s.lightTypes, s.texMatrices, s.cubeUnits, s.texUnitCount, s.lightCount, s.fogMode, s.alphaTest,
                    s.flags);
}
} // namespace

bool VertexStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    return LessThen(VertexFields(a), VertexFields(b), a, b);
}

bool FragmentStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    return LessThen(FragmentFields(a), FragmentFields(b), a, b);
}

bool FullStateCompare::operator()(const FfpState& a, const FfpState& b) const
{
    return LessThen(FullFields(a), FullFields(b), a, b);
}
} // namespace ffp
