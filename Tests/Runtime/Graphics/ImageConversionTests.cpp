// PNG and JPEG files read into textures and images written as PNG and JPEG, with files made here by
// the libraries themselves; a corpus of damaged files made from valid ones; Texture2D pixel access.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

using ::testing::ElementsAre;

namespace
{
// Checks the conversion between encoded image files and texture texels by going around the code
// under test: libpng, libjpeg and zlib build the input files directly. MakePng and MakeJpeg turn
// samples, top row first, into a file in memory, the load functions put that into a Texture2D, and
// Texels copies the result out, bottom row first. Encoders are checked in the other direction,
// through ReadPng or by loading their output again. A failed load is recognised by the 8 x 8
// placeholder picture, and a refusal by the exact messages a LogCapture collects, so the capture
// has to exist before the calls it judges.
typedef std::vector<uint8_t> Bytes;

// ---- Files made with the libraries ---------------------------------------------------------------

struct PngPicture
{
    // The defaults describe a 1 x 1 picture of 8-bit RGB, so a test sets only what differs from
    // that.
    int width = 1, height = 1, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0; // none
    std::vector<png_color> palette;
    // Alpha values by palette index. The list may be shorter than the palette; colours past its
    // end are opaque.
    std::vector<uint8_t> transparency;
    Bytes pixels; // top row first, packed as the colour type and depth say
};

// libpng calls this with each piece of output. The pointer given to png_set_write_fn comes back
// through png_get_io_ptr, which is how the bytes reach the vector in MakePng. C linkage matches
// the callback type that libpng declares.
extern "C" void AppendToBytes(png_structp png, png_bytep data, png_size_t count)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
// The bytes are already in the vector, so there is nothing to flush. A null flush function would
// make libpng fall back to its own, which treats the I/O pointer as a FILE.
extern "C" void FlushNothing(png_structp) {}

// Everything that goes ahead of the image data is set on the info structure first, because
// png_write_info writes those chunks and the rows can only follow them.
Bytes MakePng(const PngPicture& picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToBytes, FlushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    // The last argument would name the single transparent colour of a grey or RGB picture. It is
    // null, so this field serves palette pictures only.
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()), nullptr);
    if (picture.gamma != 0.0)
        png_set_gAMA(png, info, picture.gamma);
    png_write_info(png, info);
    // The row length comes from the data, which spares a calculation for each colour type and
    // depth: 8 bytes in one row for two 16-bit grey and alpha pixels, 1 byte for four 2-bit greys.
    // The pixels must therefore hold whole rows, each padded to a full byte.
    const size_t rowBytes = picture.pixels.size() / size_t(picture.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(const_cast<png_bytep>(picture.pixels.data() + rowBytes * size_t(y)));
    // Takes all rows at once because Adam7 goes over the picture in several passes, and
    // png_write_image runs these itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decoded with libpng: colour type, then 8-bit samples top row first.
std::pair<int, Bytes> ReadPng(const Bytes& file)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // The colour type sits at byte 25: 8 signature bytes, 4 of length, 4 of chunk name, 4 each of
    // width and height, 1 of bit depth. It is taken from the file itself so that a test sees what
    // the encoder wrote and not the format asked for below.
    const int colorType = file.size() > 25 ? file[25] : -1;
    // Asks for alpha only if the file has it, so samples come back with the file's own number of
    // channels and nothing is blended against a background.
    image.format = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    return {colorType, pixels};
}

// The component count and the colour space have to agree: 1 for grey, 3 for RGB, 4 for CMYK. The
// pixels hold width * components bytes a row without padding.
Bytes MakeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& pixels, int quality = 95)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and a size of 0, libjpeg allocates the output itself and enlarges it as
    // needed. The caller owns that memory afterwards, hence the free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // Has to come after the input colour space, from which it picks the colour space of the file,
    // and before the quality, whose quantisation tables it would otherwise replace with the
    // default ones.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(y) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only once jpeg_finish_compress has run, so the copy is made here
    // and not earlier.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// A smooth RGB picture, top row first.
