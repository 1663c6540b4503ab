/*
 * Checks the stored form of the player settings and the rules applied to them after reading:
 * conversion of old codes, clamping, autorotation permissions, colour space and the default
 * cursor. StoredPlayerSettings gives the hand-built bytes that written objects are compared with
 * and that the read tests feed in. The fixture puts a new PlayerSettings into its manager slot for
 * each test. Some tests also change state outside that object, namely the graphics capabilities,
 * the graphics device, the cursor manager and the slot itself, and what they leave there can reach
 * a later test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Settings/SettingsTestSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// The stored form of player settings built by hand in transfer order; the defaults unless changed.
struct StoredPlayerSettings
{
    // These members are the values that tests change; the remaining fields are constants inside
    // Bytes. Their defaults must equal those of a new PlayerSettings, because the default test
    // compares the two byte for byte.
    int32_t targetIOSGraphics = -1;
    int32_t targetResolution = 0;
    int32_t screenWidthWeb = 960;
    std::string companyName;
    int32_t cursorInstanceID = 0;
    float hotspotX = 0.0f;
    int32_t activeColorSpace = 0;

    // The fields are told apart by position alone, so a field added to the transfer needs its
    // bytes at the same place here. Each Align matches a row marked true in the TypeTree test.
    dynamic_array<uint8_t> Bytes() const
    {
        StoredBytes b;
        // A lone flag still takes four bytes, one for the value and three of padding.
        b.Byte(0).Align();                                             // AndroidProfiler
        b.Int32(4).Int32(1).Int32(targetIOSGraphics).Int32(targetResolution).Int32(60);
        b.String(companyName).String("");                              // companyName, productName
        b.Int32(cursorInstanceID).Int32(0);                            // defaultCursor
        b.Float(hotspotX).Float(0.0f);                                 // cursorHotspot
        b.Int32(1024).Int32(768).Int32(screenWidthWeb).Int32(600);     // screen sizes
        b.Int32(1).Int32(1).Int32(activeColorSpace);                   // rendering paths, colour space
        b.Byte(1).Byte(0).Byte(1).Byte(0).Align();                     // MT, mobile MT, DX11, stereo
        b.Int32(-1).Int32(-1).Int32(1);                                // activity indicators, dialog
        // Four autorotation permissions, the OS autorotation flag and the two buffer flags, all on
        // by default. The seven bytes are padded to eight.
        for (int i = 0; i < 7; ++i)                                    // autorotation, buffers
            b.Byte(1);
        b.Align();
        // In type tree order, from defaultIsFullScreen to visibleInBackground. The ones are
        // defaultIsFullScreen, defaultIsNativeResolution, enableHWStatistics and usePlayerLog.
        // Eighteen bytes are padded to twenty.
        const uint8_t eighteen[18] = {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (uint8_t flag : eighteen)
            b.Byte(flag);
        b.Align();
        b.Int32(2).Int32(1).Byte(0).Align();                           // mac, d3d9, d3d11
        b.UInt32(0).Byte(0).Byte(0).Align();                           // xbox speech, head, guest
        b.Int32(0);                                                    // videoMemoryForVertexBuffers
        // The five flags belong to one nested struct, and the padding after them belongs to that
        // struct's field and not to its last member.
        for (int i = 0; i < 5; ++i)                                    // aspect ratios
            b.Byte(1);
        b.Align();
        b.String("com.Company.ProductName");
        b.Byte(0).Byte(0).Align();                                     // metro
        return b.Bytes();
    }
};

class PlayerSettingsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Settings = &NewManagerInSlot<PlayerSettings>(kPlayerSettings);
    }
    void TearDown() override
    {
        // The capabilities are a global that outlives the fixture, so a test that turns sRGB on
        // must not leave it on for the next one.
        gGraphicsCaps.hasSRGB = false;
        EngineFixture::TearDown();
    }

    // Makes a texture that is never given an image, since the cursor test looks only at its
    // instance ID.
    Texture2D& NewTexture()
    {
        return *static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    }

    PlayerSettings* m_Settings = nullptr;
};
}

TEST_F(PlayerSettingsTest, DefaultsWriteTheStoredFormAndReadBack)
{
    EXPECT_EQ(m_Settings->iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(m_Settings->defaultScreenOrientation, 4);
    EXPECT_EQ(m_Settings->accelerometerFrequency, 60);
    EXPECT_EQ(m_Settings->targetIOSGraphics, -1);

    const dynamic_array<uint8_t> written = WrittenBytes(*m_Settings);
    // A default-built stored form and an untouched object have to agree, which ties the defaults
    // of the class to the constants in Bytes.
    EXPECT_EQ(AsVector(written), AsVector(StoredPlayerSettings().Bytes()));
    EXPECT_EQ(written.size() % 4, 0u);
    std::vector<uint8_t> file, expectedFile;
    // The same bytes are compared once more as whole file images, one from the object and one
    // around the hand-built data.
    FileImages(*m_Settings, StoredPlayerSettings().Bytes(), file, expectedFile);
    EXPECT_EQ(file, expectedFile);

    // Every field reads back: a changed object written and read gives its own bytes again.
    m_Settings->companyName = "Maker";
    m_Settings->cursorHotspot = Vector2f(3.5f, 1.0f);
    m_Settings->gpuSkinning = true;
    m_Settings->m_SupportedAspectRatios.sixteenTen = false;
    // This value does not fit a signed 32-bit integer, so it also checks that the field goes
    // through as unsigned.
    m_Settings->xboxSpeechDB = 0xFFFFFFFFu;
    m_Settings->metroEnableLowLatencyPresentationAPI = true;
    const dynamic_array<uint8_t> changed = WrittenBytes(*m_Settings);
    // The second object replaces the first in the slot. The first is not used after this, as the
    // comparison works on the bytes already written.
    PlayerSettings& copy = NewManagerInSlot<PlayerSettings>(kPlayerSettings);
    ReadObjectFromVector(&copy, changed);
    EXPECT_EQ(AsVector(WrittenBytes(copy)), AsVector(changed));
    EXPECT_EQ(copy.companyName, "Maker");
    EXPECT_EQ(copy.cursorHotspot, Vector2f(3.5f, 1.0f));
    EXPECT_TRUE(copy.gpuSkinning);
    EXPECT_FALSE(copy.m_SupportedAspectRatios.sixteenTen);
    // The neighbour of the cleared ratio is still on, so the flags of the nested struct have not
    // changed places.
    EXPECT_TRUE(copy.m_SupportedAspectRatios.sixteenNine);
}

// Old stored codes are converted right after their field, in every pass.
TEST_F(PlayerSettingsTest, StoredCodesAreConvertedOnRead)
{
    struct Case
    {
        int32_t storedGraphics, storedResolution;
        int32_t graphics, resolution;
    };
    // For graphics, 9000 becomes 4 and the other codes stay. For resolution, 1 becomes 6 and 2
    // becomes 0, while 0, 3 and 6 stay. The last case stores values that are themselves results of
    // the conversion, 4 and 6, and shows that reading them again changes nothing.
    const Case cases[] = {
        {9000, 3, 4, 3}, {2, 2, 2, 0}, {3, 1, 3, 6}, {-1, 0, -1, 0}, {4, 6, 4, 6},
    };
    for (const Case& c : cases)
    {
        StoredPlayerSettings stored;
        stored.targetIOSGraphics = c.storedGraphics;
        stored.targetResolution = c.storedResolution;
        // The object is not woken here, so the conversion has to happen during the read itself.
        ReadObjectFromVector(m_Settings, stored.Bytes());
        EXPECT_EQ(m_Settings->targetIOSGraphics, c.graphics) << c.storedGraphics;
        EXPECT_EQ(m_Settings->targetResolution, c.resolution) << c.storedResolution;
    }
}

// The conversion also runs in the writing pass, but after the value has gone out. The bytes
// therefore hold 9000 and 2 while the object is left with 4 and 0, and a second write would store
// the converted values. Writing these settings is not free of side effects.
TEST_F(PlayerSettingsTest, WritingStoresTheValueBeforeConversion)
{
    m_Settings->targetIOSGraphics = 9000;
    m_Settings->targetResolution = 2;
    StoredPlayerSettings expected;
    expected.targetIOSGraphics = 9000;
    expected.targetResolution = 2;
    EXPECT_EQ(AsVector(WrittenBytes(*m_Settings)), AsVector(expected.Bytes()));
    EXPECT_EQ(m_Settings->targetIOSGraphics, 4);
    EXPECT_EQ(m_Settings->targetResolution, 0);
}

TEST_F(PlayerSettingsTest, OldWebScreenNamesReadIntoTheNewFields)
{
    const AllowNameConversions& conversions = *GetAllowNameConversions();
    EXPECT_TRUE(conversions.IsAllowed("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"));
    EXPECT_TRUE(conversions.IsAllowed("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"));
    // The old name leads to the Web field alone. If it were also allowed for defaultScreenWidth, a
    // stored web size could end up in the standalone one.
    EXPECT_FALSE(conversions.IsAllowed("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidth"));

    // The binary form is read by position: the stored old field fills the new one.
    StoredPlayerSettings stored;
    stored.screenWidthWeb = 1280;
    ReadObjectFromVector(m_Settings, stored.Bytes());
    EXPECT_EQ(m_Settings->defaultScreenWidthWeb, 1280);
    // The standalone width next to it keeps its stored 1024, so the value has landed in the right
    // field.
    EXPECT_EQ(m_Settings->defaultScreenWidth, 1024);
}

TEST_F(PlayerSettingsTest, AutoRotationPermissions)
{
    // Portrait and landscape right are switched off, which leaves upside down and landscape left
    // on by default. The answers for 0 to 3 then alternate, and two orientations that follow each
    // other cannot be mixed up unnoticed.
    m_Settings->allowedAutorotateToPortrait = false;
    m_Settings->allowedAutorotateToLandscapeRight = false;
    // The capture has to exist before the calls below, or their errors would not be recorded.
    LogCapture capture;
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_Settings->GetAutoRotationAllowed(c.first), c.second) << c.first;
    const std::vector<CapturedLogEntry> entries = capture.Entries();
    // The two entries come from 4 and -1. Orientations 0 and 2 also answer false but are in range,
    // so they log nothing.
    ASSERT_EQ(entries.size(), 2u);
    for (const CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ(entry.message, "orientation out of range");
        EXPECT_EQ(entry.type, LogType_Error);
        EXPECT_EQ(entry.objectInstanceID, 0);
    }
}

TEST_F(PlayerSettingsTest, CheckConsistencyClampsRenderingPathAndColorSpace)
{
    // The rendering path is held to 0 to 2 and the colour space to 0 to 1: the pair 5, 7 becomes
    // 2, 1 and the pair -3, -1 becomes 0, 0. Values at either end of the range pass unchanged.
    const int cases[][4] = {
        // path, colour space -> path, colour space
        {5, 7, 2, 1}, {-3, -1, 0, 0}, {2, 1, 2, 1}, {0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        m_Settings->m_RenderingPath = c[0];
        m_Settings->m_ActiveColorSpace = c[1];
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_RenderingPath, c[2]) << c[0];
        EXPECT_EQ(m_Settings->m_ActiveColorSpace, c[3]) << c[1];
    }
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceFollowsThePlayerSettingsAndTheDevice)
{
    // GetActiveColorSpace looks the settings up through the slot, and with the slot empty it
    // reports an uninitialized colour space. The object itself lives on and is put back below.
    SetManagerPtrInContext(kPlayerSettings, nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);

    StoredPlayerSettings stored;
    stored.activeColorSpace = 1;
    ReadObjectFromVector(m_Settings, stored.Bytes());
    SetManagerPtrInContext(kPlayerSettings, m_Settings);
    EXPECT_EQ(m_Settings->m_ActiveColorSpace, 1);

    // Without sRGB support a stored linear setting falls back to gamma, but the stored value 1 is
    // not overwritten. Once the capability is there, the next call gives linear again without
    // another load, so the answer is worked out at the time of the call.
    gGraphicsCaps.hasSRGB = false;
    EXPECT_EQ(m_Settings->GetValidatedColorSpace(), 0);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    gGraphicsCaps.hasSRGB = true;
    EXPECT_EQ(m_Settings->GetValidatedColorSpace(), 1);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
}

// The default cursor is installed when the object is read from data with graphics up, or when
// graphics start later.
TEST_F(PlayerSettingsTest, DefaultCursorIsInstalledOnlyFromDataWithGraphics)
{
    Texture2D& texture = NewTexture();
    m_Settings->defaultCursor = &texture;
    m_Settings->cursorHotspot = Vector2f(2.0f, 3.0f);
    struct Case
    {
        bool graphics;
        AwakeFromLoadMode mode;
        bool installed;
    };
    // The mode must be exactly one of the two load modes. Both bits together install nothing, so a
    // test for single bits in the production code would break the fourth case.
    const Case cases[] = {
        {true, kDidLoadFromDisk, true},
        {true, kDidLoadThreaded, true},
        {true, kDefaultAwakeFromLoad, false},
        {true, AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), false},
        {true, kInstantiateOrCreateFromCodeAwakeFromLoad, false},
        {false, kDidLoadFromDisk, false},
    };
    // The device is a local that serves all cases, so the global pointer to it has to be cleared
    // before the test returns.
    RecordingGfxDevice device;
    for (const Case& c : cases)
    {
        // Without this a cursor installed by an earlier case would still be there, and a later
        // case that expects none would fail.
        Cursors::CleanupCursors();
        SetGfxDevice(c.graphics ? &device : nullptr);
        m_Settings->AwakeFromLoad(c.mode);
        const Cursors::CursorManager<int>& cursors = Cursors::GetCursorManager();
        // An instance ID of 0 stands for no default cursor.
        EXPECT_EQ(cursors.m_DefaultCursor.textureInstanceID, c.installed ? texture.GetInstanceID() : 0) << c.mode << c.graphics;
        if (c.installed)
        {
            EXPECT_EQ(cursors.m_DefaultCursor.hotSpot, Vector2f(2.0f, 3.0f));
        }
    }
    SetGfxDevice(nullptr);

    Cursors::CleanupCursors();
    // The function is static and is given no object, so the settings reach it through the manager
    // slot. The cursor is installed even though the device pointer was set to null above.
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(Cursors::GetCursorManager().m_DefaultCursor.textureInstanceID, texture.GetInstanceID());
    Cursors::CleanupCursors();
}

TEST_F(PlayerSettingsTest, TypeTree)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, &tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "PlayerSettings");
    EXPECT_EQ(tree.m_Version, 3);
    // The list is the whole stored layout in order. Names are part of it as they stand, including
    // the two with spaces, "Override IPod Music" and "Prepare IOS For Recording", which could not
    // be member names in C++.
    const std::vector<FieldRow> expected = {
        {"AndroidProfiler", "bool", true},
        {"defaultScreenOrientation", "int", false},
        {"targetGlesGraphics", "int", false},
        {"targetIOSGraphics", "int", false},
        {"targetResolution", "int", false},
        {"accelerometerFrequency", "int", false},
        {"companyName", "string", false},
        {"productName", "string", false},
        {"defaultCursor", "PPtr<Texture2D>", false},
        {"cursorHotspot", "Vector2f", false},
        {"defaultScreenWidth", "int", false},
        {"defaultScreenHeight", "int", false},
        {"defaultScreenWidthWeb", "int", false},
        {"defaultScreenHeightWeb", "int", false},
        {"m_RenderingPath", "int", false},
        {"m_MobileRenderingPath", "int", false},
        {"m_ActiveColorSpace", "int", false},
        {"m_MTRendering", "bool", false},
        {"m_MobileMTRendering", "bool", false},
        {"m_UseDX11", "bool", false},
        {"m_Stereoscopic3D", "bool", true},
        {"iosShowActivityIndicatorOnLoading", "int", false},
        {"androidShowActivityIndicatorOnLoading", "int", false},
        {"displayResolutionDialog", "int", false},
        {"allowedAutorotateToPortrait", "bool", false},
        {"allowedAutorotateToPortraitUpsideDown", "bool", false},
        {"allowedAutorotateToLandscapeRight", "bool", false},
        {"allowedAutorotateToLandscapeLeft", "bool", false},
        {"useOSAutorotation", "bool", false},
        {"use32BitDisplayBuffer", "bool", false},
        {"use24BitDepthBuffer", "bool", true},
        {"defaultIsFullScreen", "bool", false},
        {"defaultIsNativeResolution", "bool", false},
        {"runInBackground", "bool", false},
        {"captureSingleScreen", "bool", false},
        {"Override IPod Music", "bool", false},
        {"Prepare IOS For Recording", "bool", false},
        {"enableHWStatistics", "bool", false},
        {"usePlayerLog", "bool", false},
        {"stripPhysics", "bool", false},
        {"forceSingleInstance", "bool", false},
        {"resizableWindow", "bool", false},
        {"gpuSkinning", "bool", false},
        {"xboxPIXTextureCapture", "bool", false},
        {"xboxEnableAvatar", "bool", false},
        {"xboxEnableKinect", "bool", false},
        {"xboxEnableKinectAutoTracking", "bool", false},
        {"xboxEnableFitness", "bool", false},
        {"visibleInBackground", "bool", true},
        {"macFullscreenMode", "int", false},
        {"d3d9FullscreenMode", "int", false},
        {"d3d11ForceExclusiveMode", "bool", true},
        {"xboxSpeechDB", "unsigned int", false},
        {"xboxEnableHeadOrientation", "bool", false},
        {"xboxEnableGuest", "bool", true},
        {"videoMemoryForVertexBuffers", "int", false},
        {"m_SupportedAspectRatios", "AspectRatios", true},
        {"iPhoneBundleIdentifier", "string", false},
        {"metroEnableIndependentInputSource", "bool", false},
        {"metroEnableLowLatencyPresentationAPI", "bool", true},
    };
    EXPECT_EQ(FieldRows(tree), expected);

    const TypeTree& hotspot = Child(tree, "cursorHotspot");
    EXPECT_EQ(hotspot.m_MetaFlag & 0x200000, 0x200000);
    const std::vector<FieldRow> xy = {{"x", "float", false}, {"y", "float", false}};
    EXPECT_EQ(FieldRows(hotspot), xy);
    // The stored names of the ratios differ from the members: "16:10" is sixteenTen and "16:9" is
    // sixteenNine.
    const std::vector<FieldRow> ratios = {
        {"4:3", "bool", false}, {"5:4", "bool", false}, {"16:10", "bool", false}, {"16:9", "bool", false}, {"Others", "bool", false}};
    EXPECT_EQ(FieldRows(Child(tree, "m_SupportedAspectRatios")), ratios);
    EXPECT_EQ(Child(tree, "Override IPod Music").m_ByteSize, 1);
    EXPECT_EQ(Child(tree, "xboxSpeechDB").m_ByteSize, 4);
    EXPECT_EQ(Child(Child(tree, "companyName"), "Array").m_Type, "Array");
    // The extra bit found on cursorHotspot is let through here for any field, so this loop alone
    // would not notice it elsewhere.
    for (const TypeTree& field : tree.m_Children)
        EXPECT_EQ(field.m_MetaFlag & ~int(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag | 0x200000), 0) << field.m_Name;
}
