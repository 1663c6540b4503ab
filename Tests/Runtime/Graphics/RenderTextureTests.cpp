// Render textures and the temporary pool on a device that makes plain surface records: creation and
// its refusals, the setters, the stored form, binding, grabbing and the pool's reuse and collection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;

namespace
{
// What one surface request asked for. The format is a colour format or a depth format depending on
// the color flag, and a textureID of 0 means the surface is not tied to a texture that can be
// sampled. The surface pointer identifies the record that was handed out, so a test can compare it
// with the target of a later grab.
struct SurfaceRecord
{
    bool color;
    uint32_t textureID;
    int width, height, samples, format;
    uint32_t flags;
    RenderSurfaceBase* surface;
};

// The rectangle as it reaches the device, after the render texture has clipped it, with the colour
// surface that receives the copy.
struct GrabRecord
{
    RenderSurfaceBase* target;
    int x, y, width, height;
};

// Hands out plain surface records and keeps what was asked of it; bottom-up texture coordinates
// like the OpenGL ES devices.
class SurfaceDevice : public TextureRecordingDevice
{
public:
    SurfaceDevice() { m_UsesOpenGLTextureCoords = true; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                 TextureDimension, int format, uint32_t flags) override
    {
        return Make(true, texture, width, height, samples, format, flags);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension, int depthFormat, uint32_t flags) override
    {
        // A refusal returns an empty handle and adds nothing to the made list, so that list shows
        // just the surfaces that came into being.
        return refuseDepth ? RenderSurfaceHandle() : Make(false, texture, width, height, samples, depthFormat, flags);
    }
    // Only the caller's handle is cleared. The record stays in m_Surfaces as long as the device
    // lives, so pointers kept by the test can still be compared after a release.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        ++destroyed;
        surface.Reset();
    }
    bool IsRenderTargetConfigValid(unsigned width, unsigned height, int format, int depthFormat) override
    {
        // Noted before the answer is given, so refused sizes appear as well and the list shows the
        // whole sequence of attempts made by Create.
        asked.push_back(std::to_string(width) + "x" + std::to_string(height));
        // With refuseAll off, the base class decides, using the limits the fixture put into
        // gGraphicsCaps.
        return !refuseAll && GfxDevice::IsRenderTargetConfigValid(width, height, format, depthFormat);
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        grabs.push_back(GrabRecord{color.object, x, y, width, height});
    }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override { ++resolves; }
    void DiscardContents(RenderSurfaceHandle& surface) override { discarded.push_back(surface.object); }

    std::vector<SurfaceRecord> made;
    std::vector<std::string> asked;
    std::vector<GrabRecord> grabs;
    std::vector<RenderSurfaceBase*> discarded;
    int destroyed = 0;
    int resolves = 0;
    bool refuseAll = false;
    bool refuseDepth = false;

private:
    RenderSurfaceHandle Make(bool color, TextureID texture, int width, int height, int samples, int format,
                             uint32_t flags)
    {
        // A list keeps its elements in place as it grows. In a vector, the next surface could move
        // the earlier ones and leave dangling the handles already given out.
        RenderSurfaceBase& surface = m_Surfaces.emplace_back();
        surface.textureID = texture;
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.colorSurface = color;
        made.push_back(SurfaceRecord{color, texture.m_ID, width, height, samples, format, flags, &surface});
        return RenderSurfaceHandle(&surface);
    }
    std::list<RenderSurfaceBase> m_Surfaces;
};

