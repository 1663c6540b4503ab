/*
 * Shares a picture with a message by capturing the screen and passing the file's path to a native
 * call. The manager forwards a request to the GeneralSharing component it added, which writes the
 * given image to disk and starts the capture coroutine. That coroutine names the file, offers it
 * to the gallery on iOS and raises a static event; the component listens to it and makes the
 * native call. The path travels in a static field and the message in the component, so both must
 * be set before the event is raised.
 */
#include "Scripts/Tandrel/Services/vxSharing.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/NativeFunction.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/VX/Templates/SingletonWarning.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Application;
using QuarnEngine::Debug;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace
{
// Returns an owned copy, which the caller must keep in a local for as long as it uses c_str().
// Null becomes the empty string.
std::string UTF8(const Ref<String>& text)
{
    return text == nullptr ? std::string() : text->ToUTF8();
}

// The local date as "dd-MM-yy", from the invariant "MM/dd/yyyy HH:mm:ss".
Ref<String> ShortDate()
{
    // With "03/07/2024 14:05:09", the pieces at 3, 0 and 8 are "07", "03" and "24", giving
    // "07-03-24". The fixed positions need the two-digit fields of the invariant format.
    const std::string now = System::DateTime::get_Now().ToString()->ToUTF8();
    return String::New(now.substr(3, 2) + "-" + now.substr(0, 2) + "-" + now.substr(8, 2));
}

bool OnIOS()
{
    return Application::get_platform() == QuarnEngine::RuntimePlatform::IPhonePlayer;
}
} // namespace

// ---- GeneralSharing ------------------------------------------------------------------------------------

void GeneralSharing::Awake()
{
    // The event is static and outlives this component, so OnDestroy has to take the handler off
    // again.
    Tandrel::Subscribe(ScreenshotHandler::ScreenshotFinishedSaving, Oxbind::NewDelegate<Tandrel::GameEvent>(this, &GeneralSharing::ScreenshotSaved));
}

void GeneralSharing::OnDestroy()
{
    // An equal delegate, with the same target and method, is enough to find the one added in
    // Awake.
    Tandrel::Unsubscribe(ScreenshotHandler::ScreenshotFinishedSaving, Oxbind::NewDelegate<Tandrel::GameEvent>(this, &GeneralSharing::ScreenshotSaved));
}

void GeneralSharing::Share(Ref<String> title, Ref<String> message, Ref<QuarnEngine::Texture2D> image)
{
    Ref<String> imageText = image == nullptr ? "Null"_s : image->ToString();
    Debug::Log("Share [title :"_s + title + ", message :"_s + message + ", image : "_s + imageText + "]"_s);
    // Without an image the request ends here, after the log: no capture is started and the native
    // call is not made.
    if (image == nullptr)
        return;
    // Kept in the component because the coroutine finishes later, and ScreenshotSaved then reads
    // the message from here.
    this->title = title;
    this->message = message;
    this->image = image;
    // Written beside and renamed over the earlier picture: one that cannot be written whole leaves no
    // part of itself, is named, and the share goes on to the screen capture and the sheet. Not flushed
    // to the device: this runs in the frame of the press.
    const Ref<String> picture = Application::get_persistentDataPath() + "/Screenshot.png";
    try
    {
        System::IO::File::ReplaceAllBytesUnflushed(picture, image->EncodeToPNG());
    }
    catch (const Oxbind::ScriptException& failure)
    {
        // When the failure cannot be read as a System exception, the path is logged in place of
        // its message.
        Ref<System::Exception> exception = failure.As<System::Exception>();
        Debug::LogError("The share picture could not be written: "_s + (exception != nullptr ? exception->get_Message() : picture));
    }
    // The file name is just a prefix here: Save adds a number and the date. The last argument asks
    // for the event that leads to ScreenshotSaved.
    StartCoroutine(ScreenshotHandler::Save("Screenshot.png"_s, nullptr, true));
}

// Passes on the screen capture's path from the static field, not the path of the picture written
// by Share.
void GeneralSharing::ScreenshotSaved()
{
    sampleMethod(ScreenshotHandler::savedImagePath, message);
}

Ref<System::Collections::IEnumerator> GeneralSharing::SaveAndShare()
{
    co_yield Oxbind::New<QuarnEngine::WaitForEndOfFrame>();
}

