/*
 * Keeps an in-process set of capture devices and sessions and feeds frames to them on demand.
 * Devices are added by call, while sessions list themselves for as long as they live. A delivered
 * frame goes to the outputs of every running session that has the device as an input, and reaches
 * their delegates later, through the main queue. Devices, sessions, authorization and frame
 * counters share one static state, which the reset call returns to its defaults except for the
 * sessions.
 */
#include "Platform/CameraCapture/CaptureDevice.h"

#include <algorithm>
#include <map>

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/UIKit/MainQueue.h"

const char* const AVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct KitState
{
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    // Not owned: the session's constructor adds the pointer and its destructor takes it out.
    std::vector<AVCaptureSession*> sessions;
    // Last number delivered per device, keyed by address; a device not seen yet starts at 0, so
    // its first frame is 1.
    std::map<const AVCaptureDevice*, uint32_t> frameNumbers;
    AVAuthorizationStatus status[2] = {AVAuthorizationStatusAuthorized, AVAuthorizationStatusAuthorized};
    bool reported = true;
};

KitState& Kit()
{
    static KitState state;
    return state;
}

CMTime DurationOfRate(double rate)
{
    // Durations of whole-number rates are exact at a time scale of the rate.
    return rate > 0 ? CMTimeMake(1000, int32_t(rate * 1000)) : kCMTimeInvalid;
}
} // namespace

AVFrameRateRange AVFrameRateRangeMake(double minRate, double maxRate)
{
    // Rate and duration are inverse, so the durations swap places: rates 15 to 30 give 1000/30000
    // s first, then 1000/15000 s.
    return AVFrameRateRange{minRate, maxRate, DurationOfRate(maxRate), DurationOfRate(minRate)};
}

const AVCaptureDeviceFormat* AVCaptureDevice::ActiveFormat() const
{
    // An index outside the list, including any index into an empty one, means no active format.
    // The pointer returned goes into the vector, so changing the formats can invalidate it.
    if (activeFormatIndex < 0 || activeFormatIndex >= int(formats.size()))
        return nullptr;
    return &formats[size_t(activeFormatIndex)];
}

bool AVCaptureDevice::LockForConfiguration()
{
    if (lockFails)
        return false;
    // Locks are counted, so each successful one needs its own unlock; a refused lock adds nothing
    // to undo.
    ++configurationLocks;
    return true;
}

void AVCaptureDevice::UnlockForConfiguration()
{
    if (configurationLocks > 0)
        --configurationLocks;
}

std::vector<std::shared_ptr<AVCaptureDevice>>& AVCaptureDevices()
{
    return Kit().devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureAddDevice(const std::string& name, AVCaptureDevicePosition position)
{
    auto device = std::make_shared<AVCaptureDevice>();
    device->localizedName = name;
    device->position = position;
    Kit().devices.push_back(device);
    return device;
}

AVAuthorizationStatus AVCaptureAuthorizationStatus(AVMediaType type)
{
    // Slot 1 holds audio; any other media type shares slot 0.
    return Kit().status[type == AVMediaTypeAudio ? 1 : 0];
}

bool AVCaptureCanReportAuthorization()
{
    return Kit().reported;
}

void AVCaptureSetAuthorizationStatus(AVMediaType type, AVAuthorizationStatus status)
{
    Kit().status[type == AVMediaTypeAudio ? 1 : 0] = status;
}

void AVCaptureSetCanReportAuthorization(bool reported)
{
    Kit().reported = reported;
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::Make(const std::shared_ptr<AVCaptureDevice>& device)
{
    if (device == nullptr || device->inputFails)
        return nullptr;
    auto input = std::make_shared<AVCaptureDeviceInput>();
    input->device = device;
    return input;
}

void AVCaptureVideoDataOutput::Deliver(CMSampleBuffer* sampleBuffer) const
{
    if (m_Delegate)
        m_Delegate(sampleBuffer);
}

AVCaptureSession::AVCaptureSession()
{
    Kit().sessions.push_back(this);
}

AVCaptureSession::~AVCaptureSession()
{
    auto& sessions = Kit().sessions;
    sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
}

void AVCaptureSession::AddInput(const std::shared_ptr<AVCaptureDeviceInput>& input)
{
    if (input != nullptr)
        inputs.push_back(input);
}

void AVCaptureSession::RemoveInput(const std::shared_ptr<AVCaptureDeviceInput>& input)
{
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
}

void AVCaptureSession::AddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output)
{
    if (output != nullptr)
        outputs.push_back(output);
}

void AVCaptureSession::RemoveOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output)
{
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
}