// Cameras and the render manager (window 800 x 600), render textures and the pool over the
// surface device; render textures up to 256, every render-texture format.
class RenderTextureTest : public CameraEngineTest
{
protected:
    void SetUp() override
    {
        // The capabilities are process-wide, so they are copied before the first change and put
        // back as the last step of TearDown. The device is installed before the base SetUp, and
        // the pool is made once the engine is running.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.maxRenderTextureSize = 256;
        gGraphicsCaps.npotRenderTextureLevel = 2;
        gGraphicsCaps.hasRenderTextureMips = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        CameraEngineTest::SetUp();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        // The pool goes first, while engine and device are both still present, because destroying
        // its textures gives their surfaces back to the device.
        RenderBufferManager::CleanupRenderBufferManager();
        CameraEngineTest::TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // Sets the size and nothing else, so the other properties keep their defaults. Those include
    // 32-bit colour and a depth buffer of four bytes per pixel, as the memory size test shows. No
    // surface exists until Create or a first use.
    RenderTexture* NewTexture(int width, int height)
    {
        RenderTexture* texture =
            CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }
    std::vector<int> Viewport() const
    {
        int v[4];
        m_Device.GetViewport(v);
        return std::vector<int>(v, v + 4);
    }

    SurfaceDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

// Lists just the top level of the type tree, in stored order. A nested structure such as
// m_TextureSettings therefore shows up as one name, without its members.
std::vector<std::string> FieldNames(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}
} // namespace

// ---- Create ----------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, CreateFitsTheDeviceLimitByHalvingPowersOfTwoAndRefusesOtherSizes)
{
    // The final size is checked for failures too, because halving changes the texture's own size
    // even when no attempt succeeds. The asked list holds the sizes the device was offered, in
    // order, and a null error means creation succeeds without a message.
    struct Case
    {
        int width, height, dimension;
        bool refuseAll;
        bool created;
        int finalWidth, finalHeight;
        std::vector<std::string> asked;
        const char* error;
    };
    // With a limit of 256, 1024 x 256 is refused, as is 512 x 128, and 256 x 64 is accepted, so
    // the ratio is kept. 300 is no power of two, so 300 x 200 is offered once and then fails. The
    // cube map with unequal sides fails before the device is asked, hence its empty list.
    const Case cases[] = {
        {300, 200, kTexDim2D, false, false, 300, 200, {"300x200"}, "RenderTexture.Create failed: requested size is too large."},
        {512, 512, kTexDim2D, false, true, 256, 256, {"512x512", "256x256"}, nullptr},
        {1024, 256, kTexDim2D, false, true, 256, 64, {"1024x256", "512x128", "256x64"}, nullptr},
        {128, 64, kTexDimCube, false, false, 128, 64, {},
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        // A device that refuses everything: the halving stops at 4 x 4.
        {16, 16, kTexDim2D, true, false, 4, 4, {"16x16", "8x8", "4x4"}, "RenderTexture.Create failed: requested size is too large."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // One device serves the whole loop, so without clearing, the records of earlier cases
        // would be counted in this one.
        m_Device.asked.clear();
        m_Device.made.clear();
        m_Device.refuseAll = c.refuseAll;
        RenderTexture* texture = NewTexture(c.width, c.height);
        texture->SetDimension(TextureDimension(c.dimension));
        // Starts after the texture has been set up, so the messages checked below come from Create
        // and the getters.
        LogCapture log;
        EXPECT_EQ(texture->Create(), c.created);
        EXPECT_EQ(texture->IsCreated(), c.created);
        EXPECT_EQ(texture->GetDataWidth(), c.finalWidth);
        EXPECT_EQ(texture->GetDataHeight(), c.finalHeight);
        EXPECT_EQ(m_Device.asked, c.asked);
        if (c.error != nullptr)
        {
            EXPECT_THAT(log.Messages(), ElementsAre(c.error));
            // Size refusals happen before the first surface is requested, so there is nothing to
            // destroy afterwards.
            EXPECT_TRUE(m_Device.made.empty());
        }
        else
        {
            EXPECT_EQ(log.EntryCount(), 0u);
            // Follows the size after halving, not the requested one: a 512 x 512 request ends with
            // 1/256.
            EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / float(c.finalWidth));
            EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / float(c.finalHeight));
        }
        DestroySingleObject(texture);
    }
}

// The size estimate's bytes per pixel of each colour format and each depth buffer format; depth and
// shadow-map colour bytes vanish where the device keeps those in the depth surface.
TEST_F(RenderTextureTest, SizeEstimateTakesEachFormatsBytesPerPixel)
{
    // Indexed by the numeric value of the colour format, and depthBytes likewise by depth format,
    // so the order of the entries matters. A new or moved format needs its entry at the same
    // position.
    const int colourBytes[] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
    const int depthBytes[] = {0, 2, 4};
    // Switched off so that depth and shadow-map formats count their colour bytes here; the last
    // check of the test turns it on.
    gGraphicsCaps.hasNativeDepthTexture = false;
    gGraphicsCaps.hasRenderTextureMips = true;
    // For example, colour format 2 with depth format 2 on 8 x 4 pixels gives 32 * (8 + 4) = 384
    // bytes.
    for (int format = 0; format < int(std::size(colourBytes)); ++format)
        for (int depth = 0; depth < int(std::size(depthBytes)); ++depth)
            EXPECT_EQ(RenderTexture::EstimateRenderTextureSize(8, 4, 1, RenderTextureFormat(format), depth, kTexDim2D, false),
                      8 * 4 * (colourBytes[format] + depthBytes[depth]))
                << "format " << format << ", depth " << depth;
    // Cube maps count six faces, volumes their slices, mipmaps a third more; the depth buffer once.
    EXPECT_EQ(RenderTexture::EstimateRenderTextureSize(8, 8, 1, RenderTextureFormat(0), 1, kTexDimCube, false), 8 * 8 * 4 * 6 + 8 * 8 * 2);
    // 64 pixels of 4 bytes make 256 per slice, three slices make 768, and the mip levels raise
    // that to 1024. Multiplying by 4 before dividing by 3 keeps the integer result exact.
    EXPECT_EQ(RenderTexture::EstimateRenderTextureSize(8, 8, 3, RenderTextureFormat(0), 0, kTexDim3D, true), 8 * 8 * 4 * 3 * 4 / 3);
    gGraphicsCaps.hasNativeDepthTexture = true;
    // Format 1 had 4 colour bytes per pixel above. Now just the 16-bit depth buffer remains: 32 *
    // 2 = 64 bytes.
    EXPECT_EQ(RenderTexture::EstimateRenderTextureSize(8, 4, 1, RenderTextureFormat(1), 1, kTexDim2D, false), 8 * 4 * 2);
}

TEST_F(RenderTextureTest, NativeDepthTextureWithoutDepthBufferGetsSixteenBitsAndTheWarning)
{
    gGraphicsCaps.hasNativeDepthTexture = true;
    RenderTexture* texture = NewTexture(64, 64);
    texture->SetColorFormat(kRTFormatDepth);
    // Has to be set explicitly, because a new texture comes with a depth buffer and the warning
    // would then not be reached.
    texture->SetDepthFormat(kDepthFormatNone);
    LogCapture log;
    ASSERT_TRUE(texture->Create());
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                                        "buffer. Changing to a 16 bit depth buffer.");
    EXPECT_EQ(log.Entries()[0].mode, kWarning);
    EXPECT_EQ(log.Entries()[0].objectInstanceID, texture->GetInstanceID());
    // Create writes the replacement into the texture's own setting, so later size estimates and
    // getters see 16 bits as well.
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat16);
    // The records are in creation order, colour before depth. An assertion that stops the test is
    // used here because the lines below index both entries.
    ASSERT_EQ(m_Device.made.size(), 2u);
    EXPECT_EQ(m_Device.made[0].textureID, 0u) << "the colour surface is never sampled";
    EXPECT_EQ(m_Device.made[0].flags, 0x80u | 0x40u);
    EXPECT_EQ(m_Device.made[1].textureID, texture->GetTextureID().m_ID) << "the depth surface is the texture";
    EXPECT_EQ(m_Device.made[1].format, kDepthFormat16);
    // Only a 16-bit depth buffer is counted: the depth texture has no colour bytes.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 64 * 64 * 2);
}

