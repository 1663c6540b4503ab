#include "Classes/CameraCapture.h"

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/UIKit/NSObject.h"

namespace
{
struct PresetChoice
{
    int width;
    const char* preset;
};
const PresetChoice kPresets[] = {
    {352, AVCaptureSessionPreset352x288},
    {640, AVCaptureSessionPreset640x480},
    {1280, AVCaptureSessionPreset1280x720},
    {1920, AVCaptureSessionPreset1920x1080},
};

int CameraAuthorization()
{
    return QuarnGetAVCapturePermission(1);
}
} // namespace

bool CameraCaptureController::InitCapture(const std::shared_ptr<AVCaptureDevice>& device, int width, int height, float fps)
{
    if (CameraAuthorization() == 2)
        return false;

    captureDevice = device;
    captureInput = AVCaptureDeviceInput::Make(device);
    captureOutput = std::make_shared<AVCaptureVideoDataOutput>();
    if (captureOutput == nullptr || captureInput == nullptr)
        return false;

    captureOutput->alwaysDiscardsLateVideoFrames = true;
    if (device->LockForConfiguration())
    {
        if (const AVFrameRateRange* range = PickFrameRateRange(fps))
        {
            if (device->supportsFrameDurations)
            {
                device->activeVideoMinFrameDuration = range->minFrameDuration;
                device->activeVideoMaxFrameDuration = range->maxFrameDuration;
            }
        }
        else
        {
            captureOutput->minFrameDuration = CMTimeMake(1, int32_t(fps));
        }
        device->UnlockForConfiguration();
    }

    captureOutput->SetSampleBufferDelegate([this](CMSampleBuffer* sampleBuffer) { CaptureOutput(sampleBuffer); });
    captureOutput->pixelFormat = kCVPixelFormatType_32BGRA;

    captureSession = std::make_shared<AVCaptureSession>();
    captureSession->AddInput(captureInput);
    captureSession->AddOutput(captureOutput);
    captureSession->SetSessionPreset(PickPresetFromWidth(width, height));

    CMVideoSampling_Initialize(&_cmVideoSampling);
    _width = _height = 0;
    return true;
}

std::string CameraCaptureController::PickPresetFromWidth(int width, int) const
{
    const char* chosen = nullptr;
    int chosenWidth = -10000;
    // In 64 bits: a requested width near either end of int would overflow the distances.
    const auto distance = [width](int presetWidth) { return std::llabs(int64_t(presetWidth) - int64_t(width)); };
    for (const PresetChoice& preset : kPresets)
    {
        if (distance(preset.width) < distance(chosenWidth) && captureSession != nullptr && captureSession->CanSetSessionPreset(preset.preset))
        {
            chosen = preset.preset;
            chosenWidth = preset.width;
        }
    }
    // What the session takes is the camera's to say: the run goes on with the High preset.
    if (chosen == nullptr)
    {
        PlatformAssertionReport("Cannot pick capture preset", "Classes/CameraCapture", __LINE__);
        return AVCaptureSessionPresetHigh;
    }
    return chosen;
}

const AVFrameRateRange* CameraCaptureController::PickFrameRateRange(float fps) const
{
    const AVCaptureDeviceFormat* format = captureDevice != nullptr ? captureDevice->ActiveFormat() : nullptr;
    if (format == nullptr)
        return nullptr;

    const AVFrameRateRange* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const AVFrameRateRange& range : format->videoSupportedFrameRateRanges)
    {
        double reachable = range.minFrameRate;
        if (fps > range.maxFrameRate)
            reachable = range.maxFrameRate;
        else if (fps > range.minFrameRate)
            reachable = fps;
        const double distance = std::fabs(reachable - fps);
        if (distance < best)
        {
            best = distance;
            chosen = &range;
        }
    }
    // No range to choose is the camera's doing too: the set-up goes on with the first range, or none.
    if (chosen == nullptr)
    {
        PlatformAssertionReport("Cannot pick frame rate range", "Classes/CameraCapture", __LINE__);
        if (!format->videoSupportedFrameRateRanges.empty())
            chosen = &format->videoSupportedFrameRateRanges.front();
    }
    return chosen;
}

void CameraCaptureController::Start()
{
    captureSession->StartRunning();
}

void CameraCaptureController::Pause()
{
    captureSession->StopRunning();
}