Bytes Gradient(int width, int height)
{
    // Red rises with x, green with y, and blue stays near the middle: for 100 x 100 it runs from
    // 104 to 152. Without hard edges JPEG loses little, which permits tight limits on the error.
    // Both sides must be at least 2, as the divisors are width - 1 and height - 1.
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            pixels.push_back(uint8_t(x * 255 / (width - 1)));
            pixels.push_back(uint8_t(y * 255 / (height - 1)));
            pixels.push_back(uint8_t(128 + (x - y) / 4));
        }
    return pixels;
}

class ImageConversionTest : public TextureFixture
{
protected:
    Texture2D* NewTexture() { return New<Texture2D>(); }
    // Copies as many bytes as the texture's size and format call for. Without texels the result is
    // empty, so a comparison fails in the test instead of reading through null.
    static Bytes Texels(Texture2D& texture)
    {
        const uint8_t* data = texture.GetRawImageData();
        if (data == nullptr)
            return Bytes();
        return Bytes(data, data + CalculateImageSize(texture.GetDataWidth(), texture.GetDataHeight(),
                                                     texture.GetTextureFormat()));
    }
    // Size and format are compared before the bytes. 8 x 8 pixels of three bytes make the 192
    // bytes of the placeholder.
    static bool HoldsPlaceholder(Texture2D& texture)
    {
        return texture.GetDataWidth() == 8 && texture.GetDataHeight() == 8 &&
               texture.GetTextureFormat() == kTexFormatRGB24 &&
               Texels(texture) == Bytes(kImageDecodePlaceholder, kImageDecodePlaceholder + 192);
    }
    static Bytes Encoded(const dynamic_array<unsigned char>& buffer) { return Bytes(buffer.begin(), buffer.end()); }
};
} // namespace

// ---- Decoding ----------------------------------------------------------------------------------------

TEST_F(ImageConversionTest, GreyJpegBecomesAnRGB24Texture)
{
    Texture2D* texture = NewTexture();
    const Bytes file = MakeJpeg(1, 1, 1, JCS_GRAYSCALE, Bytes{128});
    // The last argument is false to keep the texels readable, as Texels needs them after the load.
    // A later test passes true and finds the texture no longer readable.
    EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, file.data(), file.size(), 0, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 1);
    EXPECT_EQ(Texels(*texture), (Bytes{128, 128, 128}));

    // A JPEG of the texture's own size and format is written into the same texels.
    const uint8_t* texels = texture->GetRawImageData();
    // A flat grey survives JPEG exactly here, so equality can be demanded: the block's one
    // non-zero coefficient is (64 - 128) * 8 = -512, a multiple of the step of 2 that quality 95
    // gives it.
    const Bytes darker = MakeJpeg(1, 1, 1, JCS_GRAYSCALE, Bytes{64});
    EXPECT_TRUE(LoadJpegIntoTexture(*texture, darker.data(), darker.size()));
    EXPECT_EQ(texture->GetRawImageData(), texels);
    EXPECT_EQ(Texels(*texture), (Bytes{64, 64, 64}));
}

