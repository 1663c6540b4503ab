/*
 * Chooses a software decoder by format code and hands it the source and destination as bytes. The
 * PVRTC decoder can refuse an image, and its result is passed on; the ETC2 decoders return
 * nothing, so those cases report success unconditionally.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Graphics/TextureFormat.h"

bool DecompressNativeTextureFormat(unsigned format, int width, int height, const uint32_t* source,
                                   int destinationWidth, int destinationHeight, uint32_t* destination)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    switch (format)
    {
    // RGB and RGBA variants share one decoder; the flag selects 2 bits per pixel here and 4 in the
    // next case. The destination height is not passed on, so the buffer must hold all height rows.
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return DecompressPVRTC(in, width, height, true, out, destinationWidth);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return DecompressPVRTC(in, width, height, false, out, destinationWidth);
    case kTexFormatETC2_RGB:
        DecompressETC2_RGB8(out, in, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecompressETC2_RGB8_A1(out, in, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecompressETC2_RGBA8(out, in, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        return false;
    }
}

bool DecompressNativeTextureFormatWithMipLevel(unsigned format, int width, int height, int, const uint32_t* source,
                                               int destinationWidth, int destinationHeight, uint32_t* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight, destination);
}
