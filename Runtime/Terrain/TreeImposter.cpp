/*
 * Shares one texture row among the prototypes by aspect, tells from the camera angles when its
 * pictures are stale, and turns their pitch into billboard factors. No state is kept here: the
 * caller stores the last angles.
 */
#include "Runtime/Terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
float Wrap(float d)
{
    const float twoPi = float(2 * M_PI);
    float r = d - std::floor(d / twoPi) * twoPi;
    if (r > float(M_PI))
        r -= twoPi;
    return r;
}
} // namespace

int TreeImposter::LayoutCells(const TreeDatabase& database, std::vector<RectT<float> >& areas)
{
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    std::vector<float> aspects(prototypes.size());
    float sum = 0;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        aspects[i] = std::min(prototypes[i]->treeAspectRatio, 1.0f);
        sum += float(kCellSize) * aspects[i] + 1;
    }
    const uint32_t f = uint32_t(sum + 0.5f);
    uint32_t g = 1;
    while (g < f)
        g *= 2;
    // Two cells of aspect 1 sum to 2 * 257 = 514; g stops at 1024, and as 514 - 512 is less than
    // 1024 - 514 the width is 512.
    int width = f - g / 2 < g - f ? int(g / 2) : int(g);
    width = std::min(width, kMaxTextureWidth);

    areas.resize(prototypes.size());
    float x = 0;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const float m = float(kCellSize) * aspects[i] / sum;
        areas[i] = RectT<float>(x + 1.0f / float(width), 0, m - 2.0f / float(width), 1);
        x += m;
    }
    return width;
}

bool TreeImposter::AnglesChanged(float lastPitch, float lastYaw, float pitch, float yaw)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float tenthOfADegree = 0.00174533f;
    // Written as not-less-than so that a NaN difference also counts as a change.
    return lastPitch == infinity || lastYaw == infinity || !(std::fabs(Wrap(pitch - lastPitch)) < tenthOfADegree) ||
           !(std::fabs(Wrap(yaw - lastYaw)) < tenthOfADegree);
}

void TreeImposter::GetBillboardParams(float pitch, float& angleFactor, float& offsetFactor)
{
    float deg = pitch * 0.5f / float(M_PI) * 360.0f;
    if (deg > 90)
        deg -= 360;
    angleFactor = 1 - std::cos(deg / 360.0f * float(2 * M_PI));
    if (std::fabs(deg) < 40)
    {
        offsetFactor = 0.1f;
        return;
    }
    // 40 degrees gives u = 0, 65 gives 0.5 and 90 gives 1; the floor of 0.1 joins the low end to
    // the branch above.
    const float u = std::min(std::max((std::fabs(deg) - 40) / 50, 0.0f), 1.0f);
    offsetFactor = std::max(0.1f, 3 * u * u - 2 * u * u * u);
}
