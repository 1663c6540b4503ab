/*
 * Checks the screen memory arithmetic of GfxDeviceStats and the copying of its counters and frame
 * times. A fake clock replaces the time source, so elapsed times are known in advance. Saving goes
 * through a second stats object: copy the draw and client parts out, reset both, copy both back.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
double g_Now = 0.0;
double ReadNow() { return g_Now; }

// Installs the fake time source for its own lifetime, so it has to exist before the first frame is
// measured and until the last one is.
struct StatsClock
{
    // Starting at 10 instead of 0 makes an absolute time mistaken for an elapsed one stand out, as
    // 10.5 in place of 0.5.
    StatsClock() { g_Now = 10.0; SetTimeSinceStartupSource(&ReadNow); }
    ~StatsClock() { SetTimeSinceStartupSource(nullptr); }
    void Advance(double seconds) { g_Now += seconds; }
};
} // namespace

TEST(GfxDeviceStats, ScreenBytesFollowTheStoredCounts)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 49152);

    // Negative samples keep 0, which counts as one sample.
    stats.SetScreenParams(320, 480, 4, 4, 2, -1);
    EXPECT_EQ(stats.GetScreenStats().antiAliasing, 0);
    // One sample gives 4 + 1 * (4 + 2) = 10 bytes per pixel, times 320 * 480 = 153600 pixels.
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 1536000);

    // Negative byte counts keep the stored ones; samples multiply back and depth bytes.
    stats.SetScreenParams(100, 10, -1, -1, -1, 4);
    EXPECT_EQ(stats.GetScreenStats().depthBPP, 2);
    // The kept byte counts are 4, 4 and 2. Four samples make 4 + 4 * 6 = 28 bytes per pixel, 28000
    // in all.
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 100 * 10 * (4 + 4 * (4 + 2)));

    // 0 samples is a value of its own: it replaces the 4 and counts as one sample.
    stats.SetScreenParams(100, 10, -1, -1, -1, 0);
    EXPECT_EQ(stats.GetScreenStats().antiAliasing, 0);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 100 * 10 * (4 + 1 * (4 + 2)));
}

TEST(GfxDeviceStats, SaveResetRestoreGivesTheCountersBack)
{
    StatsClock clock;
    GfxDeviceStats current, saved;
    current.ResetFrame();
    current.AddDrawCall(12, 36);
    current.AddDrawCall(2, 4);
    current.GetBatchStats().batches = 3;
    current.GetClientStats().counters[4] = 9;
    current.DrawTime() = 77;
    current.BeginFrameStats();
    EXPECT_TRUE(current.IsInsideFrame());
    clock.Advance(0.5);
    current.EndRenderFrameStats();
    // A second begin starts the client measurement at 10.5, so it covers just the 0.25 seconds
    // that follow and not the render frame.
    current.BeginFrameStats();
    clock.Advance(0.25);
    current.EndClientFrameStats();
    EXPECT_FALSE(current.IsInsideFrame());

    // Draw and client counters are copied and reset by separate calls, so a full save or restore
    // needs both.
    saved.CopyAllDrawStats(current);
    saved.CopyClientStats(current);
    current.ResetFrame();
    current.ResetClientStats();
    EXPECT_EQ(current.GetDrawStats().calls, 0);
    EXPECT_EQ(current.GetClientStats().counters[4], 0);
    EXPECT_EQ(current.GetClientFrameTime(), 0.0f);

    current.CopyAllDrawStats(saved);
    current.CopyClientStats(saved);
    EXPECT_EQ(current.GetDrawStats().calls, 2);
    // Both draw calls add up: 12 + 2 triangles and 36 + 4 vertices.
    EXPECT_EQ(current.GetDrawStats().tris, 14);
    EXPECT_EQ(current.GetDrawStats().verts, 40);
    EXPECT_EQ(current.GetBatchStats().batches, 3);
    EXPECT_EQ(current.GetClientStats().counters[4], 9);
    EXPECT_EQ(current.DrawTime(), 77);
    EXPECT_FLOAT_EQ(current.GetRenderFrameTime(), 0.5f);
    EXPECT_FLOAT_EQ(current.GetClientFrameTime(), 0.25f);
}
