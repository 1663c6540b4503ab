/*
 * Holds the player settings, from their defaults to their stored form and the values other code
 * asks for. The constructor gives each scalar field a default, Transfer carries the fields to or
 * from stored data and rewrites two kinds of old code, and AwakeFromLoad then installs the cursor.
 * InitializeClass registers two old field names and a callback through which the colour space is
 * looked up in whichever settings object the context holds at that moment.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include <algorithm>

// Transfer is a template whose body stands in this source file, so its instantiations have to be
// made here for other code to link against them.
IMPLEMENT_CLASS_HAS_POSTINIT(PlayerSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PlayerSettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PlayerSettings)

namespace
{
// Looks the settings up on each call and keeps no pointer, so it goes on answering correctly when
// the settings object is created, replaced or destroyed after the callback was registered.
int ActiveColorSpaceOfPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : kUninitializedColorSpace;
}
}

// The order here differs from the declaration, where others comes first: a transfer that works
// through the data in sequence depends on this order. The keys are not the field names either. The
// five bools are not aligned here; PlayerSettings::Transfer aligns after the whole struct.
template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(fourThree, "4:3");
    transfer.Transfer(fiveFour, "5:4");
    transfer.Transfer(sixteenTen, "16:10");
    transfer.Transfer(sixteenNine, "16:9");
    transfer.Transfer(others, "Others");
}

// The header gives this class's own scalar fields no initialisers, so a new one left out of this
// list would hold an indeterminate value until something is transferred into it. The aspect ratios
// take their defaults from their own struct.
PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , cursorHotspot(0.0f, 0.0f)
    , AndroidProfiler(false)
    , defaultScreenOrientation(4)
    , targetGlesGraphics(1)
    , targetIOSGraphics(-1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , displayResolutionDialog(1)
    , m_RenderingPath(1)
    , m_MobileRenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_MobileMTRendering(false)
    , m_UseDX11(true)
    , m_Stereoscopic3D(false)
    , androidShowActivityIndicatorOnLoading(-1)
    , iosShowActivityIndicatorOnLoading(-1)
    , allowedAutorotateToPortrait(true)
    , allowedAutorotateToPortraitUpsideDown(true)
    , allowedAutorotateToLandscapeRight(true)
    , allowedAutorotateToLandscapeLeft(true)
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(true)
    , use24BitDepthBuffer(true)
    , defaultIsFullScreen(true)
    , defaultIsNativeResolution(true)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , prepareIOSForRecording(false)
    , enableHWStatistics(true)
    , usePlayerLog(true)
    , stripPhysics(false)
    , visibleInBackground(false)
    , macFullscreenMode(2)
    , d3d9FullscreenMode(1)
    , d3d11ForceExclusiveMode(false)
    , forceSingleInstance(false)
    , resizableWindow(false)
    , gpuSkinning(false)
    , xboxPIXTextureCapture(false)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxSpeechDB(0)
    , xboxEnableFitness(false)
    , xboxEnableHeadOrientation(false)
    , xboxEnableGuest(false)
    , videoMemoryForVertexBuffers(0)
    , iPhoneBundleIdentifier("com.Company.ProductName")
    , metroEnableIndependentInputSource(false)
    , metroEnableLowLatencyPresentationAPI(false)
{
}

PlayerSettings::~PlayerSettings() {}

void PlayerSettings::InitializeClass()
{
    // The old name comes first, then the one Transfer uses, so a width stored as
    // defaultWebScreenWidth ends up in defaultScreenWidthWeb. Renaming the field's key means
    // changing it here too.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    // The active colour space follows the player settings from now on (-1 while none exist).
    SetValidatedColorSpaceSource(&ActiveColorSpaceOfPlayerSettings);
}

// Serves settings that already exist when the classes are post-initialised; while there are none
// it does nothing. Unlike AwakeFromLoad it makes no test for a graphics device.
void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InstallDefaultCursor();
}

void PlayerSettings::InstallDefaultCursor()
{
    Texture2D* texture = defaultCursor;
    Cursors::InitializeCursors(texture, cursorHotspot);
}

// Other awake modes, and loads that come before the graphics device, leave the current cursor
// alone.
void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Read from a data file on the main thread (1) or on the loading thread (2), with graphics up.
    if ((mode == kDidLoadFromDisk || mode == kDidLoadThreaded) && IsGfxDevice())
        InstallDefaultCursor();
}

// Pulls out-of-range values to the nearest end: a rendering path of 3 becomes 2, and a colour
// space of -1 becomes 0, which keeps it apart from the -1 that stands for no settings at all.
void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

// Reads just the one flag; useOSAutorotation plays no part in the answer. The index is not
// interchangeable with defaultScreenOrientation, whose default of 4 would land in the error
// branch.
bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

// The stored choice is left untouched: with m_ActiveColorSpace at 1 the answer is 1 if hasSRGB is
// set and 0 if not. It is worked out anew on each call, so it means something only once
// gGraphicsCaps has been filled.
int PlayerSettings::GetValidatedColorSpace() const
{
    return gGraphicsCaps.hasSRGB ? m_ActiveColorSpace : kGammaColorSpace;
}

// The sequence of calls, the key strings and the places of Align together form the stored layout,
// so a field may not be moved to match the header. Align closes a run of one-byte bools before
// wider fields follow.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The conversions below test the value itself and not this version, so they apply to content
    // of whatever version.
    transfer.SetVersion(3);

    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();

    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    // Old content stored Metal as 9000.
    if (targetIOSGraphics == 9000)
        targetIOSGraphics = 4;
    // The field is rewritten right after its transfer, so code running later sees the new codes.
    // Neither result, 0 or 6, is itself an old code: converting a second time changes nothing.
    transfer.Transfer(targetResolution, "targetResolution");
    // Old resolution codes: 2 is now 0 (native), 1 is now 6.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");

    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");

    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");

    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();

    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");

    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();

    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This key and the next contain spaces and differ from their field names; changing them would
    // lose the match with stored content.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();

    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();

    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();

    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    // Runs AspectRatios::Transfer for five bools, which the following Align closes off.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();

    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

// Needs settings to exist, since the pointer is dereferenced untested. Code that may run earlier
// uses GetPlayerSettingsPtr and tests it, as the colour space callback does.
PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

// The cast is unchecked and relies on the kPlayerSettings slot holding this class; a null manager
// stays null through it.
PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(kPlayerSettings));
}
