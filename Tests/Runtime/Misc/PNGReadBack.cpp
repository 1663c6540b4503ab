/*
 * Decodes a PNG through libpng into one contiguous buffer, asking for no transformations, so the
 * reported format and the row size both describe the same decoded bytes. The read flag is raised
 * after the last row; a result where it is still false comes from a file that could not be opened
 * or decoded.
 */
#include "Tests/Runtime/Misc/PNGReadBack.h"

#include <png.h>

#include <cstdio>

PNGFile ReadPNG(const std::string& path)
{
    PNGFile result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_read_info(png, info);
        result.width = int(png_get_image_width(png, info));
        result.height = int(png_get_image_height(png, info));
        result.colorType = png_get_color_type(png, info);
        result.bitDepth = png_get_bit_depth(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        result.rgb.resize(rowBytes * size_t(result.height));
        std::vector<png_bytep> rows(size_t(result.height));
        // Points row y at rowBytes * y in the already sized buffer.
        for (int y = 0; y < result.height; ++y)
            rows[size_t(y)] = result.rgb.data() + rowBytes * size_t(y);
        png_read_image(png, rows.data());
        result.read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