TEST_F(RenderTextureTest, MultisampledTextureWithoutMultisampledTexturesHasAResolveSurfaceThatGrabsLandIn)
{
    // The device can render with several samples but cannot sample such a surface as a texture.
    // Create therefore needs a second, single-sample colour surface that carries the texture's
    // identifier, which makes three surfaces in total.
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.hasMultiSampleRenderToTexture = false;
    RenderTexture* texture = NewTexture(128, 64);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());
    ASSERT_EQ(m_Device.made.size(), 3u);
    // These references point into the device's vector, so they hold only as long as no further
    // surface is made during this test. The grabs below reuse the surfaces that already exist.
    const SurfaceRecord& color = m_Device.made[0];
    const SurfaceRecord& resolve = m_Device.made[1];
    const SurfaceRecord& depth = m_Device.made[2];
    EXPECT_TRUE(color.color);
    EXPECT_EQ(color.samples, 4);
    EXPECT_EQ(color.textureID, 0u);
    EXPECT_TRUE(resolve.color);
    EXPECT_EQ(resolve.samples, 1);
    EXPECT_EQ(resolve.textureID, texture->GetTextureID().m_ID);
    EXPECT_FALSE(depth.color);
    EXPECT_EQ(depth.samples, 4);

    // Grabs go to the resolve surface; a negative corner shortens the copy, and the size is capped at
    // the texture's whatever the corner (the copy starts there in the frame buffer, not in the texture).
    struct Grab
    {
        int x, y, width, height;
        int gx, gy, gw, gh;
    };
    // In the second row the corner -10, -4 moves to 0, 0 and the 50 x 20 copy loses the same
    // amounts, leaving 40 x 16. In the last row 300 x 200 is capped to 128 x 64, not to the 28 x
    // 14 that would remain if the corner were subtracted.
    const Grab grabs[] = {
        {0, 0, 128, 64, 0, 0, 128, 64},
        {-10, -4, 50, 20, 0, 0, 40, 16},
        {100, 50, 128, 64, 100, 50, 128, 64},
        {100, 50, 300, 200, 100, 50, 128, 64},
    };
    for (const Grab& g : grabs)
    {
        m_Device.grabs.clear();
        texture->GrabPixels(g.x, g.y, g.width, g.height);
        ASSERT_EQ(m_Device.grabs.size(), 1u);
        const GrabRecord& r = m_Device.grabs[0];
        // The target is the surface that can be sampled; pixels put into the multisampled one
        // would not be what the texture shows.
        EXPECT_EQ(r.target, resolve.surface);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{g.gx, g.gy, g.gw, g.gh}));
    }

    // The memory counts every sample, and leaves the device's total on release.
    EXPECT_EQ(m_Device.GetFrameStats().RenderTextureBytes(), int64_t(texture->GetRuntimeMemorySize()));
    // 8192 pixels at 4 colour and 4 depth bytes are 65536 bytes, and four samples make 262144. The
    // resolve surface adds nothing to this figure.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), (128 * 64 * 4 + 128 * 64 * 4) * 4);
    texture->Release();
    // Colour, resolve and depth surfaces are handed back one by one.
    EXPECT_EQ(m_Device.destroyed, 3);
    EXPECT_EQ(m_Device.GetFrameStats().RenderTextureBytes(), 0);
}

