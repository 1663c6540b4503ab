/*
 * Checks the CoreMedia time functions and the CoreVideo pixel buffers and texture cache. The time
 * and pixel buffer tests need no graphics, while the cache tests run on a fixture that owns a
 * headless GL context and one cache. There, textures are made from pixel buffers, released and
 * made again, and their GL names show whether storage was reused. Counters and failure switches
 * outside the cache are reset before and after each of these tests.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Platform/CoreVideo/CoreMedia.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Tests/Support/GLContextFixture.h"

namespace
{
TEST(CMTime, ComparesAcrossTimeScalesWithoutOverflowAndOrdersInvalidFirst)
{
    // Large enough that multiplying by the other side's time scale, as a plain comparison of
    // fractions would, overflows 64 bits.
    const int64_t big = std::numeric_limits<int64_t>::max() / 2;
    struct Case
    {
        CMTime a, b;
        int32_t expected;
    };
    // The cases cover equal fractions (1/2 and 2/4), large values that differ by 1, the same value
    // at different time scales, and the invalid time, which sorts before zero and equals itself.
    for (const Case& c : {Case{CMTimeMake(1, 2), CMTimeMake(2, 4), 0}, Case{CMTimeMake(1, 3), CMTimeMake(1, 2), -1},
                          Case{CMTimeMake(big, 1000000000), CMTimeMake(big - 1, 1000000000), 1},
                          Case{CMTimeMake(big, 3), CMTimeMake(big, 2), -1}, Case{kCMTimeInvalid, kCMTimeZero, -1},
                          Case{kCMTimeInvalid, kCMTimeInvalid, 0}})
    {
        EXPECT_EQ(CMTimeCompare(c.a, c.b), c.expected) << c.a.value << "/" << c.a.timescale << " vs " << c.b.value << "/" << c.b.timescale;
        // Swapping the arguments must flip the sign, so each case also checks the opposite order.
        EXPECT_EQ(CMTimeCompare(c.b, c.a), -c.expected);
    }
    EXPECT_EQ(CMTimeMakeWithSeconds(2.7, 1).value, 2) << "cut to whole seconds at time scale 1";
    // NaN keeps an invalid time from being mistaken for zero seconds.
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
}

TEST(CVPixelBuffer, RowsKeepTheirStrideAndPixelsAreReachableOnlyWhileLocked)
{
    // Three pixels of 4 bytes need 12 bytes a row, so the requested 5 cannot be used. The 16 asked
    // for below is large enough and is kept.
    CVPixelBuffer* packed = CVPixelBufferCreate(3, 2, 5);
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(packed), 12u) << "a stride below the row is widened";
    CVPixelBuffer* padded = CVPixelBufferCreate(3, 2, 16);
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(padded), 16u);
    EXPECT_EQ(CVPixelBufferGetPixelFormatType(padded), kCVPixelFormatType_32BGRA);
    // Without a lock the address is null. The lock below makes the same call return the pixels.
    EXPECT_EQ(CVPixelBufferGetBaseAddress(padded), nullptr);
    EXPECT_EQ(CVPixelBufferLockBaseAddress(padded, true), kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferGetBaseAddress(padded), CVPixelBufferPixels(padded));
    EXPECT_EQ(CVPixelBufferUnlockBaseAddress(padded, true), kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferUnlockBaseAddress(padded, true), kCVReturnInvalidArgument) << "not locked";
    // A buffer without width is refused with null.
    EXPECT_EQ(CVPixelBufferCreate(0, 2), nullptr);
    CVPixelBufferRelease(packed);
    CVPixelBufferRelease(padded);
}

class CVTextureCacheGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears counters and failure switches first, so the counts in a test start at zero.
        CVStandInReset();
        ASSERT_TRUE(context.IsValid()) << context.GetError();
        ASSERT_EQ(CVOpenGLESTextureCacheCreate(&context, &cache), kCVReturnSuccess);
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the cache is released while its GL
        // context still exists.
        CVOpenGLESTextureCacheRelease(cache);
        CVStandInReset();
    }
    // Makes a texture of the buffer's own size, since the cache refuses any other. The caller has
    // to release the result.
    CVOpenGLESTexture* Make(CVPixelBuffer* buffer)
    {
        CVOpenGLESTexture* texture = nullptr;
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, CVPixelBufferGetWidth(buffer),
                                                               CVPixelBufferGetHeight(buffer), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0,
                                                               &texture),
                  kCVReturnSuccess);
        return texture;
    }

    QuarnTest::HeadlessGLContext context;
    CVOpenGLESTextureCache* cache = nullptr;
};

TEST_F(CVTextureCacheGL, ReleasedStorageIsReusedOnlyAfterAFlushAndForTheSameSize)
{
    CVPixelBuffer* small = CVPixelBufferCreate(4, 4);
    CVPixelBuffer* large = CVPixelBufferCreate(8, 4);
    CVOpenGLESTexture* first = Make(small);
    // The name is kept because the texture may not be used after its release.
    const uint32_t firstName = CVOpenGLESTextureGetName(first);
    CVOpenGLESTextureRelease(first);
    // Made after the release but before the flush, so the freed storage must not be handed out
    // yet.
    CVOpenGLESTexture* beforeFlush = Make(small);
    EXPECT_NE(CVOpenGLESTextureGetName(beforeFlush), firstName);
    CVOpenGLESTextureCacheFlush(cache);
    // After the flush the storage of 4 by 4 is free, but a texture of 8 by 4 must not receive it.
    // It stays available for the next request of its own size.
    CVOpenGLESTexture* otherSize = Make(large);
    EXPECT_NE(CVOpenGLESTextureGetName(otherSize), firstName);
    CVOpenGLESTexture* recycled = Make(small);
    EXPECT_EQ(CVOpenGLESTextureGetName(recycled), firstName);
    for (CVOpenGLESTexture* texture : {beforeFlush, otherSize, recycled})
        CVOpenGLESTextureRelease(texture);
    CVPixelBufferRelease(small);
    CVPixelBufferRelease(large);
    const CVStandInCounters counters = CVStandInGetCounters();
    // The recycled texture counts as created too: first, beforeFlush, otherSize and recycled make
    // four.
    EXPECT_EQ(counters.texturesCreated, 4);
    EXPECT_EQ(counters.texturesReleased, 4);
    EXPECT_EQ(counters.flushes, 1);
}

TEST_F(CVTextureCacheGL, RefusesWhatItCannotMake)
{
    CVPixelBuffer* buffer = CVPixelBufferCreate(4, 4);
    // A value that is not null and is never dereferenced, so the null checked below must have been
    // written by the failing call.
    CVOpenGLESTexture* texture = reinterpret_cast<CVOpenGLESTexture*>(1);
    EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT,
                                                           GL_UNSIGNED_BYTE, 0, &texture),
              kCVReturnInvalidArgument);
    EXPECT_EQ(texture, nullptr);
    // The buffer is 4 pixels wide and the call asks for 8.
    EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 8, 4, GL_BGRA_EXT,
                                                           GL_UNSIGNED_BYTE, 0, &texture),
              kCVReturnInvalidArgument)
        << "a size other than the buffer's";
    // From here on valid arguments fail as well, which gives kCVReturnError instead of the code
    // for a bad argument. TearDown resets the switch.
    CVStandInFailTextureCreation(true);
    EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT,
                                                           GL_UNSIGNED_BYTE, 0, &texture),
              kCVReturnError);
    CVOpenGLESTextureCache* none = nullptr;
    // Without a context the cache is refused before the failure switch is set, so the argument
    // alone causes it.
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(nullptr, &none), kCVReturnInvalidArgument);
    CVStandInFailCacheCreation(true);
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(&context, &none), kCVReturnError);
    EXPECT_EQ(none, nullptr);
    CVPixelBufferRelease(buffer);
}
} // namespace