TEST_F(ImageConversionTest, PngFilesBecomeARGB32TexturesBottomRowFirst)
{
    PngPicture rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

    PngPicture palette;
    palette.width = 3;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{200, 0, 0}, {0, 100, 0}, {0, 0, 50}};
    // Index 0 is fully transparent and index 1 half transparent. Index 2 has no entry and must
    // come out with alpha 255.
    palette.transparency = {0, 128};
    palette.pixels = {0, 1, 2};

    PngPicture grey16;
    grey16.width = 2;
    grey16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grey16.bitDepth = 16;
    // The high byte of each sample is what has to remain. The first alpha shows it: 0xFF00 gives
    // 0xFF that way, while scaling 65535 down to 255 would give 254.
    grey16.pixels = {0x80, 0x40, 0xFF, 0x00, 0x10, 0x00, 0x40, 0x00}; // big-endian samples

    // The same pixels stored in Adam7 order have to give the same texels as the plain file.
    PngPicture interlaced = rgb;
    interlaced.interlaced = true;

    PngPicture grey2;
    grey2.width = 4;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    // 0x1B is 00 01 10 11 in binary. Two-bit greys widen by a factor of 85, so the four pixels
    // become 0, 85, 170 and 255.
    grey2.pixels = {0x1B}; // 0, 1, 2, 3

    struct Case
    {
        const char* name;
        PngPicture picture;
        Bytes argb; // bottom row first
    };
    // Each texel is alpha, red, green, blue, and files without alpha get 255. In the rgb case the
    // samples 10 to 18, the lower row of the file, come first.
    const Case cases[] = {
        {"rgb", rgb, {255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9}},
        {"palette with transparency", palette, {0, 200, 0, 0, 128, 0, 100, 0, 255, 0, 0, 50}},
        {"16-bit grey with alpha", grey16, {0xFF, 0x80, 0x80, 0x80, 0x40, 0x10, 0x10, 0x10}},
        {"interlaced", interlaced, {255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9}},
        {"2-bit grey", grey2, {255, 0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture();
        const Bytes file = MakePng(c.picture);
        LogCapture log;
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(*texture, file.data(), file.size(), 0, false));
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(texture->GetDataWidth(), c.picture.width);
        EXPECT_EQ(texture->GetDataHeight(), c.picture.height);
        EXPECT_EQ(Texels(*texture), c.argb);
    }
}

// Loads the same two pixels without and with a gAMA chunk. The first load proves that samples pass
// unchanged when the file states no gamma.
TEST_F(ImageConversionTest, GammaChunkCorrectsForAScreenGammaOfTwo)
{
    PngPicture picture;
    picture.width = 2;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.pixels = {128, 255};
    Texture2D* plain = NewTexture();
    Bytes file = MakePng(picture);
    ASSERT_TRUE(LoadPngIntoTexture(*plain, file.data(), file.size()));
    EXPECT_EQ(Texels(*plain), (Bytes{255, 128, 128, 128, 255, 255, 255, 255}));

    // With a file gamma of 1 / 2.2 and a screen gamma of 2, the exponent is 2.2 / 2 = 1.1. Grey
    // 128 then becomes 255 * (128 / 255)^1.1, about 119, far enough from 128 to show that the
    // correction took place.
    picture.gamma = 1.0 / 2.2;
    Texture2D* corrected = NewTexture();
    file = MakePng(picture);
    ASSERT_TRUE(LoadPngIntoTexture(*corrected, file.data(), file.size()));
    const int expected = int(std::lround(255.0 * std::pow(128.0 / 255.0, 2.2 / 2.0)));
    // Byte 0 is the alpha of the first texel, so its red is byte 1 and that of the second texel
    // byte 5. One step of tolerance allows for rounding in the decoder; full white stays 255 under
    // any exponent.
    EXPECT_NEAR(Texels(*corrected)[1], expected, 1);
    EXPECT_EQ(Texels(*corrected)[5], 255);
}

TEST_F(ImageConversionTest, DataNoDecoderTakesLeavesThePlaceholderAndFails)
{
    const Bytes cmyk = MakeJpeg(2, 2, 4, JCS_CMYK, Bytes(16, 40));
    // The PNG signature has eight bytes, so this stops one short of being recognisable.
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A};
    struct Case
    {
        const char* name;
        const uint8_t* data;
        size_t size;
    };
    const Case cases[] = {
        {"CMYK JPEG", cmyk.data(), cmyk.size()},
        {"seven signature bytes", signature.data(), signature.size()},
        {"null", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture();
        // A size and format unlike the placeholder's, so that the checks can tell an untouched
        // texture from a replaced one.
        ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, 0));
        EXPECT_FALSE(LoadJpegIntoTexture(*texture, c.data, c.size));
        EXPECT_EQ(texture->GetDataWidth(), 4) << "refused before the texture is touched";
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
        // This entry point does change the texture when decoding fails, so the checks for the
        // untouched 4 x 2 texture have to come before it.
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, c.data, c.size, 0, false));
        EXPECT_TRUE(HoldsPlaceholder(*texture));
    }

    // Marked non-readable, the placeholder goes up and its texels are given back like any image's.
    Texture2D* texture = NewTexture();
    // The result is still false: it tells whether the data was decoded, not whether the texture
    // has something to show.
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, nullptr, 0, 0, true));
    EXPECT_FALSE(texture->GetIsReadable());
    EXPECT_TRUE(texture->GetIsUnreloadable());
    EXPECT_EQ(texture->GetDataWidth(), 8);
    // With the texels released, the upload recorded by the device is where the picture can still
    // be seen. The assertion guards back(), which must not be called on an empty list.
    ASSERT_FALSE(m_Device.UploadsTo(texture->GetTextureID()).empty());
    EXPECT_EQ(m_Device.UploadsTo(texture->GetTextureID()).back().bytes,
              Bytes(kImageDecodePlaceholder, kImageDecodePlaceholder + 192));
}