TEST_F(RenderTextureTest, MultisampledTextureWithoutAResolveSurfaceGrabsIntoItsColourSurface)
{
    // Without multisampling the texture is made with one sample and no resolve surface.
    RenderTexture* texture = NewTexture(32, 32);
    texture->SetAntiAliasing(2);
    // The texture has not been created yet; grabbing creates it first. Two surfaces then exist,
    // colour and depth, and the missing third shows that no resolve surface was made.
    texture->GrabPixels(0, 0, 32, 32);
    ASSERT_EQ(m_Device.made.size(), 2u) << "created on first use";
    EXPECT_EQ(m_Device.made[0].samples, 1);
    ASSERT_EQ(m_Device.grabs.size(), 1u);
    EXPECT_EQ(m_Device.grabs[0].target, m_Device.made[0].surface);
}

TEST_F(RenderTextureTest, FailedSurfaceLeavesNothingBehind)
{
    // Depth is requested after colour, so this failure arrives when one surface already exists and
    // Create has to give it back.
    m_Device.refuseDepth = true;
    RenderTexture* texture = NewTexture(64, 64);
    LogCapture log;
    EXPECT_FALSE(texture->Create());
    // A shorter text than the size refusals give: the configuration was accepted, and it was
    // making the surface that failed.
    EXPECT_THAT(log.Messages(), ElementsAre("RenderTexture.Create failed"));
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(m_Device.destroyed, 1) << "the colour surface made first";
    EXPECT_EQ(m_Device.GetFrameStats().RenderTextureBytes(), 0);
}

TEST_F(RenderTextureTest, MemorySizeOfAMipMappedTextureWithDepthBuffer)
{
    RenderTexture* texture = NewTexture(256, 256);
    texture->SetMipMap(true);
    // 256 * 256 * 4 is 262144 for the colour. The mip levels add a third of that, rounded down to
    // 87381, and the depth buffer adds 262144 without mip levels. The texture is not created here,
    // so the size comes from its description alone.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 262144 + 87381 + 262144);
    EXPECT_EQ(611669, texture->GetRuntimeMemorySize());
}

