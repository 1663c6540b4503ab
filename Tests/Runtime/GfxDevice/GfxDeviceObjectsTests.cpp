/*
 * Asks a DeviceStateCache for state objects and compares the returned pointers, so sharing is
 * judged by identity and by the count of objects per kind. Equal descriptions must lead to one
 * object and a changed field to another. A back end may pass a builder function to get a derived
 * object, which later requests for the same description then share. The last test pins the field
 * values that a fresh description starts with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

namespace
{
// Fills the storage with garbage before building, as a stack slot left by other code would be.
template <class T>
T* BuildOnDirtyBytes(unsigned char* storage)
{
    // The caller's array must hold sizeof(T) bytes at T's alignment; the tests pass 64 bytes
    // aligned to 8.
    std::memset(storage, 0xAB, sizeof(T));
    return new (storage) T();
}

struct DerivedBlend : DeviceBlendState
{
    // A value the base type lacks, so reading 42 back shows that the object came from
    // BuildDerived.
    int derived = 42;
};
DeviceBlendState* BuildDerived(const GfxBlendState&) { return new DerivedBlend(); }
} // namespace

TEST(DeviceStateCache, EqualDescriptionsShareOneObject)
{
    DeviceStateCache cache;
    alignas(8) unsigned char a[64], b[64];

    GfxBlendState* blendA = BuildOnDirtyBytes<GfxBlendState>(a);
    GfxBlendState* blendB = BuildOnDirtyBytes<GfxBlendState>(b);
    blendA->srcBlend = blendB->srcBlend = kBlendSrcAlpha;
    DeviceBlendState* first = cache.Create(*blendA);
    EXPECT_EQ(cache.Create(*blendB), first);
    EXPECT_EQ(first->sourceState.srcBlend, kBlendSrcAlpha);
    // One field differs now, 7 instead of the default 15, so three requests end in two blend
    // objects.
    blendB->renderTargetWriteMask = 7;
    DeviceBlendState* second = cache.Create(*blendB);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.BlendCount(), 2u);

    // The filler bytes of bool fields are part of the value, so dirty stack bytes cannot split it.
    GfxDepthState* depthA = BuildOnDirtyBytes<GfxDepthState>(a);
    // Depth and stencil descriptions are built over the same two arrays, so blendA and blendB must
    // not be read from here on.
    GfxDepthState* depthB = BuildOnDirtyBytes<GfxDepthState>(b);
    EXPECT_EQ(cache.Create(*depthA), cache.Create(*depthB));
    GfxStencilState* stencilA = BuildOnDirtyBytes<GfxStencilState>(a);
    GfxStencilState* stencilB = BuildOnDirtyBytes<GfxStencilState>(b);
    EXPECT_EQ(cache.Create(*stencilA), cache.Create(*stencilB));
    // The request for A finds the object made above and the one for B adds a second, hence the
    // stencil count of 2.
    stencilB->writeMask = 0x0F;
    EXPECT_NE(cache.Create(*stencilA), cache.Create(*stencilB));
    GfxRasterState raster;
    raster.depthBias = 1;
    // The temporary copy has its own address, so a match shows that the lookup goes by content.
    EXPECT_EQ(cache.Create(raster), cache.Create(GfxRasterState(raster)));
    EXPECT_EQ(cache.DepthCount(), 1u);
    EXPECT_EQ(cache.StencilCount(), 2u);
    EXPECT_EQ(cache.RasterCount(), 1u);
}

TEST(DeviceStateCache, BackEndBuildersMakeTheirObjectOnce)
{
    DeviceStateCache cache;
    GfxBlendState blend;
    DeviceBlendState* made = cache.Create(blend, &BuildDerived);
    ASSERT_NE(dynamic_cast<DerivedBlend*>(made), nullptr);
    EXPECT_EQ(static_cast<DerivedBlend*>(made)->derived, 42);
    EXPECT_EQ(made->sourceState.renderTargetWriteMask, 15);
    // A second run of the builder would give another address while the first object is still
    // alive.
    EXPECT_EQ(cache.Create(blend, &BuildDerived), made);
}

TEST(DeviceStateDefaults, FreshDescriptionsMatchTheDeviceDefaults)
{
    GfxBlendState blend;
    EXPECT_EQ(blend.srcBlend, kBlendOne);
    EXPECT_EQ(blend.dstBlend, kBlendZero);
    EXPECT_EQ(blend.renderTargetWriteMask, 15);
    GfxDepthState depth;
    EXPECT_TRUE(depth.depthWrite);
    EXPECT_EQ(depth.depthFunc, kFuncLess);
    GfxStencilState stencil;
    EXPECT_FALSE(stencil.stencilEnable);
    EXPECT_EQ(stencil.readMask, 255);
    EXPECT_EQ(stencil.stencilFuncBack, kFuncAlways);
    GfxRasterState raster;
    EXPECT_EQ(raster.cullMode, kCullBack);
}
