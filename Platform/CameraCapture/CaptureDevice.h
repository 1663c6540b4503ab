#pragma once
// The camera capture kit: devices, inputs, video data outputs, sessions and authorization.
//
// Implements: synthetic video devices configured by tests (name, front or back, formats with
// frame-rate ranges, an active format or none, a configuration lock that may fail, the presets a
// session accepts), device inputs (creation may be refused), video data outputs with a delegate
// called on the main queue, sessions that start and stop, an injectable authorization status per
// media type, and frames: BGRA test patterns whose first pixel codes the frame counter, or pixels
// given by the test.
// Does not implement: real cameras, audio capture, still images, connections' orientation.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreVideo/CoreMedia.h"

enum AVAuthorizationStatus
{
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

enum AVMediaType
{
    AVMediaTypeVideo = 0,
    AVMediaTypeAudio = 1,
};

enum AVCaptureDevicePosition
{
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2,
};

// Session presets.
extern const char* const AVCaptureSessionPreset352x288;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;
extern const char* const AVCaptureSessionPreset1920x1080;
extern const char* const AVCaptureSessionPresetHigh;

struct AVFrameRateRange
{
    double minFrameRate, maxFrameRate;
    CMTime minFrameDuration, maxFrameDuration;
};
// A range from its rates; the durations are 1/max and 1/min seconds.
AVFrameRateRange AVFrameRateRangeMake(double minRate, double maxRate);

struct AVCaptureDeviceFormat
{
    std::vector<AVFrameRateRange> videoSupportedFrameRateRanges;
};

class AVCaptureDevice
{
public:
    std::string localizedName;
    AVCaptureDevicePosition position = AVCaptureDevicePositionBack;
    std::vector<AVCaptureDeviceFormat> formats;
    // Index into formats, or -1 for no active format.
    int activeFormatIndex = -1;
    bool lockFails = false;
    bool inputFails = false;
    bool supportsFrameDurations = true;
    // Presets sessions with this device refuse.
    std::vector<std::string> refusedPresets;
    CMTime activeVideoMinFrameDuration = kCMTimeInvalid;
    CMTime activeVideoMaxFrameDuration = kCMTimeInvalid;
    int configurationLocks = 0;

    const AVCaptureDeviceFormat* ActiveFormat() const;
    bool LockForConfiguration();
    void UnlockForConfiguration();
};

// Video devices in the platform's order (names may repeat).
std::vector<std::shared_ptr<AVCaptureDevice>>& AVCaptureDevices();
std::shared_ptr<AVCaptureDevice> AVCaptureAddDevice(const std::string& name, AVCaptureDevicePosition position);

// The status the kit reports for a media type; with `reported` false the kit cannot report one.
AVAuthorizationStatus AVCaptureAuthorizationStatus(AVMediaType type);
bool AVCaptureCanReportAuthorization();
void AVCaptureSetAuthorizationStatus(AVMediaType type, AVAuthorizationStatus status);
void AVCaptureSetCanReportAuthorization(bool reported);

class AVCaptureDeviceInput
{
public:
    // Null when the device refuses an input.
    static std::shared_ptr<AVCaptureDeviceInput> Make(const std::shared_ptr<AVCaptureDevice>& device);
    std::shared_ptr<AVCaptureDevice> device;
};

class AVCaptureVideoDataOutput
{
public:
    typedef std::function<void(CMSampleBuffer* sampleBuffer)> Delegate;

    bool alwaysDiscardsLateVideoFrames = false;
    CMTime minFrameDuration = kCMTimeInvalid;
    uint32_t pixelFormat = 0;
    // Called on the main queue for every frame while the session runs.
    void SetSampleBufferDelegate(Delegate delegate) { m_Delegate = std::move(delegate); }
    bool HasDelegate() const { return bool(m_Delegate); }
    void Deliver(CMSampleBuffer* sampleBuffer) const;

private:
    Delegate m_Delegate;
};

class AVCaptureSession
{
public:
    AVCaptureSession();
    ~AVCaptureSession();
    void AddInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    void RemoveInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    void AddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
    void RemoveOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { sessionPreset = preset; }
    void StartRunning() { running = true; }
    void StopRunning() { running = false; }

    std::string sessionPreset = AVCaptureSessionPresetHigh;
    bool running = false;
    std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs;
    std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> outputs;
};

// Sessions alive now, oldest first (tests find the one a controller made).
const std::vector<AVCaptureSession*>& AVCaptureSessions();

// Frames. The test pattern's pixel (x, y) of frame number `frame` (1 for a device's first frame) is
// the bytes B = frame & 0xFF, G = (frame >> 8) & 0xFF, R = x & 0xFF, A = y & 0xFF, in that order.
void AVCapturePatternPixel(uint32_t frame, int x, int y, uint8_t bgra[4]);
// Queues, for every running session with an input on `device`, one frame to each output's delegate
// on the main queue: the test pattern for the device's next frame number, width x height, rows
// `bytesPerRow` apart (0: packed). Returns how many frames were queued.
int AVCaptureDeliverPatternFrame(const AVCaptureDevice& device, int width, int height, size_t bytesPerRow = 0);
// As above with the given pixel buffer (retained by each queued frame).
int AVCaptureDeliverFrame(const AVCaptureDevice& device, CVPixelBuffer* pixels);

// Back to no devices, no sessions' frames counted, statuses authorized and reported.
void AVCaptureStandInReset();
