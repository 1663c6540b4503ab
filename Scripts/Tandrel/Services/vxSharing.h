// Sharing a text and a picture through the platform's share sheet. vx.vxSharingManager (one per scene)
// forwards to the GeneralSharing on its object; GeneralSharing writes the picture to "Screenshot.png",
// has ScreenshotHandler capture the screen to a numbered file and, once that is saved, opens the sheet
// with the capture and the text (the native sampleMethod).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine
{
class Texture2D;
}
namespace Tandrel
{
class GameEvent;
}

class GeneralSharing : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GeneralSharing, QuarnEngine::MonoBehaviour)
public:
    void Share(Oxbind::Ref<System::String> title, Oxbind::Ref<System::String> message, Oxbind::Ref<QuarnEngine::Texture2D> image);
    void ScreenshotSaved();
    // Waits for one end of frame; nothing starts it.
    Oxbind::Ref<System::Collections::IEnumerator> SaveAndShare();
    static void sampleMethod(Oxbind::Ref<System::String> iosPath, Oxbind::Ref<System::String> message);
    static void sampleTextMethod(Oxbind::Ref<System::String> message);

private:
    Oxbind::Ref<System::String> title;
    Oxbind::Ref<System::String> message;
    Oxbind::Ref<QuarnEngine::Texture2D> image;

    void Awake();
    void OnDestroy();
};

class ScreenshotHandler : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ScreenshotHandler, QuarnEngine::MonoBehaviour)
public:
    // How often Save and SaveExisting ask the gallery before they go on without it.
    static constexpr int32_t kGalleryAttempts = 10;

    static Oxbind::Ref<System::String> savedImagePath;
    static Oxbind::Ref<Tandrel::GameEvent> ScreenshotFinishedSaving;
    static Oxbind::Ref<Tandrel::GameEvent> ImageFinishedSaving;

    // The stored preference "screenShotNumber".
    static int32_t get_ScreenShotNumber();
    static void set_ScreenShotNumber(int32_t value);

    static Oxbind::Ref<System::Collections::IEnumerator> Save(Oxbind::Ref<System::String> fileName, Oxbind::Ref<System::String> albumName,
                                                              bool callback);
    static Oxbind::Ref<System::Collections::IEnumerator> SaveExisting(Oxbind::Ref<System::String> filePath, bool callback);
    static bool saveToGallery(Oxbind::Ref<System::String> path);
};

namespace vx
{
class vxSharingManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxSharingManager, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<GeneralSharing> generalSharingComponent;

    static Oxbind::Ref<vxSharingManager> get_Instance();
    void Share(Oxbind::Ref<System::String> title, Oxbind::Ref<System::String> message, Oxbind::Ref<QuarnEngine::Texture2D> image);

private:
    static Oxbind::Ref<vxSharingManager> instance;

    void Awake();
};
} // namespace vx
