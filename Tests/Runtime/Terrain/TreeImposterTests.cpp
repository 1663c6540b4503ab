// The imposter texture's cells and width, when a turning camera calls for new pictures, and the
// billboard factors of a pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeImposter.h"

namespace
{
float Radians(float degrees)
{
    return degrees * float(M_PI) / 180.0f;
}
} // namespace

TEST(TreeImposter, CellsLieSideBySideInTheNearestPowerOfTwo)
{
    // Widths follow a cell of aspect 1 taking 256 texels: 0.5 needs 128, three cells capped at 1
    // need 768 and get 1024, and ten need 2560, which is nearer to 2048 than to 4096, so the cells
    // shrink to fit.
    const struct
    {
        std::vector<float> aspects;
        int width;
    } cases[] = {{{0.5f}, 128}, {{1, 1.5f, 3}, 1024}, {std::vector<float>(10, 1.0f), 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        TreeDatabase database(nullptr);
        for (float aspect : c.aspects)
        {
            database.GetPrototypes().push_back(new TreeDatabase::Prototype());
            database.GetPrototypes().back()->treeAspectRatio = aspect;
        }
        std::vector<RectT<float> > areas;
        EXPECT_EQ(c.width, TreeImposter::LayoutCells(database, areas));
        ASSERT_EQ(c.aspects.size(), areas.size());
        // Equal cells (aspects capped at 1) one after the other, a texel in from each side.
        for (size_t i = 1; i < areas.size(); ++i)
            EXPECT_FLOAT_EQ(areas[i - 1].x + areas[i - 1].width + 2.0f / float(c.width), areas[i].x);
    }
    // With a single cell the loop above has no pair to compare, so its rectangle is checked here
    // in full.
    TreeDatabase one(nullptr);
    one.GetPrototypes().push_back(new TreeDatabase::Prototype());
    one.GetPrototypes().back()->treeAspectRatio = 0.5f;
    std::vector<RectT<float> > areas;
    TreeImposter::LayoutCells(one, areas);
    EXPECT_EQ(RectT<float>(1.0f / 128, 0, 128.0f / 129 - 2.0f / 128, 1), areas[0]);
}

TEST(TreeImposter, PicturesAreRetakenAfterATenthOfADegreeSinceTheLastOnes)
{
    const float never = std::numeric_limits<float>::infinity();
    // Infinite last angles stand for no pictures taken yet: any real angle differs from them by
    // more than the threshold.
    EXPECT_TRUE(TreeImposter::AnglesChanged(never, never, 0, 0));
    // Steps of 0.04 add up to 0.12 at the third frame, which renders and restarts the count, so
    // the next picture comes at 0.24. A step of 0.2 passes the threshold at once.
    const struct
    {
        float stepDegrees;
        std::vector<bool> renders;
    } turns[] = {{0.04f, {false, false, true, false, false, true}}, {0.2f, {true, true, true}}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.stepDegrees);
        float last = 0;
        std::vector<bool> renders;
        for (size_t frame = 1; frame <= turn.renders.size(); ++frame)
        {
            const float yaw = Radians(turn.stepDegrees * float(frame));
            const bool render = TreeImposter::AnglesChanged(0, last, 0, yaw);
            renders.push_back(render);
            // Moves only on a render. Updated per frame, it would keep the difference at 0.04 and
            // a slow turn would never get new pictures.
            if (render)
                last = yaw;
        }
        EXPECT_EQ(turn.renders, renders);
    }
    // Across the full turn: 359.95 and 0.01 degrees are 0.06 apart.
    EXPECT_FALSE(TreeImposter::AnglesChanged(Radians(359.95f), 0, Radians(0.01f), 0));
}

TEST(TreeImposter, BillboardFactorsFollowThePitch)
{
    // The angle factor is 1 - cos(pitch), about 0.134 at 30 degrees. The offset factor stays at
    // 0.1 for shallow pitches and reaches 1 looking straight down. 350 degrees has to count as
    // -10, not as a pitch steeper than 90.
    const struct
    {
        float degrees;
        float angleFactor;
        float offsetFactor;
    } cases[] = {{30, 1 - std::cos(Radians(30)), 0.1f}, {65, 1 - std::cos(Radians(65)), 0.5f}, {90, 1, 1},
                 {350, 1 - std::cos(Radians(-10)), 0.1f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        float angleFactor = 0, offsetFactor = 0;
        TreeImposter::GetBillboardParams(Radians(c.degrees), angleFactor, offsetFactor);
        EXPECT_NEAR(c.angleFactor, angleFactor, 1e-5f);
        EXPECT_NEAR(c.offsetFactor, offsetFactor, 1e-5f);
    }
}