// Checks which setters report on a created texture and that a refused call leaves the old value in
// place. The cases run in order on one texture, so each relies on the earlier ones having changed
// nothing.
TEST_F(RenderTextureTest, SettersRefuseOnceCreatedWithTheirTexts)
{
    RenderTexture* texture = NewTexture(64, 64);
    // Accepted although multisampling has not been enabled yet: the setter checks the value
    // itself, not what the device can do.
    texture->SetAntiAliasing(2);
    {
        LogCapture log;
        // Three is rejected before creation as well, so this rule does not depend on the texture's
        // state. The block ends the capture here, keeping its message apart from those of the
        // cases below.
        texture->SetAntiAliasing(3);
        EXPECT_THAT(log.Messages(), ElementsAre("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    }
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.hasMultiSampleRenderToTexture = true;
    ASSERT_TRUE(texture->Create());

    struct Case
    {
        std::function<void()> call;
        const char* message; // null: silent
    };
    // Setting the width to its current 64 still reports, whereas dimension and anti-aliasing stay
    // silent when the value is unchanged. An anti-aliasing value of 3 gets the range message even
    // on a created texture, so the range is checked before the creation state.
    const Case cases[] = {
        {[&] { texture->SetWidth(64); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { texture->SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {[&] { texture->SetDepthFormat(kDepthFormat24); }, "Setting depth of render texture that is loaded not supported!"},
        {[&] { texture->SetColorFormat(kRTFormatRGB565); }, "Changing format of render texture that is loaded not supported!"},
        {[&] { texture->SetDimension(kTexDimCube); }, "Setting dimension of already created render texture is not supported!"},
        {[&] { texture->SetDimension(kTexDim2D); }, nullptr},
        {[&] { texture->SetAntiAliasing(4); }, "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { texture->SetAntiAliasing(2); }, nullptr},
        {[&] { texture->SetAntiAliasing(3); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {[&] { texture->SetMipMap(true); }, "Setting mipmap mode of render texture that is loaded not supported!"},
        {[&] { texture->SetSRGBReadWrite(false); }, "Changing srgb mode of render texture that is loaded not supported!"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        // A fresh capture per case, so that exactly one message, or none, can be expected.
        LogCapture log;
        cases[i].call();
        if (cases[i].message == nullptr)
            EXPECT_EQ(log.EntryCount(), 0u);
        else
            EXPECT_THAT(log.Messages(), ElementsAre(cases[i].message));
    }
    // The getters confirm that the refused calls had no effect: the height is still 64 after the
    // attempt to make it 32, and the samples are still 2.
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 64);
    EXPECT_EQ(texture->GetAntiAliasing(), 2);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);

    // A device without mip-mapped render textures reduces the request to the current value: silent.
    gGraphicsCaps.hasRenderTextureMips = false;
    LogCapture log;
    texture->SetMipMap(true);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(RenderTextureTest, StoredFormPutsTheDepthFormatFirstAndLoadingNormalisesTheDescription)
{
    RenderTexture* texture = NewTexture(64, 64);
    // The order of these names is the byte order of the stored form, which the loop below writes
    // by hand. Moving a field would break data already stored in this layout.
    EXPECT_THAT(FieldNames(*texture), ElementsAre("m_Name", "m_Width", "m_Height", "m_AntiAliasing", "m_DepthFormat",
                                                  "m_ColorFormat", "m_MipMap", "m_GenerateMips", "m_SRGB",
                                                  "m_TextureSettings"));
    EXPECT_EQ(texture->GetSettings().m_WrapMode, kTexWrapClamp);

    // The first two lines hold what is stored plus two outside conditions: the dimension and
    // whether the device filters half floats linearly. The fields beginning with out are the
    // values expected after loading.
    struct Case
    {
        int width, height, antiAliasing, colorFormat, dimension, wrap;
        bool mipMap, halfFloatLinear;
        int outWidth, outHeight, outAntiAliasing, outWrap;
        bool outMipMap;
        int outFilter;
    };
    const int kBilinear = kTexFilterBilinear, kPoint = kTexFilterNearest;
    // Sizes below 1 become 1, and anti-aliasing is held between 1 and 8: 0 gives 1, 12 gives 8,
    // but 3 stays 3. The depth format loses mip maps and repeat wrapping and gets point filtering.
    // A cube map takes its width as height, so 64 x 16 turns into 64 x 64. The width of 100, no
    // power of two, forces clamping.
    const Case cases[] = {
        {0, -5, 0, kRTFormatARGB32, kTexDim2D, kTexWrapRepeat, true, false, 1, 1, 1, kTexWrapRepeat, true, kBilinear},
        {64, 64, 12, kRTFormatARGB32, kTexDim2D, kTexWrapRepeat, false, false, 64, 64, 8, kTexWrapRepeat, false, kBilinear},
        {64, 64, 3, kRTFormatDepth, kTexDim2D, kTexWrapRepeat, true, false, 64, 64, 3, kTexWrapClamp, false, kPoint},
        {64, 16, 1, kRTFormatARGB32, kTexDimCube, kTexWrapRepeat, false, false, 64, 64, 1, kTexWrapRepeat, false, kBilinear},
        {100, 64, 1, kRTFormatARGB32, kTexDim2D, kTexWrapRepeat, false, false, 100, 64, 1, kTexWrapClamp, false, kBilinear},
        // Half-float targets sample with point filtering where the device cannot filter them linearly.
        {64, 64, 1, kRTFormatARGBHalf, kTexDim2D, kTexWrapRepeat, false, false, 64, 64, 1, kTexWrapRepeat, false, kPoint},
        {64, 64, 1, kRTFormatARGBHalf, kTexDim2D, kTexWrapRepeat, false, true, 64, 64, 1, kTexWrapRepeat, false, kBilinear},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        gGraphicsCaps.gles.hasHalfFloatLinear = c.halfFloatLinear;
        RenderTexture* loaded = NewTexture(8, 8);
        // The dimension is not among the stored fields, so it must be put on the object before the
        // bytes are read.
        loaded->SetDimension(TextureDimension(c.dimension));
        StoredBytes bytes;
        // Written in the order of the field names above, with the depth format ahead of the colour
        // format.
        bytes.String("RT").Int32(c.width).Int32(c.height).Int32(c.antiAliasing).Int32(kDepthFormat16).Int32(c.colorFormat);
        // Three flags take one byte apiece; the alignment then fills the gap before the integers
        // of the texture settings.
        bytes.Byte(c.mipMap).Byte(1).Byte(0).Align();
        bytes.Int32(kTexFilterBilinear).Int32(1).Float(0.0f).Int32(c.wrap);
        ReadObjectFromVector(loaded, bytes.Bytes());
        // Both formats are plain integers side by side, so a swapped order would load without an
        // error and show only in the values.
        EXPECT_EQ(loaded->GetDepthFormat(), kDepthFormat16);
        EXPECT_EQ(loaded->GetColorFormat(), c.colorFormat);
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(loaded->GetDataWidth(), c.outWidth);
        EXPECT_EQ(loaded->GetDataHeight(), c.outHeight);
        EXPECT_EQ(loaded->GetAntiAliasing(), c.outAntiAliasing);
        EXPECT_EQ(loaded->GetSettings().m_WrapMode, c.outWrap);
        EXPECT_EQ(loaded->GetMipMap(), c.outMipMap);
        EXPECT_EQ(loaded->GetSettings().m_FilterMode, c.outFilter);
        // What it writes is what it read, after normalising.
        StoredBytes expected;
        expected.String("RT").Int32(c.outWidth).Int32(c.outHeight).Int32(c.outAntiAliasing).Int32(kDepthFormat16);
        expected.Int32(c.colorFormat).Byte(c.outMipMap).Byte(1).Byte(0).Align();
        expected.Int32(c.outFilter).Int32(1).Float(0.0f).Int32(c.outWrap);
        // Converted to a vector, like the expected bytes, so the two can be compared whole and a
        // mismatch is printed by the test library.
        const dynamic_array<uint8_t> written = WrittenBytes(*loaded);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
                  std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));
    }
}

// ---- Binding -----------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, SetActiveSetsTheMipViewportBindsOnceAndFallsBackToTheWindow)
{
    RenderTexture* texture = NewTexture(64, 64);
    texture->SetMipMap(true);
    // Nothing has called Create on this texture; making it active does so. Level 3 of a 64 x 64
    // texture is 64 / 8, hence the 8 x 8 viewport.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 3));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(Viewport(), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), texture->GetColorSurfaceHandle());

    // The bound texture again: false, viewport and projection untouched.
    m_Device.SetViewport(1, 2, 3, 4);
    // Together with the odd viewport these are marker values: if the second call bound the texture
    // again, it would overwrite them.
    m_Device.SetInvertProjectionMatrix(false);
    EXPECT_FALSE(RenderTexture::SetActive(texture, 3));
    EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());

    // A texture without mips ignores the level.
    RenderTexture* plain = NewTexture(32, 16);
    // Were level 3 applied, the viewport would be 4 x 2. It stays at the full 32 x 16.
    ASSERT_TRUE(RenderTexture::SetActive(plain, 3));
    EXPECT_EQ(Viewport(), (std::vector<int>{0, 0, 32, 16}));

    // The back buffer takes the window rectangle, every time.
    GetRenderManager().SetWindowRect(Rectf(10, 20, 300, 200));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Viewport(), (std::vector<int>{10, 20, 300, 200}));
    // Spoils the viewport to show that activating the back buffer a second time still restores it
    // and returns true, unlike a repeated texture, which returns false and leaves the state alone.
    m_Device.SetViewport(0, 0, 1, 1);
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(Viewport(), (std::vector<int>{10, 20, 300, 200}));

    // Releasing the active texture reports and clears it.
    ASSERT_TRUE(RenderTexture::SetActive(plain));
    // Opened after the texture is active again, so that the single expected message belongs to
    // Release.
    LogCapture log;
    plain->Release();
    EXPECT_THAT(log.Messages(), ElementsAre("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(plain->IsCreated());
}

TEST_F(RenderTextureTest, ADeviceReloadReleasesEveryTextureAndTheNextUseCreatesItAgain)
{
    RenderTexture* a = NewTexture(32, 32);
    RenderTexture* b = NewTexture(16, 16);
    ASSERT_TRUE(a->Create());
    // One texture is created directly and the other by being activated, so the reload meets both
    // an idle texture and the bound one.
    ASSERT_TRUE(RenderTexture::SetActive(b));
    m_Device.CommonReloadResources(1);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    // The active texture must be forgotten too. Otherwise activating it again would count as
    // already bound and return early without creating its surfaces.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());
}

TEST_F(RenderTextureTest, ACameraRendersIntoARealRenderTexture)
{
    // The shape differs from the 800 x 600 window, so a camera rectangle taken from the window by
    // mistake would be noticed.
    RenderTexture* texture = NewTexture(128, 32);
    Camera& camera = NewCamera("RT");
    camera.SetTargetTexture(texture);
    EXPECT_EQ(camera.GetTargetTexture(), texture);
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(0, 0, 128, 32));
    // A camera with a target texture is kept in the list of offscreen cameras.
    EXPECT_EQ(GetRenderManager().GetOffscreenCameras().size(), 1u);
}

// ---- The pool -------------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, PoolReusesAnIdenticalRequestWithFreshSamplingAndCreatesOnAnyDifference)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* first = pool.GetTempBuffer(512, 512, kDepthFormat24, kRTFormatARGB32);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), int(Object::kDontSave));
    // Changes the sampling settings the way a user of the buffer might, so that reuse has
    // something to reset. Without the reset, one user's wrap mode would leak into the next user's
    // picture.
    first->GetSettings().m_WrapMode = kTexWrapRepeat;
    first->GetSettings().m_Aniso = 7;
    pool.ReleaseTempBuffer(first);

    RenderTexture* again = pool.GetTempBuffer(512, 512, kDepthFormat24, kRTFormatARGB32);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(again->GetSettings().m_Aniso, 0);
    pool.ReleaseTempBuffer(again);

    // In linear colour space an sRGB request is a real difference, which the sRGB check below
    // depends on. The source is global, so it is set back to null right after the two requests.
    SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); });
    // The first texture is free again at this point, with the same size and formats. Getting a
    // different one shows that the sample count takes part in the match; the next request does the
    // same for sRGB.
    RenderTexture* antiAliased = pool.GetTempBuffer(512, 512, kDepthFormat24, kRTFormatARGB32, 0, 0, 2);
    RenderTexture* sRGB = pool.GetTempBuffer(512, 512, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteSRGB);
    SetValidatedColorSpaceSource(nullptr);
    EXPECT_NE(antiAliased, first);
    EXPECT_NE(sRGB, first);
    EXPECT_NE(sRGB, antiAliased);
    EXPECT_TRUE(sRGB->GetSRGBReadWrite());
    // Four requests were made but three textures created: the count rises on creation, not on
    // reuse, and the names take their number from it.
    EXPECT_EQ(pool.GetCreatedCount(), 3);
    EXPECT_STREQ(sRGB->GetName(), "TempBuffer 3");
}

TEST_F(RenderTextureTest, GammaSpaceSRGBRequestsReuseTheirTexture)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // No linear source is installed here, unlike in the previous test, so the sRGB request is
    // handled in gamma space.
    RenderTexture* texture = pool.GetTempBuffer(64, 64, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteSRGB);
    pool.ReleaseTempBuffer(texture);
    // The repeated request has to find the released texture. A mismatch would create a new texture
    // on each such request, and the count of 1 rules that out.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteSRGB), texture);
    EXPECT_EQ(pool.GetCreatedCount(), 1);
}

TEST_F(RenderTextureTest, PoolDestroysAFreeTextureOnTheSixteenthCollection)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32);
    // The identifier is kept because the pointer cannot be used once the pool has destroyed the
    // texture; looking up the identifier then gives null.
    const int id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    // The argument 15 is the number of collections a free texture may sit through. It is still
    // found after the fifteenth and gone after the next one.
    for (int frame = 1; frame <= 15; ++frame)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(id), nullptr);
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0u);

    // Names keep counting across destroyed textures; a double release reports and changes nothing.
    RenderTexture* next = pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32);
    EXPECT_STREQ(next->GetName(), "TempBuffer 2");
    pool.ReleaseTempBuffer(next);
    LogCapture log;
    // The texture is already on the free list, so it no longer counts as taken. Adding it again
    // would let two later requests receive the same texture, which is why the free count must stay
    // at 1.
    pool.ReleaseTempBuffer(next);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Attempting to release RenderTexture that were not gotten as a temp buffer");
    EXPECT_EQ(log.Entries()[0].objectInstanceID, next->GetInstanceID());
    EXPECT_EQ(pool.GetFreeCount(), 1u);

    const int nextID = next->GetInstanceID();
    pool.Cleanup();
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(nextID), nullptr);
    // Searches by class instead of by identifier, so a texture that a lookup of the known
    // identifiers would miss is found as well.
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID_RenderTexture, nullptr, false), 0) << "nothing left under another id";
}

