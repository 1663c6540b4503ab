/*
 * Ends the open render pass and copies pixels out of a colour surface, to the CPU or into another
 * texture. The CPU route runs through ReadPixelsToImage, which commits the current command buffer
 * and waits for it, so its callers renew the buffer afterwards even when the read fails. The entry
 * points also put g_QuarnFBOState back to kFBOBound while the attachments stay recorded, which
 * lets the next draw open a new pass on the same targets.
 */
#include <algorithm>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/Image.h"

namespace
{
// Pixels in the source texture's own format; the callers convert them through BlitImage. The bytes
// must outlive an ImageReference built over them.
struct ReadPixels
{
    std::vector<uint8_t> bytes;
    TextureFormat format = kTexFormatBGRA32;
    int rowBytes = 0;
};

// A readback splits one pass in two. With loadState still 2 the second half would open with
// DontCare and could lose what the first half drew, so both hints go back to load and store.
void KeepBoundContents()
{
    for (RenderSurfaceMetal* surface : {metal::g_QuarnFBO.color[0], metal::g_QuarnFBO.depth})
        if (surface != nullptr)
        {
            surface->loadState = 0;
            surface->storeDiscard = 0;
        }
}

// Metal allows one open encoder per command buffer, so this must run before a blit encoder is
// requested or the buffer is committed. It leaves g_QuarnFBOState alone; the callers set it.
void EndRenderEncoder()
{
    if (metal::g_CurrentEncoder != nullptr)
        metal::g_CurrentEncoder->EndEncoding();
    metal::g_CurrentEncoder = nullptr;
}

// The CPU cannot read a multisampled texture, so a colour surface with a resolve texture is read
// through that. The colorSurface test matters because on a depth surface secondTexture is the
// stencil.
MTLTexture* SourceTexture(const RenderSurfaceMetal& surface)
{
    return surface.secondTexture != nullptr && surface.colorSurface ? surface.secondTexture : surface.texture;
}

// Rows top-down as the texture holds them: (x, y) is measured from the bottom like the engine does.
bool ReadPixelsToImage(ReadPixels& out, RenderSurfaceMetal* surface, int x, int y, int width, int height)
{
    KeepBoundContents();
    EndRenderEncoder();
    RenderSurfaceMetal* color = metal::g_QuarnFBO.color[0];
    // The pass ended here without FinishCurrentRenderTarget, so the mip chain is refreshed in the
    // same way, before the commit closes the buffer to further encoding.
    if (color != nullptr && color->texture != nullptr && (color->flags & kMetalSurfaceMipmap) &&
        (color->flags & kMetalSurfaceAutoGenMips) && metal::g_CurrentCommandBuffer != nullptr)
        if (MTLBlitCommandEncoder* blit = metal::g_CurrentCommandBuffer->BlitCommandEncoder())
        {
            blit->GenerateMipmaps(color->texture);
            blit->EndEncoding();
        }
    // The only place the CPU waits for the GPU.
    if (metal::g_CurrentCommandBuffer != nullptr)
    {
        // GetBytes sees the GPU's results only once the buffer has completed. A committed buffer
        // takes no more commands, hence the renewal in the callers.
        metal::g_CurrentCommandBuffer->Commit();
        metal::g_CurrentCommandBuffer->WaitUntilCompleted();
    }
    // Checked after the commit on purpose of order: a false return from here on still means that
    // the command buffer is spent.
    if (surface == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || y + height > surface->height)
        return false;
    MTLTexture* texture = SourceTexture(*surface);
    if (texture == nullptr)
        return false;
    // Row size follows the texture's format, not the format the caller wants in the end.
    out.format = metal::QuarnTextureFormat(texture->descriptor.pixelFormat);
    out.rowBytes = static_cast<int>(GetRowBytesFromWidthAndFormat(width, out.format));
    out.bytes.assign(static_cast<size_t>(out.rowBytes) * height, 0);
    // Metal counts rows from the top. On a surface 100 high, y = 10 with height = 20 starts at row
    // 100 - 10 - 20 = 70 and covers rows 70 to 89.
    return texture->GetBytes(out.bytes.data(), uint32_t(out.rowBytes),
                             MTLRegionMake2D(uint32_t(x), uint32_t(surface->height - y - height), uint32_t(width),
                                             uint32_t(height)),
                             0);
}
} // namespace

