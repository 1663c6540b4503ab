#pragma once

// The device camera as a texture, over the shell's camera capture: every captured frame is the
// shell's native texture, which the engine texture id is pointed at; pixels reach memory only when
// asked for, at most once per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Video/BaseWebCamTexture.h"

// Handed to the shell as the session's context and back with every frame.
struct WebCamCaptureRecord
{
    void* session = nullptr;
    intptr_t nativeTexture = 0;
    TextureID textureID;
    uint8_t newFrame = 0;
    uint8_t readBackDone = 0;
};

// A capture device as scripts see it; names made unique in listing order.
struct MonoWebCamDevice
{
    std::string name;
    bool frontFacing = false;
};

class WebCamTexture : public BaseWebCamTexture
{
    REGISTER_DERIVED_CLASS(WebCamTexture, BaseWebCamTexture)

public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    uint32_t* GetImageBuffer() const override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override;
    bool CanSetReadable(bool readable) const override;
    bool IsRunning() const override { return m_IsRunning; }
    // The picture buffer is the read-back copy, which has no spare row.
    void ReleaseVideoMemory() override { ReleaseReadBackBuffer(); }

    const WebCamCaptureRecord* GetCaptureRecord() const { return m_Capture; }

    static std::vector<MonoWebCamDevice> GetDevices();
    // A captured frame (the shell's call, on the main thread).
    static void DidCaptureVideoFrame(intptr_t nativeTexture, void* record);

protected:
    ~WebCamTexture() override;

private:
    void Create();
    int GetDeviceIndex() const;
    void ReleaseReadBackBuffer();

    bool m_IsRunning = false;
    WebCamCaptureRecord* m_Capture = nullptr;
    // The read-back copy: its own allocation, without the video buffer's spare row; the picture
    // buffer points at it while it exists.
    uint32_t* m_ReadBackBuffer = nullptr;
};

void RegisterClass_WebCamTexture();

// Lets the audio module's class list register the web-camera texture (start-up, before the
// engine's classes are registered).
void RegisterIPhoneWebCamTexture();
