/*
 * Decodes PNG and JPEG sources into tightly packed RGBA rows and wraps them in images and views.
 * Each decoder checks the header's size before it allocates pixels, and sets width and height only
 * on success. Both libraries report errors by jumping back to a setjmp point, where the buffers
 * are released and false is returned. The image factories then drop the half-filled image, so
 * callers get a complete one or null.
 */
#include "Platform/UIKit/Image.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include <csetjmp>

namespace
{
// libpng reports errors by long jump; keep the decoding in one C-style function without objects
// whose destructors the jump would skip.
struct MemoryInput
{
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t count)
{
    MemoryInput* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // The offset never exceeds the length, so subtracting can't wrap, whereas offset + count
    // could.
    if (count > input->length - input->offset)
        png_error(png, "truncated image");
    memcpy(out, input->bytes + input->offset, count);
    input->offset += count;
}

// Either `file` or `memory` is the source.
bool DecodePNG(FILE* file, MemoryInput* memory, size_t maxPixels, int& width, int& height, std::vector<uint8_t>& pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Changed after setjmp, so it must be volatile for the error branch to read its current value;
    // null there is fine for delete[].
    png_bytep* volatile rows = nullptr;
    // Errors raised by libpng from here on land in this branch, as do the png_error calls below.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        delete[] rows;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, memory, &ReadMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Launch images are at most a few thousand pixels on a side; refuse absurd headers.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || size_t(w) * h > maxPixels)
        png_error(png, "image size out of range");
    // These four steps bring every PNG kind to 8-bit RGBA: palettes and low depths are expanded,
    // 16-bit samples cut to 8, gray spread to three channels, and opaque alpha added where there
    // is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // libpng writes this many bytes through each row pointer, so a different size would overrun
    // the rows laid out below.
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected row size");
    pixels.resize(size_t(w) * h * 4);
    rows = new png_bytep[h];
    // The rows point straight into `pixels`, so nothing is copied afterwards. With w = 100, row 2
    // starts at byte 800.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    return true;
}
// The manager must stay the first member: JPEGFail casts the library's pointer to it back to the
// whole struct.
struct JPEGError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JPEGFail(j_common_ptr info)
{
    // error_exit must not return to libjpeg, so control jumps to the decoder's setjmp.
    longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

// Warnings and trace messages are dropped, and decoding goes on after them.
void JPEGQuiet(j_common_ptr, int)
{
}

// libjpeg reports errors by long jump too: the same shape as the PNG decoder.
bool DecodeJPEG(const uint8_t* bytes, size_t length, size_t maxPixels, int& width, int& height, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    JPEGError error;
    // Set before the decompressor is created, since creation can itself report an error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JPEGFail;
    error.manager.emit_message = &JPEGQuiet;
    uint8_t* volatile row = nullptr;
    if (setjmp(error.jump))
    {
        delete[] row;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    const size_t w = info.image_width, h = info.image_height;
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || w * h > maxPixels)
        longjmp(error.jump, 1);
    // Reading the header picks a default output space, so this has to come after it and before
    // decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width != w || info.output_height != h)
        longjmp(error.jump, 1);
    pixels.resize(w * h * 4);
    row = new uint8_t[w * 3];
    for (size_t y = 0; info.output_scanline < info.output_height; ++y)
    {
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            longjmp(error.jump, 1);
        uint8_t* out = pixels.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x)
        {
            // Widens three bytes to four: pixel 2 is read from bytes 6 to 8 and written to 8 to
            // 11, with opaque alpha.
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&info);
    delete[] row;
    jpeg_destroy_decompress(&info);
    width = int(w);
    height = int(h);
    return true;
}
} // namespace

std::shared_ptr<UIImage> UIImage::ImageWithData(const void* data, size_t length, float scale, size_t maxPixels)
{
    static const uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Written as a negation so that NaN is refused along with zero and negatives; Size() divides
    // by the scale.
    if (!bytes || !(scale > 0))
        return nullptr;
    auto image = std::make_shared<UIImage>();
    bool ok = false;
    if (length >= 8 && memcmp(bytes, kPNG, 8) == 0)
    {
        MemoryInput input{bytes, length, 0};
        ok = DecodePNG(nullptr, &input, maxPixels, image->m_Width, image->m_Height, image->m_Pixels);
    }
    else if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        ok = DecodeJPEG(bytes, length, maxPixels, image->m_Width, image->m_Height, image->m_Pixels);
    if (!ok)
        return nullptr;
    image->m_Scale = scale;
    return image;
}

std::shared_ptr<UIImage> UIImage::WithScale(float scale) const
{
    // Copies the pixels as well; a scale that isn't positive leaves the copy at the current one.
    auto image = std::make_shared<UIImage>(*this);
    if (scale > 0)
        image->m_Scale = scale;
    return image;
}

std::shared_ptr<UIImage> UIImage::ImageWithContentsOfFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    auto image = std::make_shared<UIImage>();
    // This limit equals the decoder's 16384 per side, so it adds no restriction. The scale stays
    // 1.
    const bool ok = DecodePNG(file, nullptr, size_t(16384) * 16384, image->m_Width, image->m_Height, image->m_Pixels);
    fclose(file);
    if (!ok)
        return nullptr;
    image->m_Path = path;
    return image;
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(image ? CGRect{{0, 0}, image->Size()} : CGRect())
    , m_Image(std::move(image))
{
}

UIActivityIndicatorView::UIActivityIndicatorView(int style)
    : UIView(CGRectMake(0, 0, style == UIActivityIndicatorViewStyleWhiteLarge ? 37.0f : 20.0f,
                        style == UIActivityIndicatorViewStyleWhiteLarge ? 37.0f : 20.0f))
    , m_Style(style)
{
}