// Pooled textures hold surfaces of the device they were made on: a pool cleaned up at shutdown must
// not leave them for a later engine of the process to free on another device.
TEST_F(RenderTextureTest, CleaningUpThePoolDestroysItsTakenAndFreeTextures)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* taken = pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32);
    RenderTexture* free = pool.GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatARGB32);
    pool.ReleaseTempBuffer(free);
    // Read before the cleanup, since afterwards neither texture may be touched.
    const int takenID = taken->GetInstanceID(), freeID = free->GetInstanceID();
    // One texture is still taken at this moment. Cleanup must destroy it along with the free one
    // rather than wait for its release.
    RenderBufferManager::CleanupRenderBufferManager();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(takenID), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(freeID), nullptr);
    RenderBufferManager::InitRenderBufferManager(); // for TearDown
}

TEST_F(RenderTextureTest, PoolSizesRelativeRequestsFromTheCurrentCameraAndRefusesImpossibleOnes)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // A negative size is relative to the current camera. None is set yet, so there is nothing to
    // measure and the request returns null.
    EXPECT_EQ(pool.GetTempBuffer(-2, -2, kDepthFormatNone, kRTFormatARGB32), nullptr) << "no current camera";
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
    Camera& camera = NewCamera("Main");
    GetRenderManager().SetCurrentCamera(&camera);

    struct Case
    {
        int width, height, outWidth, outHeight;
    };
    // With a window of 1024 x 768, -1 means full size and -2 half, giving 512 x 384. In the last
    // row the 256 is ignored: one negative side makes the whole request relative. These sizes
    // exceed the fixture's limit of 256 and are still kept, so no surfaces are created at this
    // point.
    const Case cases[] = {{-2, -2, 512, 384}, {0, -1, 1024, 768}, {256, -1, 1024, 768}};
    for (const Case& c : cases)
    {
        RenderTexture* texture = pool.GetTempBuffer(c.width, c.height, kDepthFormatNone, kRTFormatARGB32);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), c.outWidth);
        EXPECT_EQ(texture->GetDataHeight(), c.outHeight);
    }
    LogCapture log;
    // Three samples is not a valid count. The next two ask for cube maps with unequal sides: 64 x
    // 32 directly, and 1024 x 768 by way of the camera.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, kDepthFormatNone, kRTFormatARGB32, 0, 0, 3), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 32, kDepthFormatNone, kRTFormatARGB32, RenderBufferManager::kCubemap), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, RenderBufferManager::kCubemap), nullptr);
    // The pool refuses these requests with a null result and no message, so callers have to check
    // the pointer.
    EXPECT_EQ(log.EntryCount(), 0u);
}

