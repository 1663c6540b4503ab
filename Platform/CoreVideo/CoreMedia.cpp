/*
 * Does the arithmetic of rational times, where seconds are value / timescale, and pairs a time
 * with a retained pixel buffer in a sample buffer. A time whose valid flag is clear gives NaN
 * seconds and is ordered without its value being looked at.
 */
#include "Platform/CoreVideo/CoreMedia.h"

#include <cmath>

#include "Platform/CoreVideo/CoreVideo.h"

const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid, 0};
const CMTime kCMTimeInvalid = {0, 0, 0, 0};

struct CMSampleBuffer
{
    CVPixelBuffer* imageBuffer;
    CMTime presentationTime;
};

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    // A zero or negative time scale yields a time without the valid flag.
    return CMTime{value, timescale, timescale > 0 ? kCMTimeFlags_Valid : 0u, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    // At 600 per second, 0.0333 s gives 19.98 and so value 19.
    return CMTimeMake(int64_t(std::trunc(seconds * timescale)), timescale);
}

double CMTimeGetSeconds(CMTime time)
{
    if (!(time.flags & kCMTimeFlags_Valid) || time.timescale <= 0)
        return NAN;
    return double(time.value) / double(time.timescale);
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool validA = (a.flags & kCMTimeFlags_Valid) != 0, validB = (b.flags & kCMTimeFlags_Valid) != 0;
    // Two invalid times compare equal, whatever their other fields.
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    if (a.epoch != b.epoch)
        return a.epoch < b.epoch ? -1 : 1;
    // Cross-multiplied in 128 bits so that no time scale pair overflows.
    const __int128 left = __int128(a.value) * b.timescale, right = __int128(b.value) * a.timescale;
    // 1/30 against 20/600 compares 600 with 600, so they are equal.
    return left < right ? -1 : (left > right ? 1 : 0);
}

CMSampleBuffer* CMSampleBufferCreateForImageBuffer(CVPixelBuffer* imageBuffer, CMTime presentationTime)
{
    return new CMSampleBuffer{CVPixelBufferRetain(imageBuffer), presentationTime};
}

void CMSampleBufferRelease(CMSampleBuffer* sampleBuffer)
{
    if (sampleBuffer == nullptr)
        return;
    // Gives back the reference taken at creation; the pixels live on if another holder remains.
    CVPixelBufferRelease(sampleBuffer->imageBuffer);
    delete sampleBuffer;
}

CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sampleBuffer)
{
    return sampleBuffer != nullptr ? sampleBuffer->imageBuffer : nullptr;
}

CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* sampleBuffer)
{
    return sampleBuffer != nullptr ? sampleBuffer->presentationTime : kCMTimeInvalid;
}
