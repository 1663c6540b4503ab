#include "Platform/UIKit/Image.h"

#include <png.h>

#include <cstdio>

namespace
{
// libpng reports errors by long jump; keep the decoding in one C-style function without objects
// whose destructors the jump would skip.
bool DecodePNG(FILE* file, int& width, int& height, std::vector<uint8_t>& pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        delete[] rows;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Launch images are at most a few thousand pixels on a side; refuse absurd headers.
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        png_error(png, "image size out of range");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected row size");
    pixels.resize(size_t(w) * h * 4);
    rows = new png_bytep[h];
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
} // namespace

std::shared_ptr<UIImage> UIImage::ImageWithContentsOfFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    auto image = std::make_shared<UIImage>();
    const bool ok = DecodePNG(file, image->m_Width, image->m_Height, image->m_Pixels);
    fclose(file);
    if (!ok)
        return nullptr;
    image->m_Path = path;
    return image;
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(image ? CGRectMake(0, 0, float(image->Width()), float(image->Height())) : CGRect())
    , m_Image(std::move(image))
{
}

UIActivityIndicatorView::UIActivityIndicatorView(int style)
    : UIView(CGRectMake(0, 0, style == UIActivityIndicatorViewStyleWhiteLarge ? 37.0f : 20.0f,
                        style == UIActivityIndicatorViewStyleWhiteLarge ? 37.0f : 20.0f))
    , m_Style(style)
{
}
