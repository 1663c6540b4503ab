/*
 * Lists the cameras, opens a capture session on the chosen one and shows its frames through one
 * engine texture id. Play opens the session through Create when there is no record yet; from then
 * on each captured frame points the texture id at a new native texture and sets flags in the
 * shared WebCamCaptureRecord. Update consumes the new-frame flag to refresh the sizes, while
 * GetImageBuffer uses the read-back flag to avoid copying the same pixels twice. Stop ends the
 * session and drops the record, so a later Play starts over.
 */
#include "PlatformDependent/iPhonePlayer/WebCamTexture.h"

#include <algorithm>
#include <limits>

#include "Classes/CameraCapture.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureWrapMode.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(WebCamTexture)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(WebCamTexture)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(WebCamTexture)

namespace
{
// Callback for the device enumeration; udata is the vector GetDevices passes in. Names must be
// unique because GetDeviceIndex finds a device by name alone, so a second "X" is stored as "X 1".
void AddUniqueDevice(void* udata, const char* name, int frontFacing)
{
    std::vector<MonoWebCamDevice>& devices = *static_cast<std::vector<MonoWebCamDevice>*>(udata);
    auto taken = [&devices](const std::string& candidate) {
        return std::any_of(devices.begin(), devices.end(), [&](const MonoWebCamDevice& d) { return d.name == candidate; });
    };
    MonoWebCamDevice device;
    device.name = name ? name : "";
    device.frontFacing = frontFacing != 0;
    // Each number extends the name as extended so far: a third "X" is "X 1 2".
    for (int n = 1; taken(device.name); ++n)
        device.name += " " + std::to_string(n);
    devices.push_back(device);
}

void SetCameraTextureParams(TextureID id)
{
    // Clamping matters here: OpenGL ES 2 samples a texture whose sides are not powers of two only
    // with clamped edges and no mipmap filter.
    GfxDevice& device = GetRealGfxDevice();
    device.SetTexture(ShaderType(kShaderFragment), 0, 0, id, kTexDim2D, std::numeric_limits<float>::infinity());
    device.SetTextureParams(id, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
}
} // namespace

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    // Stop frees the read-back copy only when a capture record exists, hence the extra release;
    // releasing twice is harmless because the pointers are null by then.
    WebCamTexture::Stop();
    ReleaseReadBackBuffer();
}

template<class TransferFunction>
void WebCamTexture::Transfer(TransferFunction& transfer)
{
    // Only the name is stored.
    NamedObject::Transfer(transfer);
}

std::vector<MonoWebCamDevice> WebCamTexture::GetDevices()
{
    std::vector<MonoWebCamDevice> devices;
    QuarnEnumVideoCaptureDevices(&devices, &AddUniqueDevice);
    return devices;
}

// Returns the position in the listing, which is the index Create hands to the shell. With no name
// set the first device, 0, is taken; an unknown name or an empty list logs an error and gives -1,
// on which Create opens nothing.
int WebCamTexture::GetDeviceIndex() const
{
    const std::vector<MonoWebCamDevice> devices = GetDevices();
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == m_DeviceName)
                return int(i);
        ErrorString("Cannot find webcam device " + m_DeviceName + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other "
                    "applications (like Skype).");
        return -1;
    }
    return 0;
}

void WebCamTexture::Create()
{
    m_IsReadable = false;
    const int index = GetDeviceIndex();
    void* session = nullptr;
    if (index >= 0)
    {
        m_Capture = new WebCamCaptureRecord();
        m_Capture->textureID = m_TexID;
        session = QuarnInitCameraCapture(index, m_RequestedWidth, m_RequestedHeight, int(m_RequestedFPS), m_Capture);
        m_Capture->session = session;
        m_IsRunning = session != nullptr;
    }
    // Covers both a missing device and a session that failed to open. Stop deletes the record, so
    // m_Capture is null again and the next Play retries Create.
    if (session == nullptr)
        Stop();
    // Metal binds only textures it knows; the frames arrive as native textures later.
    else if (QuarnSelectedRenderingAPI() == apiMetal)
        Metal_RegisterDummyTexture2D(m_TexID);
}

void WebCamTexture::Play()
{
    if (m_Capture == nullptr)
        Create();
    if (m_Capture != nullptr && m_Capture->session != nullptr)
        QuarnStartCameraCapture(m_Capture->session);
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    // The session and its record stay, so the next Play restarts the capture without Create.
    if (m_Capture != nullptr && m_Capture->session != nullptr)
        QuarnPauseCameraCapture(m_Capture->session);
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    // A record whose session never opened goes too.
    if (m_Capture != nullptr)
    {
        // The shell holds the record as its callback context, so the session is stopped before the
        // record is deleted.
        if (m_Capture->session != nullptr)
            QuarnStopCameraCapture(m_Capture->session);
        delete m_Capture;
        m_Capture = nullptr;
        m_IsRunning = false;
        ReleaseReadBackBuffer();
    }
    m_IsPlaying = false;
}

