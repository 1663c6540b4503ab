#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <unistd.h>

#include <array>
#include <limits>
#include <vector>

#include "Classes/CameraCapture.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NSObject.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Classes/VideoTestSupport.h"

namespace
{
struct CapturedFrame
{
    // Zero when no texture could be made for the frame.
    intptr_t texture;
    // The pointer given to QuarnInitCameraCapture, handed back unchanged.
    void* userData;
};
// Outlives the fixture, so SetUp empties it.
std::vector<CapturedFrame> gFrames;
} // namespace

// The engine's receiver of camera frames, recorded.
extern "C" void QuarnDidCaptureVideoFrame(intptr_t tex, void* udata)
{
    // Nothing is locked here: frames arrive during a main-queue pass, which the test itself runs
    // on its own thread.
    gFrames.push_back({tex, udata});
}

namespace
{
using QuarnTest::ReadTexture;

class CameraCapture : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        gFrames.clear();
        AVCaptureStandInReset();
        CVStandInReset();
        Launch(apiOpenGLES3, true);
        InitGraphics();
        // The direct GL calls in the tests work on the current context, so the one that holds the
        // camera textures has to be current.
        EAGLContext::SetCurrentContext(QuarnGetMainScreenContextGLES());
    }
    void TearDown() override
    {
        while (RunMainQueueOnce() > 0)
        {
        }
        AVCaptureStandInReset();
        CVStandInReset();
        ShellFixture::TearDown();
    }
    // The handle given to the engine is the controller itself as a void pointer, so this cast
    // holds only for a non-null handle whose capture is still open.
    static CameraCaptureController& Controller(void* handle) { return *static_cast<CameraCaptureController*>(handle); }
    // Its address serves as the mark to recognise; the value is not compared.
    int userData = 7;
};

// Follows one 4 by 2 frame all the way: delivery, main queue, texture, copy to memory, pause and
// stop.
TEST_F(CameraCapture, AFrameReachesTheEngineAsATextureAndCopiesBottomUp)
{
    auto camera = AVCaptureAddDevice("Back Camera", AVCaptureDevicePositionBack);
    void* capture = QuarnInitCameraCapture(0, 640, 480, 30, &userData);
    ASSERT_NE(capture, nullptr);
    // Starting at 99 shows that the zeros are really written before the first frame, not left
    // over.
    unsigned w = 99, h = 99;
    QuarnCameraCaptureExtents(capture, &w, &h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);

    QuarnStartCameraCapture(capture);
    // Rows padded to 24 bytes: the copy walks the buffer's stride.
    ASSERT_EQ(AVCaptureDeliverPatternFrame(*camera, 4, 2, 24), 1);
    EXPECT_TRUE(gFrames.empty()) << "frames arrive on the main queue";
    RunMainQueueOnce();
    ASSERT_EQ(gFrames.size(), 1u);
    EXPECT_EQ(gFrames[0].userData, &userData);
    ASSERT_NE(gFrames[0].texture, 0);

    QuarnCameraCaptureExtents(capture, &w, &h);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 2u);

    // The texture holds the frame's pixels (BGRA in the buffer, RGBA read back).
    const std::vector<uint8_t> texels = ReadTexture(GLuint(gFrames[0].texture), 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t bgra[4];
            AVCapturePatternPixel(1, x, y, bgra);
            // Texels read back are tightly packed, without the buffer's padding: x=1, y=1 is pixel
            // 5 and begins at byte 20.
            const uint8_t* rgba = &texels[size_t(y * 4 + x) * 4];
            // Red and blue trade places between the two layouts; green and alpha keep theirs.
            EXPECT_EQ((std::array<int, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::array<int, 4>{bgra[2], bgra[1], bgra[0], bgra[3]}))
                << x << "," << y;
        }
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(gFrames[0].texture));
    // The texture has no mipmaps, and GL's default minification filter needs them: without
    // GL_LINEAR the texture would be incomplete and sample as black.
    for (GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
    {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_LINEAR);
    }
    // OpenGL ES 2 requires clamping for textures whose sides are not powers of two, as with camera
    // sizes like 1280x720.
    for (GLenum parameter : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
    {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_FALSE(QuarnCameraCaptureVerticallyMirrored(capture));

    // The filler makes bytes that the copy did not write visible.
    std::vector<uint8_t> copy(4 * 2 * 4, 0xEE);
    QuarnCameraCaptureReadToMemory(capture, copy.data(), 4, 2);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t bgra[4];
            AVCapturePatternPixel(1, x, 1 - row, bgra);
            // The copy turns the rows over but keeps the BGRA order, so pixels are compared byte
            // for byte.
            EXPECT_EQ(0, memcmp(&copy[size_t(row * 4 + x) * 4], bgra, 4)) << "row " << row << " is the frame's row " << 1 - row;
        }
    std::vector<uint8_t> untouched(4 * 2 * 4, 0xEE);
    // 2 by 4 has as many pixels as 4 by 2, so a test of the total size alone would let it through;
    // 4 by 1 differs only in height.
    QuarnCameraCaptureReadToMemory(capture, untouched.data(), 2, 4);
    QuarnCameraCaptureReadToMemory(capture, untouched.data(), 4, 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(4 * 2 * 4, 0xEE)) << "a size other than the frame's copies nothing";

    // Paused sessions deliver nothing; the last frame stays.
    QuarnPauseCameraCapture(capture);
    EXPECT_EQ(AVCaptureDeliverPatternFrame(*camera, 4, 2), 0);
    QuarnStopCameraCapture(capture);
    // Stopping ends the session as well as the capture, and releases the texture cache exactly
    // once.
    EXPECT_TRUE(AVCaptureSessions().empty());
    EXPECT_EQ(CVStandInGetCounters().cachesReleased, 1);
}

