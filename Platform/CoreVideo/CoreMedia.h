#pragma once
// Rational media time and sample buffers carrying one image buffer each.
//
// Implements: CMTime (value, time scale, flags with bit 0 valid, epoch) with comparison and
// seconds; sample buffers holding a retained pixel buffer and a presentation time.
// Does not implement: audio sample buffers, attachments, timing arrays.

#include <cstdint>

struct CVPixelBuffer;

struct CMTime
{
    int64_t value;
    int32_t timescale;
    uint32_t flags;
    int64_t epoch;
};
constexpr uint32_t kCMTimeFlags_Valid = 1;

CMTime CMTimeMake(int64_t value, int32_t timescale);
// Seconds at the time scale, cut toward zero.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
double CMTimeGetSeconds(CMTime time);
// -1, 0 or 1; invalid times sort before valid ones.
int32_t CMTimeCompare(CMTime a, CMTime b);
extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;

struct CMSampleBuffer;
// Retains the pixel buffer; one reference held by the caller.
CMSampleBuffer* CMSampleBufferCreateForImageBuffer(CVPixelBuffer* imageBuffer, CMTime presentationTime);
void CMSampleBufferRelease(CMSampleBuffer* sampleBuffer);
CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sampleBuffer);
CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* sampleBuffer);