// ---- Global property --------------------------------------------------------------------------------

TEST_F(RenderTextureTest, SetGlobalPropertyBindsTheTextureWithAnUntransformedPlacement)
{
    // The property sheet is global. The test works on one of its own and puts the old pointer back
    // at the end, so other tests do not see its texture.
    Lumaform::PropertySheet* saved = Lumaform::g_GlobalProperties;
    Lumaform::g_GlobalProperties = new Lumaform::PropertySheet();
    Lumaform::FastPropertyName name;
    name.Init("_GrabTexture");
    // Gives the property a scale and offset that differ from the neutral 1, 1 and 0, 0. Without
    // this step the final check would pass even if SetGlobalProperty left the old placement in
    // place.
    Lumaform::g_GlobalProperties->SetTextureWithPlacement(name, nullptr, Vector2f(2.0f, 3.0f), Vector2f(0.5f, 0.25f));

    RenderTexture* texture = NewTexture(64, 64);
    texture->SetGlobalProperty(name);
    const Lumaform::TexEnv* env = Lumaform::g_GlobalProperties->GetTexEnv(name);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTexture(), texture);
    EXPECT_TRUE(env->IsIdentityMatrix());
    // No matrix name is attached to the binding, in keeping with its identity placement.
    EXPECT_EQ(env->GetMatrixName(), -1);
    EXPECT_EQ((std::vector<float>{env->GetScaleX(), env->GetScaleY(), env->GetOffsetX(), env->GetOffsetY()}),
              (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}));

    Lumaform::g_GlobalProperties->Release();
    Lumaform::g_GlobalProperties = saved;
}