void WebCamTexture::ReleaseReadBackBuffer()
{
    if (m_ReadBackBuffer)
        QUARN_FREE(GetMemoryLabel(), m_ReadBackBuffer);
    m_ReadBackBuffer = nullptr;
    m_ImageBuffer = nullptr;
}

void WebCamTexture::Update()
{
    if (m_Capture == nullptr || m_Capture->session == nullptr || !m_Capture->newFrame)
        return;
    unsigned width = 0, height = 0;
    QuarnCameraCaptureExtents(m_Capture->session, &width, &height);
    m_VideoWidth = int(width);
    m_VideoHeight = int(height);
    // Filled here only while a side is still zero; GetImageBuffer sets them again when the frame
    // size differs from its buffer.
    if (m_PaddedWidth == 0 || m_PaddedHeight == 0)
    {
        m_PaddedWidth = m_TextureWidth = m_VideoWidth;
        m_PaddedHeight = m_TextureHeight = m_VideoHeight;
    }
    // OpenGL keeps filter and wrap settings per texture object, and each frame may bring another
    // native texture, so they are set again.
    if (QuarnSelectedRenderingAPI() != apiMetal && IsGfxDevice())
        SetCameraTextureParams(m_TexID);
    m_Capture->newFrame = 0;
}

uint32_t* WebCamTexture::GetImageBuffer() const
{
    if (m_Capture == nullptr || m_Capture->session == nullptr)
        return m_ImageBuffer;
    // DidCaptureVideoFrame clears this flag, so repeated calls within one frame return the same
    // copy.
    if (m_Capture->readBackDone)
        return m_ReadBackBuffer;
    WebCamTexture& self = const_cast<WebCamTexture&>(*this);
    unsigned width = 0, height = 0;
    QuarnCameraCaptureExtents(m_Capture->session, &width, &height);
    if (width == 0 || height == 0)
        return nullptr;
    // A 640x480 frame takes 640 * 480 * 4 = 1,228,800 bytes. A change of either side replaces the
    // buffer, which invalidates pointers returned earlier.
    if (m_ReadBackBuffer == nullptr || m_TextureWidth != int(width) || m_TextureHeight != int(height))
    {
        self.m_PaddedWidth = self.m_TextureWidth = int(width);
        self.m_PaddedHeight = self.m_TextureHeight = int(height);
        self.ReleaseReadBackBuffer();
        self.m_ReadBackBuffer = static_cast<uint32_t*>(QUARN_MALLOC(GetMemoryLabel(), size_t(width) * size_t(height) * 4));
        self.m_ImageBuffer = m_ReadBackBuffer;
    }
    QuarnCameraCaptureReadToMemory(m_Capture->session, m_ReadBackBuffer, m_TextureWidth, m_TextureHeight);
    m_Capture->readBackDone = 1;
    return m_ReadBackBuffer;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    if (m_Capture == nullptr || m_Capture->session == nullptr)
        return 0;
    return QuarnCameraCaptureVideoRotationDeg(m_Capture->session);
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    if (m_Capture == nullptr || m_Capture->session == nullptr)
        return false;
    return QuarnCameraCaptureVerticallyMirrored(m_Capture->session);
}

int WebCamTexture::GetBufferTextureFormat() const
{
    return kTexFormatBGRA32;
}

bool WebCamTexture::CanSetReadable(bool readable) const
{
    if (m_IsPlaying)
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    // Turning readability on needs nothing more; turning it off depends on the texture cache.
    if (readable || CanUseCVTextureCache())
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

void WebCamTexture::DidCaptureVideoFrame(intptr_t nativeTexture, void* udata)
{
    WebCamCaptureRecord* record = static_cast<WebCamCaptureRecord*>(udata);
    record->nativeTexture = nativeTexture;
    record->newFrame = 1;
    record->readBackDone = 0;
    // Without a graphics device the frame is still recorded, but the texture id is not repointed.
    if (IsGfxDevice())
        GetRealGfxDevice().UpdateExternalTextureFromNative(record->textureID, nativeTexture);
}

void RegisterIPhoneWebCamTexture()
{
    SetWebCamTextureRegistration(&RegisterClass_WebCamTexture);
}

extern "C" void QuarnDidCaptureVideoFrame(intptr_t tex, void* udata)
{
    WebCamTexture::DidCaptureVideoFrame(tex, udata);
}