void GeneralSharing::sampleMethod(Ref<String> iosPath, Ref<String> message)
{
    const std::string path = UTF8(iosPath), text = UTF8(message);
    Oxbind::NativeFunction<void (*)(const char*, const char*)>("sampleMethod")(path.c_str(), text.c_str());
}

void GeneralSharing::sampleTextMethod(Ref<String> message)
{
    const std::string text = UTF8(message);
    Oxbind::NativeFunction<void (*)(const char*)>("sampleTextMethod")(text.c_str());
}

// ---- ScreenshotHandler ---------------------------------------------------------------------------------

// Null reads as the empty path: no string is made before the run time starts.
Ref<String> ScreenshotHandler::savedImagePath;
// Raised by Save, while the one below is raised by SaveExisting, and in both cases just when the
// caller asked for it.
Ref<Tandrel::GameEvent> ScreenshotHandler::ScreenshotFinishedSaving;
Ref<Tandrel::GameEvent> ScreenshotHandler::ImageFinishedSaving;

// The count is kept in the player preferences and so goes on across runs. It reads 0 when unset,
// which makes the first capture number 1.
int32_t ScreenshotHandler::get_ScreenShotNumber()
{
    return QuarnEngine::PlayerPrefs::GetInt("screenShotNumber"_s, 0);
}

void ScreenshotHandler::set_ScreenShotNumber(int32_t value)
{
    QuarnEngine::PlayerPrefs::SetInt("screenShotNumber"_s, value);
}

// The native entry answers with an int, and any value but zero counts as saved.
bool ScreenshotHandler::saveToGallery(Ref<String> path)
{
    const std::string file = UTF8(path);
    return Oxbind::NativeFunction<int (*)(const char*)>("saveToGallery")(file.c_str()) != 0;
}

namespace
{
// The gallery is asked every 0.5 s until it answers saved, at most kGalleryAttempts times: a gallery
// that never answers must not hold the share forever. Then the file is kept out of backups.
void AfterGallery(bool photoSaved, const Ref<String>& path)
{
    // Running out of attempts is logged and no more: the coroutine goes on and can still raise its
    // event.
    if (!photoSaved)
        Debug::LogError("Could not save to the gallery: "_s + path);
    QuarnEngine::iPhone::SetNoBackupFlag(path);
}
} // namespace

// A coroutine: its arguments are taken by value, so they stay valid across the waits.
Ref<System::Collections::IEnumerator> ScreenshotHandler::Save(Ref<String> fileName, Ref<String> /*albumName*/, bool callback)
{
    Ref<String> date = ShortDate();
    // Counted up before the name is built, so each capture gets a new number. With 4 stored and
    // "Screenshot.png" passed on 7 March 2024, the name is "Screenshot.png_5_07-03-24.png".
    set_ScreenShotNumber(get_ScreenShotNumber() + 1);
    Ref<String> screenshotFilename = fileName + "_" + String::New(std::to_string(get_ScreenShotNumber())) + "_" + date + ".png";
    Debug::Log("Save screenshot "_s + screenshotFilename);
    // Set on every platform: the listeners read it whatever the platform.
    savedImagePath = Application::get_persistentDataPath() + "/" + screenshotFilename;
    // The capture gets the bare file name, while the gallery and the listeners get the full path
    // built above.
    Application::CaptureScreenshot(screenshotFilename);
    if (OnIOS())
    {
        Debug::Log("iOS platform detected"_s);
        // A local copy, because another Save may change the static path while this one waits.
        Ref<String> iosPath = savedImagePath;
        bool photoSaved = false;
        for (int32_t attempt = 0; !photoSaved && attempt < kGalleryAttempts; ++attempt)
        {
            photoSaved = saveToGallery(iosPath);
            // The wait follows a successful attempt too: saved at the third try means three waits,
            // 1.5 s in all.
            co_yield Oxbind::New<QuarnEngine::WaitForSeconds>(0.5F);
        }
        AfterGallery(photoSaved, iosPath);
    }
    // Gives up a frame on every platform, so that the event is not raised in the same step as the
    // capture request.
    co_yield nullptr;
    if (callback)
        Tandrel::Raise(ScreenshotFinishedSaving);
}

