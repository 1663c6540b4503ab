#pragma once

// The player settings: the options chosen when the content was built (names, orientations, display
// and depth buffers, the highest rendering API, rendering path and colour space, audio session,
// GPU skinning, the hardware report switch, the default cursor) and options of other platforms kept
// only in stored form. A global manager (context slot 0), read once from the main data file.

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class Texture2D;

struct AspectRatios
{
    bool others = true;
    bool fourThree = true;
    bool fiveFour = true;
    bool sixteenTen = true;
    bool sixteenNine = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The autorotation permission of orientation 0 portrait, 1 upside down, 2 landscape right,
    // 3 landscape left; anything else is reported and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    // m_ActiveColorSpace where the device reads and writes sRGB, otherwise 0 (gamma).
    int GetValidatedColorSpace() const;
    int GetRenderingPathRuntime() const { return m_MobileRenderingPath; }

    QuarnStr companyName;
    QuarnStr productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetGlesGraphics;
    int32_t targetIOSGraphics;
    int32_t targetResolution;
    int32_t accelerometerFrequency;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t displayResolutionDialog;
    AspectRatios m_SupportedAspectRatios;
    int32_t m_RenderingPath;
    int32_t m_MobileRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t iosShowActivityIndicatorOnLoading;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool visibleInBackground;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    bool d3d11ForceExclusiveMode;
    bool forceSingleInstance;
    bool resizableWindow;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    uint32_t xboxSpeechDB;
    bool xboxEnableFitness;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int32_t videoMemoryForVertexBuffers;
    QuarnStr iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;

protected:
    ~PlayerSettings() override;

private:
    void InstallDefaultCursor();
};

void RegisterClass_PlayerSettings();

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
