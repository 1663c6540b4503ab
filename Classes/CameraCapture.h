#pragma once
// Camera capture for the engine's web-camera texture: the device list, capture sessions with a
// preset and frame-rate range chosen from the request, every frame handed to the engine as a
// texture, and the frame's size, rotation, mirroring and a copy into memory.

#include <memory>
#include <string>

#include "Classes/Quarn/CMVideoSampling.h"
#include "Platform/CameraCapture/CaptureDevice.h"

class CameraCaptureController
{
public:
    bool InitCapture(const std::shared_ptr<AVCaptureDevice>& device, int width, int height, float fps);
    // Only the width decides; "Cannot pick capture preset" and the High preset when the session
    // takes none of the table.
    std::string PickPresetFromWidth(int width, int height) const;
    // Null without an active format; "Cannot pick frame rate range" and the first range when none
    // is chosen.
    const AVFrameRateRange* PickFrameRateRange(float fps) const;
    void Start();
    void Pause();
    void Stop();
    void CaptureOutput(CMSampleBuffer* sampleBuffer);

    std::shared_ptr<AVCaptureDevice> captureDevice;
    std::shared_ptr<AVCaptureSession> captureSession;
    std::shared_ptr<AVCaptureDeviceInput> captureInput;
    std::shared_ptr<AVCaptureVideoDataOutput> captureOutput;
    CMVideoSampling _cmVideoSampling = {};
    void* _userData = nullptr;
    unsigned _width = 0, _height = 0;
};

// The engine's C functions (main thread).
extern "C" {
typedef void (*QuarnEnumVideoCaptureDevicesCallback)(void* udata, const char* name, int frontFacing);
void QuarnEnumVideoCaptureDevices(void* udata, QuarnEnumVideoCaptureDevicesCallback callback);
void* QuarnInitCameraCapture(int device, int w, int h, int fps, void* udata);
void QuarnStartCameraCapture(void* capture);
void QuarnPauseCameraCapture(void* capture);
void QuarnStopCameraCapture(void* capture);
void QuarnCameraCaptureExtents(void* capture, unsigned* w, unsigned* h);
void QuarnCameraCaptureReadToMemory(void* capture, void* dst, int w, int h);
int QuarnCameraCaptureVideoRotationDeg(void* capture);
bool QuarnCameraCaptureVerticallyMirrored(void* capture);
// 0 not yet determined, 1 granted, 2 denied; media type 1 video, 2 audio.
int QuarnGetAVCapturePermission(int captureTypes);
}
