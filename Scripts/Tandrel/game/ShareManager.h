// Tandrel.ShareManager renders the main camera into a texture when it wakes and at every game over,
// and shares the score's text with that picture through vx.vxSharingManager. Tandrel.ScreenshotOnGameOver
// listens to the game over and does nothing with it.
#pragma once

#include <cstdint>

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Camera;
class RenderTexture;
class Texture2D;
}

namespace Tandrel
{
class ShareManager : public GameBehaviour
{
    OXBIND_CLASS(ShareManager, GameBehaviour)
public:
    void Share();
    void Screenshot();

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<QuarnEngine::Texture2D> screenshot;
    Ref<QuarnEngine::RenderTexture> screenshotRenderTexture;
    Ref<QuarnEngine::Camera> screenshotCamera;
    int32_t screenshotWidth = 0;
    int32_t screenshotHeight = 0;

    void OnGameOver();
};

class ScreenshotOnGameOver : public GameBehaviour
{
    OXBIND_CLASS(ScreenshotOnGameOver, GameBehaviour)
protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    void OnGameOver() {}
};
} // namespace Tandrel
