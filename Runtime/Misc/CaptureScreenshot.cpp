/*
 * Takes screenshots in two stages: the frame is read back during the update, then a writer thread
 * encodes it and stores it as a PNG. Scripts queue requests by file name, and each update takes
 * the oldest one, reading the window directly or rendering it several times with small camera
 * shifts for a larger picture. The image passes from the update to the writer inside a job, and
 * the writer frees both. Failures at either stage are logged and passed to an optional hook.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/ScreenshotWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Requests in the order scripts made them, taken one per present: a second request before the
// first is taken waits instead of replacing it.
struct PendingScreenshot
{
    std::string path;
    // Held to 0 .. 16 when queued; values below 2 mean a plain capture.
    int superSize;
};
std::deque<PendingScreenshot>& Pending()
{
    // Not locked, so queueing and taking requests belong on the same thread.
    static std::deque<PendingScreenshot> pending;
    return pending;
}

// Atomic because the writer thread reads it while another thread may set it. The hook itself can
// be called from the writer thread or from the update.
std::atomic<ScreenshotFailureHook> gFailureHook{nullptr};

void TellFailure(const std::string& path, int errorNumber)
{
    if (ScreenshotFailureHook hook = gFailureHook.load())
        hook(path, errorNumber);
}

struct WriteImageJob
{
    std::string path;
    Image* image;
};

struct SavedCameraData
{
    // An id instead of a pointer: rendering may destroy the object, and a later lookup then finds
    // null.
    int instanceID;
    Rectf viewport;
};

struct SavedTextureData
{
    int instanceID;
    float mipBias;
};

// Names stay inside the persistent data folder: no root, no step upwards.
bool IsConfinedName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    // Compares whole path parts, so "a/../b" is refused while "a..b" passes.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

void* WriteImageAsyncThread(void* userData)
{
    WriteImageJob* job = static_cast<WriteImageJob*>(userData);
    Image& image = *job->image;
    // Drops alpha, so that whatever the frame left in that channel does not make the picture
    // transparent.
    image.ReformatImage(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    // Cleared so that a value found after a failure comes from this attempt; 0 then means that the
    // system reported no reason.
    errno = 0;
    if (!ConvertImageToPNGFile(image, job->path))
    {
        // Copied before the logging below, which may change errno.
        const int reason = errno;
        ErrorString("Failed to store screen shot");
        // That names nothing: the file and the system's reason follow, as every other failed write says.
        ErrorString("The screen shot could not be written to '" + job->path +
                    "': " + (reason != 0 ? std::strerror(reason) : "the picture could not be encoded"));
        TellFailure(job->path, reason);
    }
    delete job->image;
    delete job;
    return nullptr;
}

// A window without pixels; negative sizes are no window at all.
bool IsEmptyArea(int width, int height)
{
    return width >= 0 && height >= 0 && (width == 0 || height == 0);
}

Camera* FindCamera(int instanceID)
{
    // The cast gives null both for a missing object and for an object of another class.
    return dynamic_cast<Camera*>(Object::IDToPointerNoThreadCheck(instanceID));
}

Texture* FindTexture(int instanceID)
{
    return dynamic_cast<Texture*>(Object::IDToPointerNoThreadCheck(instanceID));
}

// Renders the frame n x n times, each with the cameras' projections moved by a fraction of a pixel,
// and interleaves the tiles: tile (i, j) pixel (k, l) goes to (k * n + i, l * n + j).
Image* CaptureSuperSized(RenderManager& renderManager, int x, int y, int width, int height, int n)
{
    Image* result = new Image(width * n, height * n, kTexFormatRGBA32);
    // An empty window gives an empty picture, which the writer cannot store.
    if (IsEmptyArea(width, height))
        return result;
    Image tile(width, height, kTexFormatRGBA32);
    // A window too large to multiply has nothing to capture.
    if (!result->IsValidImage() || !tile.IsValidImage())
    {
        delete result;
        return nullptr;
    }

    dynamic_array<SavedCameraData> cameras;
    for (const PPtr<Camera>& camera : renderManager.GetOnscreenCameras())
        if (Camera* pointer = camera)
            cameras.push_back({pointer->GetInstanceID(), pointer->GetNormalizedViewportRect()});

    std::vector<int> textureIDs;
    Object::FindAllDerivedObjects(ClassID_Texture, &textureIDs, false);
    dynamic_array<SavedTextureData> textures;
    textures.reserve(textureIDs.size());
    // Each final pixel covers 1/n of a screen pixel, so textures need sharper mip levels: n = 2
    // gives -2 and n = 4 gives -3.
    const float bias = -1.0f - std::log2(float(n));
    for (int id : textureIDs)
    {
        Texture* texture = FindTexture(id);
        if (texture == nullptr)
            continue;
        textures.push_back({id, texture->GetSettings().m_MipBias});
        if (texture->HasMipMap())
            texture->GetSettings().m_MipBias += bias;
        texture->ApplySettings();
    }

    int savedMinAniso = 0, savedMaxAniso = 0;
    // These limits are global state, read first so that they can be put back after the last tile.
    TextureSettings::GetAnisoLimits(savedMinAniso, savedMaxAniso);
    TextureSettings::SetAnisoLimits(16, 16);

    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            // Column j shifts x and row i shifts y. For n = 4 the offsets are -0.5, -0.25, 0 and
            // 0.25 of a pixel.
            const float dx = float(j) / float(n) - 0.5f;
            const float dy = float(i) / float(n) - 0.5f;
            for (const SavedCameraData& saved : cameras)
            {
                Camera* camera = FindCamera(saved.instanceID);
                if (camera == nullptr)
                    continue;
                // From the camera's own projection, not the previous tile's.
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetCameraRect(true);
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // Clip space is 2 units wide, so one pixel is 2 / width: at a width of 800, a
                // shift of -0.5 pixels becomes -0.00125.
                const float ox = dx / (rect.width * 0.5f);
                const float oy = dy / (rect.height * 0.5f);
                if (camera->GetOrthographic())
                {
                    // An orthographic projection moves the picture through its translation terms.
                    projection[12] -= ox;
                    projection[13] -= oy;
                }
                else
                {
                    // These terms are multiplied by view z and then divided by w = -z, which flips
                    // the sign. Adding here therefore moves the picture the same way as
                    // subtracting does above, at every depth.
                    projection[8] += ox;
                    projection[9] += oy;
                }
                camera->SetProjectionMatrix(projection);
            }

            renderManager.RenderCameras();
            // The tile is read from the finished frame, so the interface has to be drawn again
            // over the cameras' output for each tile.
            if (GUIManager* gui = GetGUIManagerPtr())
                gui->Repaint();
            if (PlayerLoopCallback overlays = gPlayerLoopCallbacks[kCanvasManagerRenderOverlays])
                overlays();

            device.CaptureScreenshot(x, y, width, height, tile.GetImageData());
            const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.GetImageData());
            uint32_t* destination = reinterpret_cast<uint32_t*>(result->GetImageData());
            // Here k is the row and l the column. With n = 2, pixel (3, 5) of tile (1, 0) lands at
            // row 7, column 10. Both images are RGBA32, so a whole pixel moves as one 32-bit
            // value.
            for (int k = 0; k < height; ++k)
                for (int l = 0; l < width; ++l)
                    destination[size_t(k * n + i) * size_t(width * n) + size_t(l * n + j)] = source[size_t(k) * width + l];
        }
    }

    TextureSettings::SetAnisoLimits(savedMinAniso, savedMaxAniso);
    for (const SavedTextureData& saved : textures)
    {
        if (Texture* texture = FindTexture(saved.instanceID))
        {
            // Writes back the saved value instead of subtracting the bias, so no rounding error
            // stays behind.
            texture->GetSettings().m_MipBias = saved.mipBias;
            texture->ApplySettings();
        }
    }
    for (const SavedCameraData& saved : cameras)
    {
        if (Camera* camera = FindCamera(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            // Removes the shift of the last tile.
            camera->ResetProjectionMatrix();
        }
    }
    return result;
}
} // namespace

void QueueScreenshot(const std::string& fileName, int superSize)
{
    // A refused name is only logged; the failure hook is not called.
    if (!IsConfinedName(fileName))
    {
        ErrorString("Failed to store screen shot");
        return;
    }
    Pending().push_back({AppendPathName(systeminfo::GetPersistentDataPath(), fileName),
                         superSize < 0 ? 0 : (superSize > 16 ? 16 : superSize)});
}

bool IsScreenshotQueued()
{
    return !Pending().empty();
}

void UpdateCaptureScreenshot()
{
    if (Pending().empty())
        return;
    // A copy, because pop_front destroys the queued element. The request is gone before the
    // capture starts, so a failed one is not tried again.
    const PendingScreenshot request = Pending().front();
    Pending().pop_front();

    RenderManager& renderManager = GetRenderManager();
    const Rectf window = renderManager.GetWindowRect();
    const int x = int(window.x), y = int(window.y), width = int(window.width), height = int(window.height);

    Image* image = nullptr;
    if (request.superSize < 2)
    {
        image = new Image(width, height, kTexFormatRGBA32);
        // An empty window has nothing to read back: its empty picture goes to the writer.
        const bool captured = IsEmptyArea(width, height) ||
                              (image->IsValidImage() && GetGfxDevice().CaptureScreenshot(x, y, width, height, image->GetImageData()));
        if (!captured)
        {
            delete image;
            image = nullptr;
        }
    }
    else
    {
        image = CaptureSuperSized(renderManager, x, y, width, height, request.superSize);
    }

    if (image != nullptr)
    {
        // The image now belongs to the job and must not be touched here once the writer has
        // started.
        WriteImageJob* job = new WriteImageJob{request.path, image};
        StartScreenshotWriter(&WriteImageAsyncThread, job);
    }
    else
    {
        ErrorString("Failed to capture screen shot");
        // 0 tells the hook that no system error is behind the failure.
        TellFailure(request.path, 0);
    }
}

void SetScreenshotFailureHook(ScreenshotFailureHook hook)
{
    gFailureHook.store(hook);
}