// Both devices have the same name, so only the order and the front flag tell them apart. The index
// given to QuarnInitCameraCapture is the position in this list; with two devices 0 and 1 are
// valid.
TEST_F(CameraCapture, DevicesAreListedInOrderAndAnIndexOutsideGivesNull)
{
    AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    AVCaptureAddDevice("Camera", AVCaptureDevicePositionFront);
    std::vector<std::pair<std::string, int>> listed;
    // A lambda without captures converts to the plain function pointer the call takes, so the
    // vector travels through the user data.
    QuarnEnumVideoCaptureDevices(&listed, [](void* udata, const char* name, int front) {
        static_cast<std::vector<std::pair<std::string, int>>*>(udata)->push_back({name, front});
    });
    EXPECT_THAT(listed, ::testing::ElementsAre(std::pair<std::string, int>{"Camera", 0}, std::pair<std::string, int>{"Camera", 1}));
    EXPECT_EQ(QuarnInitCameraCapture(2, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(QuarnInitCameraCapture(-1, 640, 480, 30, nullptr), nullptr);
}

// The preset whose width is nearest wins, among 352, 640, 1280 and 1920. Width 1000 is 280 from
// 1280 and 360 from 640, so it takes 1280x720. Width 960 is 320 from both, and the tie goes to the
// smaller.
TEST_F(CameraCapture, PresetFollowsTheRequestedWidth)
{
    struct Case
    {
        int width;
        // Makes the device refuse the largest preset, so the choice moves on to the next nearest:
        // 2000 then gives 1280x720.
        bool refuse1080;
        const char* preset;
    };
    // A width near the int limit is measured without overflow.
    for (const Case& c : {Case{1000, false, "AVCaptureSessionPreset1280x720"}, Case{960, false, "AVCaptureSessionPreset640x480"},
                          Case{100, false, "AVCaptureSessionPreset352x288"}, Case{2000, false, "AVCaptureSessionPreset1920x1080"},
                          Case{2000, true, "AVCaptureSessionPreset1280x720"}, Case{2147479647, false, "AVCaptureSessionPreset1920x1080"},
                          Case{std::numeric_limits<int>::max(), true, "AVCaptureSessionPreset1280x720"}})
    {
        // Removes the previous case's camera, so that index 0 is the one added next.
        AVCaptureStandInReset();
        auto camera = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
        if (c.refuse1080)
            camera->refusedPresets = {AVCaptureSessionPreset1920x1080};
        // The height stays at 10 in each case, and 2000 still gets 1920x1080: height has no say in
        // the choice.
        void* capture = QuarnInitCameraCapture(0, c.width, 10, 30, nullptr);
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(Controller(capture).captureSession->sessionPreset, c.preset) << c.width;
        EXPECT_THAT(QuarnTest::Assertions(), ::testing::IsEmpty()) << c.width;
        QuarnStopCameraCapture(capture);
    }

    // A session that takes no preset of the table gets the High preset and an assertion.
    AVCaptureStandInReset();
    auto picky = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    picky->refusedPresets = {AVCaptureSessionPreset352x288, AVCaptureSessionPreset640x480, AVCaptureSessionPreset1280x720,
                             AVCaptureSessionPreset1920x1080};
    // Drops earlier assertions, so the message looked for below must come from this call.
    QuarnTest::Assertions().clear();
    void* capture = QuarnInitCameraCapture(0, 640, 480, 30, nullptr);
    EXPECT_EQ(Controller(capture).captureSession->sessionPreset, AVCaptureSessionPresetHigh);
    EXPECT_THAT(QuarnTest::Assertions(), ::testing::Contains(::testing::HasSubstr("Cannot pick capture preset")));
    QuarnStopCameraCapture(capture);
}

// What a camera takes is the device's to say, not a fault of the program: with the platform's own
// assertion handler, a session that takes no preset of the table and an active format without
// frame-rate ranges are reported, and the set-up goes on with the High preset and the output's frame
// duration.
TEST_F(CameraCapture, ACameraThatTakesNoPresetOrRangeIsReportedAndTheSetUpGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AVCaptureStandInReset();
    auto picky = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    picky->refusedPresets = {AVCaptureSessionPreset352x288, AVCaptureSessionPreset640x480, AVCaptureSessionPreset1280x720,
                             AVCaptureSessionPreset1920x1080};
    // One format with an empty list of frame-rate ranges.
    picky->formats = {AVCaptureDeviceFormat{{}}};
    picky->activeFormatIndex = 0;
    // The set-up runs in a child process, whose failed expectations the parent would not count, so
    // the verdict travels in the exit status. _exit ends the child at once without running exit
    // handlers. The pattern also fixes the order: the missing range is reported before the missing
    // preset.
    EXPECT_EXIT(
        {
            SetPlatformAssertionHandler(nullptr);
            void* capture = QuarnInitCameraCapture(0, 640, 480, 24, nullptr);
            const bool fellBack = capture != nullptr && Controller(capture).captureSession->sessionPreset == AVCaptureSessionPresetHigh &&
                                  Controller(capture).captureOutput->minFrameDuration.timescale == 24;
            _exit(fellBack ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "\\*\\*\\* Assertion failure: Cannot pick frame rate range .*\\*\\*\\* Assertion failure: Cannot pick capture preset ");
}

// A rate is applied in one of two ways, never both in these cases: as the durations of a range of
// the device's active format, or, without ranges, as the minimum frame duration of the output.
TEST_F(CameraCapture, FrameRateSelectsARangeOrTheOutputsFrameDuration)
{
    struct Case
    {
        int fps;
        // Index into the two ranges below, 2 to 30 and 2 to 60. A rate of 30 fits both and takes
        // the first, whose maximum it equals; 100 fits neither and takes the faster one.
        int range;
    };
    for (const Case& c : {Case{60, 1}, Case{30, 0}, Case{100, 1}})
    {
        AVCaptureStandInReset();
        auto camera = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
        camera->formats = {AVCaptureDeviceFormat{{AVFrameRateRangeMake(2, 30), AVFrameRateRangeMake(2, 60)}}};
        camera->activeFormatIndex = 0;
        void* capture = QuarnInitCameraCapture(0, 640, 480, c.fps, nullptr);
        ASSERT_NE(capture, nullptr);
        const AVFrameRateRange& expected = camera->formats[0].videoSupportedFrameRateRanges[size_t(c.range)];
        // CMTimeCompare compares the times, not their fields, so 1/30 and 2/60 would count as
        // equal.
        EXPECT_EQ(CMTimeCompare(camera->activeVideoMinFrameDuration, expected.minFrameDuration), 0) << c.fps;
        EXPECT_EQ(CMTimeCompare(camera->activeVideoMaxFrameDuration, expected.maxFrameDuration), 0) << c.fps;
        EXPECT_FALSE(Controller(capture).captureOutput->minFrameDuration.flags & kCMTimeFlags_Valid);
        // AVFoundation requires a device to be locked while its frame durations are set; a count
        // back at zero shows that each lock was matched by an unlock.
        EXPECT_EQ(camera->configurationLocks, 0) << "unlocked again";
        QuarnStopCameraCapture(capture);
    }

    AVCaptureStandInReset();
    // This camera is given no formats, so the rate goes to the output as a duration of 1/24 second
    // and the device's own duration stays unset.
    auto plain = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    void* capture = QuarnInitCameraCapture(0, 640, 480, 24, nullptr);
    const CMTime duration = Controller(capture).captureOutput->minFrameDuration;
    EXPECT_EQ(duration.value, 1);
    EXPECT_EQ(duration.timescale, 24);
    EXPECT_FALSE(plain->activeVideoMinFrameDuration.flags & kCMTimeFlags_Valid);
    QuarnStopCameraCapture(capture);
}

// Both captures are opened before the first rotation, so the angle must be worked out from the
// view's orientation at the time of each call, not stored at opening.
TEST_F(CameraCapture, RotationFollowsTheContentOrientationAndTheCameraSide)
{
    AVCaptureAddDevice("Front", AVCaptureDevicePositionFront);
    AVCaptureAddDevice("Back", AVCaptureDevicePositionBack);
    void* front = QuarnInitCameraCapture(0, 640, 480, 30, nullptr);
    void* back = QuarnInitCameraCapture(1, 640, 480, 30, nullptr);
    struct Case
    {
        // Angles in degrees. Front and back agree in orientations 1 and 2 and are half a turn
        // apart in 3 and 4.
        int orientation, front, back;
    };
    for (const Case& c : {Case{1, 90, 90}, Case{2, 270, 270}, Case{3, 180, 0}, Case{4, 0, 180}})
    {
        app._quarnView->WillRotateTo(c.orientation);
        EXPECT_EQ(QuarnCameraCaptureVideoRotationDeg(front), c.front) << c.orientation;
        EXPECT_EQ(QuarnCameraCaptureVideoRotationDeg(back), c.back) << c.orientation;
    }
    QuarnStopCameraCapture(front);
    QuarnStopCameraCapture(back);
}

// The answer is 0 for undecided, 1 for granted and 2 for refused, where restricted counts as
// refused.
TEST_F(CameraCapture, PermissionAnswersAndDeniedCameraCannotOpen)
{
    struct Case
    {
        int type;
        bool reported;
        AVAuthorizationStatus status;
        // If the system cannot report authorization, the answer is 1 even with a denied status. An
        // unknown type gives 2 in either case, as type 0 shows, so the type is judged before the
        // ability to report.
        int answer;
    };
    for (const Case& c : {Case{1, true, AVAuthorizationStatusNotDetermined, 0}, Case{1, true, AVAuthorizationStatusAuthorized, 1},
                          Case{2, true, AVAuthorizationStatusDenied, 2}, Case{2, true, AVAuthorizationStatusRestricted, 2},
                          Case{1, false, AVAuthorizationStatusDenied, 1}, Case{3, true, AVAuthorizationStatusAuthorized, 2},
                          Case{0, false, AVAuthorizationStatusAuthorized, 2}})
    {
        AVCaptureSetCanReportAuthorization(c.reported);
        // Types 0 and 3 set the video status to authorized, so their answer of 2 can only come
        // from the type.
        AVCaptureSetAuthorizationStatus(c.type == 2 ? AVMediaTypeAudio : AVMediaTypeVideo, c.status);
        EXPECT_EQ(QuarnGetAVCapturePermission(c.type), c.answer) << c.type << " " << c.status;
    }

    AVCaptureStandInReset();
    AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    AVCaptureSetAuthorizationStatus(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    EXPECT_EQ(QuarnInitCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    AVCaptureSetAuthorizationStatus(AVMediaTypeVideo, AVAuthorizationStatusNotDetermined);
    void* capture = QuarnInitCameraCapture(0, 640, 480, 30, nullptr);
    EXPECT_NE(capture, nullptr) << "not determined yet is no obstacle";
    // Closed here so that the empty session list at the end speaks for the failed opening alone.
    QuarnStopCameraCapture(capture);

    // The camera is listed and permitted, but its input cannot be made: opening returns null and
    // leaves no session behind.
    AVCaptureDevices()[0]->inputFails = true;
    EXPECT_EQ(QuarnInitCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    EXPECT_TRUE(AVCaptureSessions().empty());
}

// ---- frame sampling ----

TEST_F(CameraCapture, EachFrameReleasesThePreviousTextureAndFlushesOnceBeforeTheNext)
{
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    CVPixelBuffer* pixels = CVPixelBufferCreate(4, 2);
    // The sample buffer keeps its own reference to the pixel buffer, so the test has to release
    // both.
    CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(pixels, kCMTimeZero);
    unsigned w = 0, h = 0;
    const QuarnTextureHandle first = CMVideoSampling_SampleBuffer(&sampling, sample, &w, &h);
    EXPECT_NE(first, 0);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), first);
    CVStandInCounters counters = CVStandInGetCounters();
    // The first frame has no predecessor, so there is nothing to release or flush yet.
    EXPECT_EQ(counters.flushes, 0);
    EXPECT_EQ(counters.texturesReleased, 0);

    // Another size than the first frame, so the reported width shows that it was measured anew.
    CVPixelBuffer* second = CVPixelBufferCreate(8, 8);
    CMSampleBuffer* secondSample = CMSampleBufferCreateForImageBuffer(second, kCMTimeZero);
    const QuarnTextureHandle next = CMVideoSampling_SampleBuffer(&sampling, secondSample, &w, &h);
    counters = CVStandInGetCounters();
    EXPECT_EQ(counters.flushes, 1);
    EXPECT_EQ(counters.texturesReleased, 1);
    EXPECT_EQ(counters.texturesCreated, 2);
    EXPECT_NE(next, 0);
    EXPECT_EQ(w, 8u);
    // The test gives up all its references here; a buffer that stays alive from now on is held by
    // the sampling state.
    CMSampleBufferRelease(sample);
    CMSampleBufferRelease(secondSample);
    CVPixelBufferRelease(pixels);
    CVPixelBufferRelease(second);
    EXPECT_EQ(CVStandInGetCounters().buffersFreed, 1) << "the first frame's buffer is let go, the latest is held";

    CMVideoSampling_Uninitialize(&sampling);
    counters = CVStandInGetCounters();
    EXPECT_EQ(counters.buffersFreed, 2);
    EXPECT_EQ(counters.texturesReleased, 2);
    EXPECT_EQ(counters.cachesReleased, 1);
    // A second call must change nothing: the counters stay at two textures and one cache, and the
    // last texture reads as 0.
    CMVideoSampling_Uninitialize(&sampling);
    const CVStandInCounters again = CVStandInGetCounters();
    EXPECT_EQ(again.texturesReleased, 2);
    EXPECT_EQ(again.cachesReleased, 1);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);
}

TEST_F(CameraCapture, WithoutACacheEveryFrameGivesNoTextureButItsSize)
{
    // Capturing starts before the camera is opened, so the cache error is caught at whatever step
    // it is printed.
    testing::internal::CaptureStdout();
    CVStandInFailCacheCreation(true);
    auto camera = AVCaptureAddDevice("Camera", AVCaptureDevicePositionBack);
    void* capture = QuarnInitCameraCapture(0, 640, 480, 30, &userData);
    QuarnStartCameraCapture(capture);
    AVCaptureDeliverPatternFrame(*camera, 6, 3);
    AVCaptureDeliverPatternFrame(*camera, 6, 3);
    // One pass runs both queued frames. Each still reaches the engine, with texture 0.
    RunMainQueueOnce();
    const std::string printed = testing::internal::GetCapturedStdout();
    // One line for two frames: the failure is not printed again for each frame.
    EXPECT_EQ(printed, "Error at CVOpenGLESTextureCacheCreate: -6660\n");
    ASSERT_EQ(gFrames.size(), 2u);
    EXPECT_EQ(gFrames[0].texture, 0);
    EXPECT_EQ(gFrames[1].texture, 0);
    unsigned w = 0, h = 0;
    QuarnCameraCaptureExtents(capture, &w, &h);
    // The size comes from the frame's pixel buffer, so it is known even though no texture exists.
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 3u);
    QuarnStopCameraCapture(capture);
}
} // namespace
