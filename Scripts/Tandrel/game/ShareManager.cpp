/*
 * Keeps a picture of the main camera's view ready for sharing. OnAwake creates a render texture
 * and a readable texture of the same size, and Screenshot renders the camera into the first and
 * copies the pixels into the second. The picture is refreshed at each game over, and Share sends
 * the latest one together with a localised message holding the current score. OnAwake must
 * therefore run before Screenshot or Share, and OnAwakeEnd releases both textures.
 */
#include "Scripts/Tandrel/game/ShareManager.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/Tandrel/Services/vxSharing.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace Tandrel
{
void ShareManager::OnAwake()
{
    // The camera and the screen size are taken once here; a later change of either does not reach
    // the textures or the copied area.
    screenshotCamera = QuarnEngine::Camera::get_main();
    screenshotWidth = QuarnEngine::Screen::get_width();
    screenshotHeight = QuarnEngine::Screen::get_height();
    screenshotRenderTexture = Oxbind::New<QuarnEngine::RenderTexture>(screenshotWidth, screenshotHeight, 24);
    screenshot = Oxbind::New<QuarnEngine::Texture2D>(screenshotWidth, screenshotHeight, QuarnEngine::TextureFormat::RGB24, false);
    // Needs the camera and both textures set above. It gives Share a picture even before the first
    // game over.
    Screenshot();
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ShareManager::OnGameOver));
}

// The textures are the component's own: they go with it rather than wait for an unload of unused assets.
void ShareManager::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ShareManager::OnGameOver));
    // Each texture is tested on its own, as either may be unset if OnAwake did not get that far.
    if (Object::op_Inequality(screenshotRenderTexture, nullptr))
        Object::Destroy(screenshotRenderTexture);
    if (Object::op_Inequality(screenshot, nullptr))
        Object::Destroy(screenshot);
    // Dropping the references makes a repeated call skip the Destroy steps.
    screenshotRenderTexture = nullptr;
    screenshot = nullptr;
}

void ShareManager::OnGameOver()
{
    Screenshot();
}

void ShareManager::Screenshot()
{
    QuarnEngine::Debug::Log("Screenshot"_s);
    // While a target texture is set, the camera draws into it instead of the screen, so Render
    // leaves the displayed frame alone.
    screenshotCamera->set_targetTexture(screenshotRenderTexture);
    screenshotCamera->Render();
    // ReadPixels copies from the active render texture, so this must come after Render and before
    // the read.
    QuarnEngine::RenderTexture::set_active(screenshotRenderTexture);
    // The rectangle spans the whole render texture, and 0, 0 places it at the corner of the
    // destination, which has the same width and height.
    screenshot->ReadPixels(QuarnEngine::Rect(0, 0, static_cast<float>(screenshotWidth), static_cast<float>(screenshotHeight)), 0, 0);
    // Puts both settings back to null; otherwise the camera would go on drawing into the texture
    // and later reads would still take it as their source.
    screenshotCamera->set_targetTexture(nullptr);
    QuarnEngine::RenderTexture::set_active(nullptr);
}

void ShareManager::Share()
{
    Ref<SceneManagers> managers = SceneManagers::get_Instance();
    Ref<String> text = Localisation::GetString("ShareMessage"_s);
    // Replace returns a new string, so the result has to be assigned back. With a score of 12,
    // each XXX in the localised message becomes 12.
    text = text->Replace("XXX"_s, String::New(std::to_string(managers->scoreManager->get_Score())));
    text = text->Replace("YYY"_s, "Ramsel"_s);
    // The address is added after the replacements, so they cannot alter characters inside it.
    text = text + "\n" + managers->reviewManager->iosUrl;
    // Passes the texture as last filled by Screenshot; no new picture is taken here.
    vx::vxSharingManager::get_Instance()->Share("Ramsel"_s, text, screenshot);
}

void ScreenshotOnGameOver::OnAwake()
{
    // Mirrored by OnAwakeEnd, which removes a delegate naming the same object and method.
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ScreenshotOnGameOver::OnGameOver));
}

void ScreenshotOnGameOver::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ScreenshotOnGameOver::OnGameOver));
}
} // namespace Tandrel

using Tandrel::ScreenshotOnGameOver;
using Tandrel::ShareManager;

OXBIND_DEFINE_CLASS(Tandrel, ShareManager)
void ShareManager::Bind(ClassBuilder<ShareManager>& c)
{
    // The names given to Bind are strings apart from the C++ identifiers, so renaming a member
    // means changing both.
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ShareManager"_s);
    c.Field("screenshot", &ShareManager::screenshot, Access::Private);
    c.Field("screenshotRenderTexture", &ShareManager::screenshotRenderTexture, Access::Private);
    c.Field("screenshotCamera", &ShareManager::screenshotCamera, Access::Private);
    c.Field("screenshotWidth", &ShareManager::screenshotWidth, Access::Private);
    c.Field("screenshotHeight", &ShareManager::screenshotHeight, Access::Private);
    c.Override("OnAwake", &ShareManager::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &ShareManager::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &ShareManager::OnGameOver, Access::Private);
    c.Method("Share", &ShareManager::Share);
    c.Method("Screenshot", &ShareManager::Screenshot);
}

OXBIND_DEFINE_CLASS(Tandrel, ScreenshotOnGameOver)
void ScreenshotOnGameOver::Bind(ClassBuilder<ScreenshotOnGameOver>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ScreenshotOnGameOver"_s);
    c.Override("OnAwake", &ScreenshotOnGameOver::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &ScreenshotOnGameOver::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &ScreenshotOnGameOver::OnGameOver, Access::Private);
}
