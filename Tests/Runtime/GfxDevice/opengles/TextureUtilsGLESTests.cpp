// The clipping of a read-back rectangle to its image, which both devices' read-backs go through.
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"
#include "Runtime/Graphics/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace
{
TEST(TextureUtilsGLES, ClipReadbackToImageMovesTheSourceWithTheDestinationAndTrimsTheRest)
{
    struct Case
    {
        std::array<int, 6> in;  // x, y, width, height, destX, destY
        std::array<int, 6> out; // the same after clipping
        bool result;
    };
    const Case cases[] = {
        {{1, 2, 4, 4, 0, 0}, {1, 2, 4, 4, 0, 0}, true},
        {{0, 0, 8, 1, 2, 0}, {0, 0, 2, 1, 2, 0}, true},    // past the right edge
        {{1, 2, 4, 4, -2, 0}, {3, 2, 2, 4, 0, 0}, true},   // left of the image: the source moves right
        {{1, 2, 4, 4, 1, -3}, {1, 5, 3, 1, 1, 0}, true},   // below it: the source moves up
        {{0, 0, 4, 4, 4, 0}, {0, 0, 0, 4, 4, 0}, false},   // wholly right of it
        {{0, 0, 2, 2, -2, 0}, {2, 0, 0, 2, 0, 0}, false},  // wholly left of it
        {{0, 0, 2, 2, 0, -5}, {0, 5, 2, -3, 0, 0}, false}, // wholly below it
    };
    uint8_t pixels[4 * 4 * 4] = {};
    const ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels);
    for (const Case& c : cases)
    {
        std::array<int, 6> v = c.in;
        EXPECT_EQ(gles::ClipReadbackToImage(image, v[0], v[1], v[2], v[3], v[4], v[5]), c.result) << c.in[4];
        EXPECT_EQ(v, c.out) << c.in[4] << "," << c.in[5];
    }
    // An image without pixels takes nothing.
    int x = 0, y = 0, width = 1, height = 1, destX = 0, destY = 0;
    EXPECT_FALSE(gles::ClipReadbackToImage(ImageReference(4, 4, 16, kTexFormatRGBA32, nullptr), x, y, width, height,
                                           destX, destY));
}
} // namespace