// ---- Encoding ------------------------------------------------------------------------------------------

TEST_F(ImageConversionTest, PngEncodingWritesRGBForThreeByteAndPackedFormatsAndRGBAOtherwise)
{
    uint8_t rgb565[8];
    // One pixel for each end of the packing: red in the top five bits, green in the middle six,
    // blue in the low five.
    const uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF;
    std::memcpy(rgb565 + 0, &red, 2);
    std::memcpy(rgb565 + 2, &green, 2);
    std::memcpy(rgb565 + 4, &blue, 2);
    std::memcpy(rgb565 + 6, &white, 2);
    uint8_t argb[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    uint8_t bgr[6] = {3, 2, 1, 6, 5, 4};
    struct Case
    {
        const char* name;
        // Refers to the arrays declared above, which therefore have to outlive the cases. The
        // third constructor argument is the row length in bytes, 4 for two RGB565 pixels.
        ImageReference image;
        int colorType;
        Bytes decoded; // top row first
    };
    // The RGB565 image starts with its bottom row, red and green, so the decoded file begins with
    // blue and white. In the ARGB32 case the leading 10 is alpha and moves behind 20, 30, 40.
    const Case cases[] = {
        {"RGB565", ImageReference(2, 2, 4, kTexFormatRGB565, rgb565), PNG_COLOR_TYPE_RGB,
         {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}},
        {"ARGB32", ImageReference(2, 1, 8, kTexFormatARGB32, argb), PNG_COLOR_TYPE_RGBA, {20, 30, 40, 10, 60, 70, 80, 50}},
        {"blue first", ImageReference(2, 1, 6, kTexFormatBGR24, bgr), PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New for each case, so that the file begins at byte 0, where ReadPng looks for it.
        dynamic_array<unsigned char> buffer(kMemDynamicArray);
        ASSERT_TRUE(ConvertImageToPNGBuffer(c.image, buffer));
        const std::pair<int, Bytes> read = ReadPng(Encoded(buffer));
        EXPECT_EQ(read.first, c.colorType);
        EXPECT_EQ(read.second, c.decoded);
    }
}

TEST_F(ImageConversionTest, JpegEncodingDecodesCloseToItsSource)
{
    const Bytes source = Gradient(100, 100);
    // The image holds the bottom row first.
    Bytes bottomUp;
    // Copies rows of 100 * 3 = 300 bytes from the last to the first.
    for (int y = 99; y >= 0; --y)
        bottomUp.insert(bottomUp.end(), source.begin() + y * 300, source.begin() + (y + 1) * 300);
    const ImageReference image(100, 100, 300, kTexFormatRGB24, bottomUp.data());
    dynamic_array<unsigned char> buffer(kMemDynamicArray);
    // A byte put there beforehand shows whether the encoder keeps what the buffer holds. The file
    // then starts at byte 1, which is why the load below skips one byte.
    buffer.push_back(0xAB);
    ASSERT_TRUE(ConvertImageToJPGBuffer(image, buffer, 90));
    EXPECT_EQ(buffer[0], 0xAB) << "appended";
    ASSERT_GT(buffer.size(), 100u);

    Texture2D* texture = NewTexture();
    ASSERT_TRUE(LoadJpegIntoTexture(*texture, buffer.data() + 1, buffer.size() - 1));
    const Bytes decoded = Texels(*texture);
    // Has to stop the test on a mismatch, because the loop below uses one index for both vectors.
    ASSERT_EQ(decoded.size(), bottomUp.size());
    double total = 0;
    int worst = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        const int d = std::abs(int(decoded[i]) - int(bottomUp[i]));
        total += d;
        worst = std::max(worst, d);
    }
    // JPEG is lossy, so closeness is tested in two ways: the average catches a general shift, such
    // as rows in the wrong order or swapped channels, and the largest difference catches a few bad
    // pixels that an average would hide.
    EXPECT_LT(total / double(decoded.size()), 2.0);
    EXPECT_LT(worst, 24);
}

// ---- Damaged files -------------------------------------------------------------------------------------

namespace
{
uint32_t ReadBigEndian(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted
    // by 24, would not fit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void WriteBigEndian(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
// The PNG with a new IHDR size and a CRC that matches it.
Bytes WithPngSize(Bytes file, uint32_t width, uint32_t height)
{
    // Width and height are at bytes 16 and 20. The CRC at byte 29 covers the chunk name and its 13
    // data bytes, 17 bytes from byte 12 on. With a matching CRC the decoder has to judge the size
    // itself and cannot refuse the file for its checksum. The file must begin with its IHDR chunk;
    // the copy taken by value leaves the valid one intact.
    WriteBigEndian(&file[16], width);
    WriteBigEndian(&file[20], height);
    WriteBigEndian(&file[29], uint32_t(crc32(0, &file[12], 17)));
    return file;
}
// Returns the position of the 0xFF that opens the first such marker, or the file's size if there
// is none, which callers must rule out before they index with it.
size_t FindMarker(const Bytes& file, uint8_t marker)
{
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker)
            return i;
    return file.size();
}
} // namespace

TEST_F(ImageConversionTest, DamagedFilesFailClearlyWithoutCrashingOrHugeAllocations)
{
    PngPicture picture;
    picture.width = 16;
    picture.height = 16;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    // Multiplying by 37 and keeping the low byte gives samples that change from one to the next,
    // 1024 in all.
    for (int i = 0; i < 16 * 16 * 4; ++i)
        picture.pixels.push_back(uint8_t(i * 37));
    const Bytes png = MakePng(picture);
    const Bytes jpeg = MakeJpeg(16, 16, 3, JCS_RGB, Gradient(16, 16));
    // The fixed offsets in WithPngSize and those for the IDAT chunk below rest on this chunk
    // standing first with its 13 bytes.
    ASSERT_EQ(ReadBigEndian(&png[8]), 13u) << "IHDR first";

    std::vector<std::pair<std::string, Bytes>> corpus;
    // Each valid file gives two entries for each of its bytes: one cut off there, from the empty
    // file to one lacking only its last byte, and one with that byte inverted. XOR with 0xFF
    // changes all eight bits, so no entry equals the valid file.
    for (const Bytes* valid : {&png, &jpeg})
    {
        const std::string kind = valid == &png ? "png" : "jpeg";
        for (size_t n = 0; n < valid->size(); ++n)
            corpus.emplace_back(kind + " cut at " + std::to_string(n), Bytes(valid->begin(), valid->begin() + n));
        for (size_t i = 0; i < valid->size(); ++i)
        {
            Bytes flipped = *valid;
            flipped[i] ^= 0xFF;
            corpus.emplace_back(kind + " flipped at " + std::to_string(i), flipped);
        }
    }
    // Decoded at four bytes a pixel, this would need 40 GB. The next one needs exactly 2^32 bytes,
    // a product that wraps to 0 in 32 bits and would pass a careless size check.
    corpus.emplace_back("png 100000 x 100000", WithPngSize(png, 100000, 100000));
    corpus.emplace_back("png 1 x 2^30", WithPngSize(png, 1, 1u << 30));
    {
        Bytes badCRC = png;
        // The picture has no palette, transparency or gamma, so IDAT follows at once, at byte 33.
        // The assertion below confirms it.
        const size_t idat = 8 + 25; // signature, IHDR
        ASSERT_EQ(std::string(badCRC.begin() + idat + 4, badCRC.begin() + idat + 8), "IDAT");
        const uint32_t length = ReadBigEndian(&badCRC[idat]);
        // The CRC follows 4 bytes of length, 4 of name and the data. Changing one bit of it leaves
        // the compressed data whole, so only the checksum can give the damage away.
        badCRC[idat + 8 + length] ^= 0x01;
        corpus.emplace_back("png bad IDAT CRC", badCRC);
    }
    {
        const size_t sof = FindMarker(jpeg, 0xC0);
        ASSERT_LT(sof, jpeg.size());
        Bytes huge = jpeg;
        // After the two marker bytes come two of segment length and one of sample precision, so
        // the height is at +5 and +6 and the width at +7 and +8.
        huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = 0xFF; // 65535 x 65535
        corpus.emplace_back("jpeg 65535 x 65535", huge);
        const size_t scan = FindMarker(jpeg, 0xDA);
        ASSERT_LT(scan, jpeg.size());
        // The segment length counts its own two bytes but not the marker. For three components it
        // is 12, so the compressed data starts 14 bytes after the marker.
        const size_t data = scan + 2 + ((jpeg[scan + 2] << 8) | jpeg[scan + 3]);
        Bytes huffman = jpeg;
        // Leaves the last two bytes alone, the end marker, so the file is damaged but not cut
        // short. The filler is 0xFE because 0xFF would be taken for the start of a marker.
        for (size_t i = data; i < huffman.size() - 2 && i < data + 16; ++i)
            huffman[i] = 0xFE;
        corpus.emplace_back("jpeg broken Huffman data", huffman);
    }

    int refused = 0;
    for (const std::pair<std::string, Bytes>& entry : corpus)
    {
        SCOPED_TRACE(entry.first);
        // A new texture for each entry, so a placeholder left by an earlier failure cannot pass
        // for this one's. It is destroyed at the end of the round, as the corpus has an entry for
        // every cut and every flipped byte.
        Texture2D* texture = NewTexture();
        LogCapture log;
        const bool loaded = LoadMemoryBufferIntoTexture(*texture, entry.second.data(), entry.second.size(), 0, false);
        if (loaded)
        {
            // Damage the decoders cannot see (a changed colour, a table value) gives the declared image.
            EXPECT_EQ(texture->GetDataWidth(), 16);
            EXPECT_EQ(texture->GetDataHeight(), 16);
        }
        else
        {
            EXPECT_TRUE(HoldsPlaceholder(*texture));
            ++refused;
        }
        DestroySingleObject(texture);
    }
    // The loop accepts either outcome, so this keeps a decoder that takes nearly everything from
    // passing. The limit is rounded down: 1001 entries would need more than 750 refusals.
    EXPECT_GT(refused, int(corpus.size()) * 3 / 4);
    // For these entries only a refusal is right. They are found by name, so the spelling has to
    // match the one used when the corpus was built. The PNG cut at 8 is a bare signature, and the
    // JPEG cut at 100 ends before its frame header.
    for (const char* name : {"png 100000 x 100000", "png 1 x 2^30", "png bad IDAT CRC", "jpeg 65535 x 65535",
                             "jpeg broken Huffman data", "png cut at 8", "jpeg cut at 100"})
    {
        for (const std::pair<std::string, Bytes>& entry : corpus)
            if (entry.first == name)
            {
                SCOPED_TRACE(name);
                Texture2D* texture = NewTexture();
                EXPECT_FALSE(LoadMemoryBufferIntoTexture(*texture, entry.second.data(), entry.second.size(), 0, false));
            }
    }
}

// ---- Pixel access --------------------------------------------------------------------------------------

TEST_F(ImageConversionTest, PixelAccessRefusalsReportTheirTexts)
{
    Texture2D* texture = NewTexture();
    texture->SetName("Pixels");
    // Created without mipmaps, so level 0 is the only one and level 1 is invalid in the cases
    // below.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    const ColorRGBAf red(1, 0, 0, 1);
    dynamic_array<unsigned char> buffer(kMemDynamicArray);
    struct Case
    {
        // The calls capture the texture and the colour by reference and run in the loop below, not
        // where they are listed.
        std::function<void()> call;
        const char* message; // null: silent
    };
    // In SetPixels the last argument selects the image and the one before it the mip level, so a 1
    // in either place gives a different message. A width of 0 is no error and stays silent. The
    // first ReadPixels places a 4 wide rectangle at column 4 of a 4 wide texture.
    const Case cases[] = {
        {[&] { texture->SetPixel(1, 0, 0, red); }, "SetPixel called on an undefined image (valid values are 0 - 0"},
        {[&] { texture->SetPixels(0, 0, 1, 1, 1, &red, 0, 1); }, "SetPixels called on an undefined image (valid values are 0 - 0"},
        {[&] { texture->SetPixels(0, 0, 0, 1, 1, &red, 0, 0); }, nullptr},
        {[&] { texture->SetPixels(0, 0, 1, 1, 1, &red, 1, 0); }, "Invalid mip level"},
        {[&] { EXPECT_EQ(texture->GetPixelBilinear(1, 0, 0).r, 1.0f); },
         "GetPixelBilinear called on an undefined image (valid values are 0 - 0"},
        {[&] { texture->ReadPixels(0, 0, 0, 4, 4, 4, 0, false, false); }, "Trying to read pixels out of bounds"},
        {[&] { texture->ReadPixels(0, 0, 0, -1, 4, 0, 0, false, false); }, "Negative read pixels rectangle width|height"},
        {[&] { texture->ReadPixels(0, 0, 0, 4, -1, 0, 0, false, false); }, "Negative read pixels rectangle width|height"},
        {[&] { texture->ResizeWithFormat(8, 8, kTexFormatDXT5, false); }, "Can't resize to a compressed texture format"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        // One capture for each case, so an exact list of messages also proves that a call reports
        // nothing beyond its one text.
        LogCapture log;
        cases[i].call();
        if (cases[i].message == nullptr)
            EXPECT_EQ(log.EntryCount(), 0u);
        else
            EXPECT_THAT(log.Messages(), ElementsAre(cases[i].message));
    }

    // Reading back into a format other than RGB24 and ARGB32, outside a frame.
    {
        LogCapture log;
        // Two messages are expected: being outside a frame is reported without ending the call,
        // and the format is checked after that.
        texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_THAT(log.Messages(),
                    ElementsAre("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                                "Unsupported image format - the texture needs to be ARGB32 or RGB24"));
    }

    // Without read permission nothing is read or encoded.
    texture->SetReadAllowed(false);
    ColorRGBA32 pixels[16];
    // Three refused calls have to give the same text three times. The bilinear read has no way to
    // report failure through its result, so it returns white.
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels32(0, pixels, 16));
    EXPECT_FALSE(texture->EncodeToPNG(buffer));
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f).g, 1.0f);
    EXPECT_THAT(log.Messages(), ElementsAre("Texture 'Pixels' does not allow reading its pixels",
                                            "Texture 'Pixels' does not allow reading its pixels",
                                            "Texture 'Pixels' does not allow reading its pixels"));
    EXPECT_TRUE(buffer.empty());
}

TEST_F(ImageConversionTest, TexturesWithoutTexelsReadWhiteAndSayWhy)
{
    // Never initialised, so it has a name and no texels.
    Texture2D* texture = NewTexture();
    texture->SetName("Empty");
    LogCapture log;
    const ColorRGBAf white = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ((std::vector<float>{white.r, white.g, white.b, white.a}), (std::vector<float>{1, 1, 1, 1}));
    // Comes after the first read on purpose: the texture lacks texels before and after, but from
    // here on the reason reported is that it is not readable.
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->CheckHasPixelData());
    EXPECT_FALSE(texture->ResizeWithFormat(4, 4, kTexFormatRGB24, false));
    EXPECT_THAT(log.Messages(),
                ElementsAre("Texture 'Empty' has no data",
                            "Texture 'Empty' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            "Texture is not readable."));
}

TEST_F(ImageConversionTest, CompressedLevelsReadAtTheirBlockAreaAndUndecodableFormatsFail)
{
    Texture2D* pvrtc = NewTexture();
    // A full chain for 16 x 16 has the levels 16, 8, 4, 2 and 1.
    ASSERT_TRUE(pvrtc->InitTexture(16, 16, kTexFormatPVRTC_RGB4, Texture2D::kMipmapMask, 1, 0));
    int width = 0, height = 0;
    // Level 3 measures 2 x 2, but a four-bit PVRTC image takes up at least 8 x 8 pixels, and this
    // is the size a caller has to provide for.
    pvrtc->GetPixels32Size(3, width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    // The alpha of 4 is a marker: finding 255 in the last pixel shows that the whole block was
    // written.
    std::vector<ColorRGBA32> pixels(64, ColorRGBA32(1, 2, 3, 4));
    LogCapture log;
    EXPECT_FALSE(pvrtc->GetPixels32(3, pixels.data(), 63)) << "room for 63 pixels only";
    EXPECT_TRUE(pvrtc->GetPixels32(3, pixels.data(), 64));
    EXPECT_EQ(pixels[63].a, 255) << "decoded, opaque";
    // Levels 0 to 4 exist; a level outside them is refused before anything is read or written.
    ASSERT_EQ(pvrtc->CountDataMipmaps(), 5);
    for (int mip : {-1, 5})
    {
        // Room for 256 pixels covers even level 0, so the level alone can be the reason for the
        // refusal.
        std::vector<ColorRGBA32> untouched(256, ColorRGBA32(1, 2, 3, 4));
        EXPECT_FALSE(pvrtc->GetPixels32(mip, untouched.data(), 256)) << mip;
        EXPECT_EQ(untouched[0], ColorRGBA32(1, 2, 3, 4)) << mip;
    }

    Texture2D* dxt5 = NewTexture();
    ASSERT_TRUE(dxt5->InitTexture(8, 8, kTexFormatDXT5, 0, 1, 0));
    dynamic_array<unsigned char> buffer(kMemDynamicArray);
    // 64 pixels are enough for 8 x 8, so what fails is the format. The message prints it as a
    // number, 12 for DXT5.
    EXPECT_FALSE(dxt5->GetPixels32(0, pixels.data(), 64));
    EXPECT_FALSE(dxt5->EncodeToPNG(buffer));
    // The capture spans both textures, so the order here is the order of the calls: the short
    // buffer, levels -1 and 5, then the two DXT5 failures.
    EXPECT_THAT(log.Messages(), ElementsAre("GetPixels32 needs room for 64 pixels, 63 given", "Invalid mip level",
                                            "Invalid mip level", "GetPixels32: texture format 12 cannot be decoded",
                                            "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_TRUE(buffer.empty());
}

TEST_F(ImageConversionTest, EncodeToPNGOfATextureDecodesBackToItsPixels)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(3, 2, kTexFormatRGB24, 0, 1, 0));
    const Bytes texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Written straight into the texel memory: 3 * 2 pixels of three bytes fill 18 bytes.
    std::memcpy(texture->GetRawImageData(), texels.data(), texels.size());
    dynamic_array<unsigned char> buffer(kMemDynamicArray);
    ASSERT_TRUE(texture->EncodeToPNG(buffer));
    Texture2D* decoded = NewTexture();
    ASSERT_TRUE(LoadPngIntoTexture(*decoded, buffer.data(), buffer.size()));
    // Encoding turns the rows over for the file and decoding turns them back, so they keep their
    // order. Only the leading alpha of 255 is new, as PNG files load as ARGB32.
    EXPECT_EQ(Texels(*decoded), (Bytes{255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18}));
}