bool AVCaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    // A single input whose device refuses the preset rules it out; with no inputs every preset is
    // accepted.
    for (const auto& input : inputs)
    {
        const auto& refused = input->device->refusedPresets;
        if (std::find(refused.begin(), refused.end(), preset) != refused.end())
            return false;
    }
    return true;
}

const std::vector<AVCaptureSession*>& AVCaptureSessions()
{
    return Kit().sessions;
}

// Makes each pixel tell its frame and place, so a receiver can check both. The frame's low 16 bits
// go into blue and green, and the low bytes of x and y into red and alpha: frame 258 at x 300, y 5
// gives 2, 1, 44, 5.
void AVCapturePatternPixel(uint32_t frame, int x, int y, uint8_t bgra[4])
{
    bgra[0] = uint8_t(frame & 0xFF);
    bgra[1] = uint8_t((frame >> 8) & 0xFF);
    bgra[2] = uint8_t(x & 0xFF);
    bgra[3] = uint8_t(y & 0xFF);
}

int AVCaptureDeliverPatternFrame(const AVCaptureDevice& device, int width, int height, size_t bytesPerRow)
{
    CVPixelBuffer* pixels = CVPixelBufferCreate(width, height, bytesPerRow);
    if (pixels == nullptr)
        return 0;
    // Only looks ahead at the number; AVCaptureDeliverFrame does the counting. Pattern and
    // timestamp therefore agree, and a failed buffer creation above uses up no number.
    const uint32_t frame = Kit().frameNumbers[&device] + 1;
    uint8_t* base = CVPixelBufferPixels(pixels);
    // Rows are stepped by the buffer's own stride, which may be wider than width * 4.
    const size_t stride = CVPixelBufferGetBytesPerRow(pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            AVCapturePatternPixel(frame, x, y, base + stride * size_t(y) + size_t(x) * 4);
    const int queued = AVCaptureDeliverFrame(device, pixels);
    // Drops only this function's reference; the queued samples may still have to be delivered.
    CVPixelBufferRelease(pixels);
    return queued;
}

int AVCaptureDeliverFrame(const AVCaptureDevice& device, CVPixelBuffer* pixels)
{
    // Counts even when no session takes the frame, so timestamps show a gap for frames missed
    // while stopped. At 30 per second, frame 45 is stamped 1.5 s.
    const uint32_t frame = ++Kit().frameNumbers[&device];
    int queued = 0;
    for (AVCaptureSession* session : Kit().sessions)
    {
        if (!session->running)
            continue;
        bool fromDevice = false;
        for (const auto& input : session->inputs)
            fromDevice = fromDevice || input->device.get() == &device;
        if (!fromDevice)
            continue;
        for (const auto& output : session->outputs)
        {
            CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(pixels, CMTimeMake(frame, 30));
            // The queued block must not keep the output alive: one destroyed before the main queue
            // runs just gets no frame.
            std::weak_ptr<AVCaptureVideoDataOutput> weak = output;
            DispatchAsyncMain([weak, sample] {
                if (auto alive = weak.lock())
                    alive->Deliver(sample);
                // Each output has its own sample, released here whether or not the output was
                // still there.
                CMSampleBufferRelease(sample);
            });
            ++queued;
        }
    }
    return queued;
}

void AVCaptureStandInReset()
{
    KitState& kit = Kit();
    // Sessions stay listed, because live ones still take themselves out when destroyed. Clearing
    // the counters makes numbering start again at 1.
    kit.devices.clear();
    kit.frameNumbers.clear();
    kit.status[0] = kit.status[1] = AVAuthorizationStatusAuthorized;
    kit.reported = true;
}