void CameraCaptureController::Stop()
{
    if (captureSession != nullptr)
    {
        captureSession->StopRunning();
        captureSession->RemoveInput(captureInput);
        captureSession->RemoveOutput(captureOutput);
    }
    if (captureOutput != nullptr)
        captureOutput->SetSampleBufferDelegate(nullptr);
    captureDevice = nullptr;
    captureInput = nullptr;
    captureOutput = nullptr;
    captureSession = nullptr;
    CMVideoSampling_Uninitialize(&_cmVideoSampling);
}

void CameraCaptureController::CaptureOutput(CMSampleBuffer* sampleBuffer)
{
    const QuarnTextureHandle texture = CMVideoSampling_SampleBuffer(&_cmVideoSampling, sampleBuffer, &_width, &_height);
    QuarnDidCaptureVideoFrame(texture, _userData);
}

extern "C" void QuarnEnumVideoCaptureDevices(void* udata, QuarnEnumVideoCaptureDevicesCallback callback)
{
    for (const auto& device : AVCaptureDevices())
        callback(udata, device->localizedName.c_str(), device->position == AVCaptureDevicePositionFront ? 1 : 0);
}

extern "C" void* QuarnInitCameraCapture(int deviceIndex, int w, int h, int fps, void* udata)
{
    const auto& devices = AVCaptureDevices();
    if (deviceIndex < 0 || deviceIndex >= int(devices.size()))
        return nullptr;
    CameraCaptureController* controller = new CameraCaptureController;
    if (!controller->InitCapture(devices[size_t(deviceIndex)], w, h, float(fps)))
    {
        controller->Stop();
        delete controller;
        return nullptr;
    }
    controller->_userData = udata;
    return controller;
}

extern "C" void QuarnStartCameraCapture(void* capture)
{
    static_cast<CameraCaptureController*>(capture)->Start();
}

extern "C" void QuarnPauseCameraCapture(void* capture)
{
    static_cast<CameraCaptureController*>(capture)->Pause();
}

extern "C" void QuarnStopCameraCapture(void* capture)
{
    CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    controller->Stop();
    delete controller;
}

extern "C" void QuarnCameraCaptureExtents(void* capture, unsigned* w, unsigned* h)
{
    const CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    *w = controller->_width;
    *h = controller->_height;
}

extern "C" void QuarnCameraCaptureReadToMemory(void* capture, void* dst, int w, int h)
{
    CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    CVPixelBuffer* buffer = controller->_cmVideoSampling.cvImageBuffer;
    if (buffer == nullptr || w <= 0 || h <= 0 || unsigned(w) != controller->_width || unsigned(h) != controller->_height)
        return;
    CVPixelBufferLockBaseAddress(buffer, true);
    const uint8_t* source = CVPixelBufferGetBaseAddress(buffer);
    const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
    const size_t rowBytes = size_t(w) * 4;
    uint8_t* destination = static_cast<uint8_t*>(dst);
    // Bottom-up: the frame's last row first.
    for (int row = 0; row < h; ++row)
        std::memcpy(destination + rowBytes * size_t(row), source + stride * size_t(h - 1 - row), rowBytes);
    CVPixelBufferUnlockBaseAddress(buffer, true);
}

extern "C" int QuarnCameraCaptureVideoRotationDeg(void* capture)
{
    const CameraCaptureController* controller = static_cast<CameraCaptureController*>(capture);
    const bool front = controller->captureDevice != nullptr && controller->captureDevice->position == AVCaptureDevicePositionFront;
    QuarnAppController* app = GetAppController();
    const int orientation = app != nullptr && app->_quarnView != nullptr ? app->_quarnView->ContentOrientation() : 1;
    switch (orientation)
    {
    case 1: return 90;
    case 2: return 270;
    case 3: return front ? 180 : 0;
    case 4: return front ? 0 : 180;
    default: return 0;
    }
}

extern "C" bool QuarnCameraCaptureVerticallyMirrored(void* capture)
{
    return IsCVTextureFlipped(static_cast<CameraCaptureController*>(capture)->_cmVideoSampling.cvTextureCacheTexture);
}

extern "C" int QuarnGetAVCapturePermission(int captureTypes)
{
    if (captureTypes != 1 && captureTypes != 2)
        return 2;
    if (!AVCaptureCanReportAuthorization())
        return 1;
    switch (AVCaptureAuthorizationStatus(captureTypes == 1 ? AVMediaTypeVideo : AVMediaTypeAudio))
    {
    case AVAuthorizationStatusNotDetermined: return 0;
    case AVAuthorizationStatusAuthorized: return 1;
    default: return 2;
    }
}