// Offers a file that already exists to the gallery. It leaves the counter and savedImagePath
// alone, so its listeners cannot learn the path from that field.
Ref<System::Collections::IEnumerator> ScreenshotHandler::SaveExisting(Ref<String> filePath, bool callback)
{
    // Yields before any work, so the first gallery call does not fall in the step that starts the
    // coroutine.
    co_yield nullptr;
    Debug::Log("Save existing file to gallery "_s + filePath);
    if (OnIOS())
    {
        Debug::Log("iOS platform detected"_s);
        bool photoSaved = false;
        for (int32_t attempt = 0; !photoSaved && attempt < kGalleryAttempts; ++attempt)
        {
            photoSaved = saveToGallery(filePath);
            co_yield Oxbind::New<QuarnEngine::WaitForSeconds>(0.5F);
        }
        AfterGallery(photoSaved, filePath);
    }
    if (callback)
        Tandrel::Raise(ImageFinishedSaving);
}

// ---- vxSharingManager ----------------------------------------------------------------------------------

namespace vx
{
Ref<vxSharingManager> vxSharingManager::instance;

// Null until a manager has woken in the scene.
Ref<vxSharingManager> vxSharingManager::get_Instance()
{
    return instance;
}

void vxSharingManager::Awake()
{
    if (Object::op_Inequality(instance, nullptr))
    {
        RejectSecondSingleton(this);
        // Leaving here keeps a duplicate from adding a second GeneralSharing, which would also
        // listen to the event and make the native call twice for one share.
        return;
    }
    instance = this;
    generalSharingComponent = get_gameObject()->AddComponent<GeneralSharing>();
}

// Needs the component that Awake adds, so it must not be called on a rejected duplicate or before
// Awake.
void vxSharingManager::Share(Ref<String> title, Ref<String> message, Ref<QuarnEngine::Texture2D> image)
{
    generalSharingComponent->Share(title, message, image);
}
} // namespace vx

// The empty first argument places the class in the global namespace, outside vx.
OXBIND_DEFINE_CLASS(, GeneralSharing)
void GeneralSharing::Bind(ClassBuilder<GeneralSharing>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("GeneralSharing/GeneralSharing"_s);
    c.Field("title", &GeneralSharing::title, Access::Private);
    c.Field("message", &GeneralSharing::message, Access::Private);
    c.Field("image", &GeneralSharing::image, Access::Private);
    c.Method("Awake", &GeneralSharing::Awake, Access::Private);
    c.Method("OnDestroy", &GeneralSharing::OnDestroy, Access::Private);
    c.Method("Share", &GeneralSharing::Share);
    c.Method("ScreenshotSaved", &GeneralSharing::ScreenshotSaved);
    c.Method("SaveAndShare", &GeneralSharing::SaveAndShare);
    c.Method("sampleMethod", &GeneralSharing::sampleMethod);
    c.Method("sampleTextMethod", &GeneralSharing::sampleTextMethod);
}

OXBIND_DEFINE_CLASS(, ScreenshotHandler)
void ScreenshotHandler::Bind(ClassBuilder<ScreenshotHandler>& c)
{
    c.StaticField("savedImagePath", &ScreenshotHandler::savedImagePath);
    c.StaticField("ScreenshotFinishedSaving", &ScreenshotHandler::ScreenshotFinishedSaving);
    c.StaticField("ImageFinishedSaving", &ScreenshotHandler::ImageFinishedSaving);
    // Bound with a getter and a setter, so scripts can also reset the stored count.
    c.Property("ScreenShotNumber", &ScreenshotHandler::get_ScreenShotNumber, &ScreenshotHandler::set_ScreenShotNumber);
    c.Method("Save", &ScreenshotHandler::Save);
    c.Method("SaveExisting", &ScreenshotHandler::SaveExisting);
    c.Method("saveToGallery", &ScreenshotHandler::saveToGallery);
}

// Defined outside the namespace block, hence the qualified name on Bind.
OXBIND_DEFINE_CLASS(vx, vxSharingManager)
void vx::vxSharingManager::Bind(ClassBuilder<vxSharingManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Sharing/vxSharingManager"_s);
    c.Field("generalSharingComponent", &vxSharingManager::generalSharingComponent);
    c.StaticField("instance", &vxSharingManager::instance, Access::Private);
    c.Property("Instance", &vxSharingManager::get_Instance);
    c.Method("Awake", &vxSharingManager::Awake, Access::Private);
    c.Method("Share", &vxSharingManager::Share);
}
