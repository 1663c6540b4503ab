/*
 * Encodes a computed pattern as a PNG or JPEG held in a string, so image code can be given
 * pictures with known pixels without reading files. Both encoders ask Row for one scanline at a
 * time, from y = 0, and hand it to libpng or libjpeg.
 */
#include "Tests/Support/ImageBytes.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <vector>

namespace QuarnTest
{
namespace
{
// Takes 3 or 4 channels, the fourth being opaque alpha. Pixel x = 300 in row 2 becomes 44, 2, 64.
std::vector<unsigned char> Row(int width, int y, int channels)
{
    std::vector<unsigned char> row(size_t(width) * channels);
    for (int x = 0; x < width; ++x)
    {
        row[size_t(x) * channels + 0] = static_cast<unsigned char>(x);
        row[size_t(x) * channels + 1] = static_cast<unsigned char>(y);
        row[size_t(x) * channels + 2] = 0x40;
        if (channels == 4)
            row[size_t(x) * channels + 3] = 0xFF;
    }
    return row;
}

// libpng may call this many times per picture; the io pointer is the output string given to
// png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
} // namespace

std::string EncodePNG(int width, int height)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must precede the calls that write.
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_set_write_fn(png, &out, &Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
    {
        std::vector<unsigned char> row = Row(width, y, 4);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string EncodeJPEG(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it as it grows, so pointer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first; it also resets quality, which therefore follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        std::vector<unsigned char> row = Row(width, y, 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}
} // namespace QuarnTest