// Reads the back buffer whatever target is bound. The caller's rgba32 must hold width * height * 4
// bytes, and stays unwritten when the read fails.
bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    ReadPixels pixels;
    const bool read = ReadPixelsToImage(pixels, &metal::g_BackBufferColorSurface, left, bottom, width, height);
    metal::RenewCommandBuffer();
    // The next draw reopens the pass, loading what it holds.
    metal::g_QuarnFBOState = kFBOBound;
    if (!read)
        return false;
    ImageReference source(width, height, pixels.rowBytes, pixels.format, pixels.bytes.data());
    // The rows arrived top-down; flipping them gives the bottom-up order in which left and bottom
    // were measured.
    source.FlipImageY();
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
    destination.BlitImage(source);
    return true;
}

// Reads from the first bound colour surface, unlike CaptureScreenshot, and returns false if none
// is bound. The pixels land in image at (destX, destY), converted to its format by BlitImage.
bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    ReadPixels pixels;
    const bool read = ReadPixelsToImage(pixels, metal::g_QuarnFBO.color[0], left, bottom, width, height);
    metal::g_QuarnFBOState = kFBOBound;
    metal::RenewCommandBuffer();
    // The next pass gets a new encoder, and a Metal encoder starts with none of the previous one's
    // bindings.
    InvalidateState();
    if (!read)
        return false;
    ImageReference source(width, height, pixels.rowBytes, pixels.format, pixels.bytes.data());
    source.FlipImageY();
    image.BlitImage(destX, destY, source);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    auto* destination = static_cast<RenderSurfaceMetal*>(color.object);
    RenderSurfaceMetal* bound = metal::g_QuarnFBO.color[0];
    // Works only in the middle of an open pass; in other states, or without both textures, the
    // call does nothing and leaves the pass as it is.
    if (metal::g_QuarnFBOState != kFBOPassOpen || destination == nullptr || destination->texture == nullptr ||
        bound == nullptr)
        return;
    MTLTexture* source = SourceTexture(*bound);
    if (source == nullptr)
        return;
    // Equal formats can be copied on the GPU without a wait. Different ones take the slow route
    // below, since a Metal blit does not convert pixels.
    if (source->descriptor.pixelFormat == destination->texture->descriptor.pixelFormat)
    {
        KeepBoundContents();
        EndRenderEncoder();
        if (MTLBlitCommandEncoder* blit = metal::g_CurrentCommandBuffer->BlitCommandEncoder())
        {
            blit->CopyFromTexture(source, 0, 0, MTLOrigin{uint32_t(x), uint32_t(y), 0},
                                  MTLSize{uint32_t(width), uint32_t(height), 1}, destination->texture, 0, 0, MTLOrigin{});
            blit->EndEncoding();
        }
    }
    else
    {
        ReadPixels pixels;
        if (ReadPixelsToImage(pixels, bound, x, y, width, height))
        {
            // Half-float RGBA takes 8 bytes a pixel, so a width of 256 gives rows of 2048 bytes.
            const int rowBytes = static_cast<int>(GetRowBytesFromWidthAndFormat(width, kTexFormatRGBAHalf));
            std::vector<uint8_t> converted(static_cast<size_t>(rowBytes) * height);
            ImageReference from(width, height, pixels.rowBytes, pixels.format, pixels.bytes.data());
            ImageReference to(width, height, rowBytes, kTexFormatRGBAHalf, converted.data());
            to.BlitImage(from);
            destination->texture->ReplaceRegion(MTLRegionMake2D(0, 0, uint32_t(width), uint32_t(height)), 0, 0,
                                                converted.data(), uint32_t(rowBytes), uint32_t(converted.size()));
        }
        // Outside the inner test because ReadPixelsToImage commits the buffer even when it returns
        // false.
        metal::RenewCommandBuffer();
    }
    metal::g_QuarnFBOState = kFBOBound;
    InvalidateState();
}
