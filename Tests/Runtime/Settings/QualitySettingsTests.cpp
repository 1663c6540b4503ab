/*
 * Checks the quality levels: the six built-in ones, their stored form, the choice of the current
 * level, the range rules and what applying a level does to textures, LOD and screen. The
 * LevelValues table is the reference for both sides, as ExpectLevel compares objects with it and
 * StoredQualitySettings turns it into bytes. Load reads such bytes and wakes the object, which
 * picks the current level from the preference or the stored index and applies it. Several tests
 * use shared engine state, such as the preferences, the playing flag and the screen manager, which
 * the fixture clears up or puts back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/LODGroupManager.h"

#include <cmath>
#include <limits>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Runtime/Settings/SettingsTestSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/TemporaryPreferences.h"

typedef QualitySettings::QualitySetting Level;

namespace
{
// One level as plain values, in declaration order.
struct LevelValues
{
    // The table rows below fill this struct by position, so a member moved or added here shifts
    // the meaning of the values in each row.
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    // vSyncCount follows antiAliasing here, but in the stored form it comes after the two soft
    // flags. The two orders must not be mixed up when a field is added.
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation;
    float lodBias;
    int maximumLODLevel, particleRaycastBudget;
};

// The index of a row is its quality level. Row 0 also equals a default-constructed level, and row
// 3, "Good", is both the level chosen by Reset and the one used to repair an empty list.
const LevelValues kBuiltinLevels[] = {
    {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4},
    {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16},
    {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64},
    {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256},
    {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024},
    {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096},
};

// Floats are compared exactly, which works because both sides come from the same literals or from
// their stored bits. The trace names the expected level, so a failure inside a loop can be told
// apart.
void ExpectLevel(const Level& actual, const LevelValues& v)
{
    SCOPED_TRACE(v.name);
    EXPECT_EQ(actual.name, v.name);
    EXPECT_EQ(actual.pixelLightCount, v.pixelLightCount);
    EXPECT_EQ(actual.shadows, v.shadows);
    EXPECT_EQ(actual.shadowResolution, v.shadowResolution);
    EXPECT_EQ(actual.shadowProjection, v.shadowProjection);
    EXPECT_EQ(actual.shadowCascades, v.shadowCascades);
    EXPECT_EQ(actual.shadowDistance, v.shadowDistance);
    EXPECT_EQ(actual.blendWeights, v.blendWeights);
    EXPECT_EQ(actual.textureQuality, v.textureQuality);
    EXPECT_EQ(actual.anisotropicTextures, v.anisotropicTextures);
    EXPECT_EQ(actual.antiAliasing, v.antiAliasing);
    EXPECT_EQ(actual.vSyncCount, v.vSyncCount);
    EXPECT_EQ(actual.softParticles, v.softParticles);
    EXPECT_EQ(actual.softVegetation, v.softVegetation);
    EXPECT_EQ(actual.lodBias, v.lodBias);
    EXPECT_EQ(actual.maximumLODLevel, v.maximumLODLevel);
    EXPECT_EQ(actual.particleRaycastBudget, v.particleRaycastBudget);
}

// The stored form built by hand in transfer order.
dynamic_array<uint8_t> StoredQualitySettings(int current, const std::vector<LevelValues>& levels, int strippedMaximumLOD)
{
    // The current index comes first, then the level count, the levels and the stripped maximum.
    // Apart from its name a level takes 60 bytes: fourteen values of four bytes, and two flags
    // padded to four.
    StoredBytes b;
    b.Int32(current).Int32(int32_t(levels.size()));
    for (const LevelValues& v : levels)
    {
        b.String(v.name).Int32(v.pixelLightCount).Int32(v.shadows).Int32(v.shadowResolution).Int32(v.shadowProjection);
        b.Int32(v.shadowCascades).Float(v.shadowDistance).Int32(v.blendWeights).Int32(v.textureQuality);
        // The two flags share one padded group, so Align stands after the second. The vertical
        // sync count follows them, unlike in LevelValues.
        b.Int32(v.anisotropicTextures).Int32(v.antiAliasing).Byte(v.softParticles).Byte(v.softVegetation).Align();
        b.Int32(v.vSyncCount).Float(v.lodBias).Int32(v.maximumLODLevel).Int32(v.particleRaycastBudget);
    }
    b.Int32(strippedMaximumLOD);
    return b.Bytes();
}

// Gives a copy that a test may change without touching the table.
std::vector<LevelValues> BuiltinLevels()
{
    return std::vector<LevelValues>(std::begin(kBuiltinLevels), std::end(kBuiltinLevels));
}

class QualitySettingsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Settings = &NewManagerInSlot<QualitySettings>(kQualitySettings);
    }
    void TearDown() override
    {
        // The screen manager is created by one test only, so it is released only if it exists.
        if (GetScreenManagerPtr() != nullptr)
            ReleaseScreenManager();
        // A test may have stopped the world, and the flag is not part of the settings object, so
        // it is set back here.
        SetIsWorldPlaying(true);
        EngineFixture::TearDown();
    }

    // Reads a stored form and wakes the object as loading does.
    void Load(int current, const std::vector<LevelValues>& levels, int strippedMaximumLOD = 0)
    {
        ReadObjectFromVector(m_Settings, StoredQualitySettings(current, levels, strippedMaximumLOD));
        // Waking is what consults the preference, limits the index and applies the level. A test
        // that only reads the bytes sees the stored index unchanged.
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it is there
    // for everything the fixture does with the settings.
    TemporaryPreferences m_Preferences;
    QualitySettings* m_Settings = nullptr;
};
}

TEST_F(QualitySettingsTest, ResetGivesTheSixBuiltInLevels)
{
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        ExpectLevel(m_Settings->m_QualitySettings[i], kBuiltinLevels[i]);
    // Index 3 is "Good", not the first or the best level.
    EXPECT_EQ(m_Settings->m_CurrentQuality, 3);
    ExpectLevel(Level(), kBuiltinLevels[0]);

    // Reset keeps the stripped maximum.
    m_Settings->m_StrippedMaximumLODLevel = 2;
    // Moved off the default, so that the 3 found after Reset must have been set by it.
    m_Settings->m_CurrentQuality = 0;
    m_Settings->Reset();
    EXPECT_EQ(m_Settings->m_StrippedMaximumLODLevel, 2);
    EXPECT_EQ(m_Settings->m_CurrentQuality, 3);
}

TEST_F(QualitySettingsTest, WrittenBytesEqualTheStoredFormAndReadBack)
{
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Settings);
    EXPECT_EQ(AsVector(written), AsVector(StoredQualitySettings(3, BuiltinLevels(), 0)));
    EXPECT_EQ(written.size() % 4, 0u);
    std::vector<uint8_t> file, expectedFile;
    FileImages(*m_Settings, StoredQualitySettings(3, BuiltinLevels(), 0), file, expectedFile);
    EXPECT_EQ(file, expectedFile);

    // Two stored levels read as exactly two, over a list of six.
    const std::vector<LevelValues> two = {kBuiltinLevels[5], kBuiltinLevels[1]};
    ReadObjectFromVector(m_Settings, StoredQualitySettings(1, two, 4));
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 2u);
    // The capacity is checked as well as the size: reading two levels over six must also give up
    // the room of the other four.
    EXPECT_EQ(m_Settings->m_QualitySettings.capacity(), 2u);
    ExpectLevel(m_Settings->m_QualitySettings[0], kBuiltinLevels[5]);
    ExpectLevel(m_Settings->m_QualitySettings[1], kBuiltinLevels[1]);
    EXPECT_EQ(m_Settings->m_CurrentQuality, 1);
    EXPECT_EQ(m_Settings->m_StrippedMaximumLODLevel, 4);
    EXPECT_EQ(AsVector(WrittenBytes(*m_Settings)), AsVector(StoredQualitySettings(1, two, 4)));
}

TEST_F(QualitySettingsTest, CurrentLevelFromThePreference)
{
    struct Case
    {
        const char* what;
        int stored;
        bool hasPreference;
        int preference;
        int current;
    };
    // A preference wins over the stored index, and the result is limited to 0 to 5 for six levels.
    // With a preference of 10 the level is 5, with -2 it is 0. Without one the stored index is
    // limited in the same way, so 9 gives 5 and -4 gives 0.
    const Case cases[] = {
        {"above the list", 3, true, 10, 5},
        {"negative", 3, true, -2, 0},
        {"inside the list", 3, true, 1, 1},
        {"absent: the stored level, limited", 9, false, 0, 5},
        {"absent: the stored level", 2, false, 0, 2},
        {"absent: a negative stored level", -4, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The value set for one case would otherwise still be found by the cases that expect none.
        m_Preferences.Clear();
        if (c.hasPreference)
            PlayerPrefs::SetInt(kGraphicsQualityPreference, c.preference);
        Load(c.stored, BuiltinLevels());
        EXPECT_EQ(m_Settings->m_CurrentQuality, c.current) << c.what;
    }

    // A preference that is not an integer leaves the stored level.
    m_Preferences.Clear();
    // The text would read as 4 if it were converted, while the stored index is 2, so the result
    // shows which of them was used.
    PlayerPrefs::SetString(kGraphicsQualityPreference, "4");
    Load(2, BuiltinLevels());
    EXPECT_EQ(m_Settings->m_CurrentQuality, 2);
}

TEST_F(QualitySettingsTest, AnEmptyStoredListIsRepairedWithOneGoodLevel)
{
    // Both the preference 4 and the stored index 7 lie outside the repaired list of one level, so
    // the index has to end at 0.
    PlayerPrefs::SetInt(kGraphicsQualityPreference, 4);
    Load(7, {});
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 1u);
    ExpectLevel(m_Settings->m_QualitySettings[0], kBuiltinLevels[3]);
    EXPECT_EQ(m_Settings->m_CurrentQuality, 0);
    // The repaired level was applied.
    EXPECT_EQ(Texture::GetAnisoLimit(), 1);
}

TEST_F(QualitySettingsTest, WakingAppliesTheTextureAndLODSettingsOfTheCurrentLevel)
{
    std::vector<LevelValues> levels = BuiltinLevels();
    // "Beautiful" has 0 for both values in the table. Other numbers are put in, so that a setter
    // that was never called cannot pass by chance.
    levels[4].textureQuality = 3;
    levels[4].maximumLODLevel = 1;

    // Without a LOD group manager only the textures hear of it.
    PlayerPrefs::SetInt(kGraphicsQualityPreference, 4);
    // The stored index is 0, but the preference 4 selects the changed level.
    Load(0, levels);
    EXPECT_EQ(Texture::GetAnisoLimit(), 2);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
    EXPECT_EQ(GetLODGroupManagerPtr(), nullptr);

    // The manager is created after the load, so it has not heard of the level yet; the next call
    // hands it over.
    InitializeLODGroupManager();
    // Applies the current level again. The first argument is the previous level, with -1 for none,
    // and false leaves out the anti-aliasing and vertical sync work.
    m_Settings->ApplySettings(-1, false);
    EXPECT_EQ(GetLODGroupManager().GetLODBias(), 1.5f);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 1);
    EXPECT_EQ(Texture::GetAnisoLimit(), 2);
}

// The stripped maximum LOD level raises the level's maximum only while the world plays.
TEST_F(QualitySettingsTest, StrippedMaximumLODLevelWhileTheWorldPlays)
{
    InitializeLODGroupManager();
    struct Case
    {
        bool playing;
        int stripped, levelMaximum, expected;
    };
    // While the world plays, the larger of the two maxima counts: 2 and 0 give 2, 1 and 3 give 3.
    // While it does not, the level's own value is used, so 2 and 0 give 0.
    const Case cases[] = {{true, 2, 0, 2}, {false, 2, 0, 0}, {true, 1, 3, 3}, {false, 0, 3, 3}};
    for (const Case& c : cases)
    {
        SetIsWorldPlaying(c.playing);
        m_Settings->m_StrippedMaximumLODLevel = c.stripped;
        // Index 3 is the current level here, as the object is fresh from its reset and nothing has
        // been loaded.
        m_Settings->m_QualitySettings[3].maximumLODLevel = c.levelMaximum;
        m_Settings->ApplySettings(-1, false);
        EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), c.expected) << c.playing << " " << c.stripped << " " << c.levelMaximum;
    }
}

// Expensive settings: the resolution is requested again once when anti-aliasing or vertical sync
// differ from the previous level's.
TEST_F(QualitySettingsTest, ExpensiveSettingsRequestTheResolutionOnlyOnAChange)
{
    InitScreenManager();
    RecordingScreenManager& screen = *GetRecordingScreenManager();
    screen.SetScreen(640, 1136, true);
    typedef RecordingScreenManager::Call Call;
    // Four equal levels, so that the changes below are the only differences from level 0, which
    // stays current during the cases.
    std::vector<LevelValues> levels = {kBuiltinLevels[3], kBuiltinLevels[3], kBuiltinLevels[3], kBuiltinLevels[3]};
    levels[1].antiAliasing = 2;
    levels[2].vSyncCount = 2;
    levels[3].shadows = 0; // differs in nothing expensive
    Load(0, levels);
    ASSERT_EQ(m_Settings->m_CurrentQuality, 0);

    struct Case
    {
        const char* what;
        int previous;
        bool expensive;
        bool requests;
    };
    // The previous index is compared with the current level 0. An index outside the list, -1 or 4,
    // has no level to compare with and counts as a change.
    const Case cases[] = {
        {"same level", 0, true, false},
        {"other values only", 3, true, false},
        {"anti-aliasing differs", 1, true, true},
        {"vertical sync differs", 2, true, true},
        {"not expensive", 1, false, false},
        {"previous below the list", -1, true, true},
        {"previous past the list", 4, true, true},
    };
    for (const Case& c : cases)
    {
        screen.requests.clear();
        // A value of -1 means that nothing is pending. The fields are cleared for each case
        // because a request leaves its values there, and the next case would then pick those up
        // instead of the screen's size.
        screen.m_RequestedWidth = screen.m_RequestedHeight = screen.m_RequestedFullscreen = screen.m_RequestedRefreshRate = -1;
        m_Settings->ApplySettings(c.previous, c.expensive);
        if (c.requests)
            EXPECT_THAT(screen.requests, ::testing::ElementsAre(Call{640, 1136, true, 0})) << c.what;
        else
            EXPECT_TRUE(screen.requests.empty()) << c.what;
    }

    // A pending request's values are requested again.
    screen.requests.clear();
    screen.RequestResolution(800, 600, false, 30);
    m_Settings->ApplySettings(1, true);
    // The first entry is the test's own request and the second comes from ApplySettings, so a
    // pending resolution is not replaced by the present 640 by 1136.
    EXPECT_THAT(screen.requests, ::testing::ElementsAre(Call{800, 600, false, 30}, Call{800, 600, false, 30}));

    // A pending full-screen value alone mixes with the present size.
    screen.requests.clear();
    screen.m_RequestedWidth = screen.m_RequestedHeight = screen.m_RequestedRefreshRate = -1;
    // The full-screen value has three states: -1 for nothing pending, 0 for a window and otherwise
    // full screen. The 0 therefore overrides the present true, while the width and height come
    // from the screen.
    screen.m_RequestedFullscreen = 0;
    m_Settings->ApplySettings(2, true);
    EXPECT_THAT(screen.requests, ::testing::ElementsAre(Call{640, 1136, false, 0}));
}

TEST_F(QualitySettingsTest, CheckConsistencyAppliesTheRangeRules)
{
    struct Case
    {
        const char* field;
        void (*set)(Level&, float);
        float (*get)(const Level&);
        float in, out;
    };
// Gives the first three members of a Case: the field's name, a setter and a getter. The lambdas
// capture nothing, so they convert to plain function pointers. Values travel as float, and the
// setter casts back to the field's own type.
#define QUARN_FIELD(F) #F, [](Level& l, float v) { l.F = decltype(l.F)(v); }, [](const Level& l) { return float(l.F); }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Anti-aliasing goes down to the nearest of 0, 2, 4 and 8, so 7 gives 4 and 1 gives 0.
    // Cascades and blend weights use 1, 2 and 4, so 3 gives 2 and 0 gives 1. Others are held to a
    // range, such as texture quality, where 12 gives 10. The light count has a lower limit of 0
    // but keeps 9, and the raycast budget keeps even -7.
    const Case cases[] = {
        {QUARN_FIELD(antiAliasing), 1, 0},      {QUARN_FIELD(antiAliasing), 3, 2},
        {QUARN_FIELD(antiAliasing), 6, 4},      {QUARN_FIELD(antiAliasing), 9, 8},
        {QUARN_FIELD(antiAliasing), -5, 0},     {QUARN_FIELD(antiAliasing), 2, 2},
        {QUARN_FIELD(antiAliasing), 4, 4},      {QUARN_FIELD(antiAliasing), 7, 4},
        {QUARN_FIELD(antiAliasing), 8, 8},      {QUARN_FIELD(shadowCascades), 0, 1},
        {QUARN_FIELD(shadowCascades), 3, 2},    {QUARN_FIELD(shadowCascades), 7, 4},
        {QUARN_FIELD(blendWeights), 3, 2},      {QUARN_FIELD(blendWeights), 0, 1},
        {QUARN_FIELD(lodBias), -1, 0},          {QUARN_FIELD(lodBias), nan, 0},
        {QUARN_FIELD(lodBias), 0.5f, 0.5f},     {QUARN_FIELD(shadowDistance), -5, 0},
        {QUARN_FIELD(textureQuality), 12, 10},  {QUARN_FIELD(maximumLODLevel), 9, 7},
        {QUARN_FIELD(pixelLightCount), -1, 0},  {QUARN_FIELD(pixelLightCount), 9, 9},
        {QUARN_FIELD(shadows), 3, 2},           {QUARN_FIELD(shadowResolution), 4, 3},
        {QUARN_FIELD(shadowProjection), -1, 0}, {QUARN_FIELD(anisotropicTextures), 4, 3},
        {QUARN_FIELD(vSyncCount), 3, 2},        {QUARN_FIELD(particleRaycastBudget), -7, -7},
        // The infinities: below 0 is 0; above, nothing caps.
        {QUARN_FIELD(lodBias), -inf, 0},        {QUARN_FIELD(lodBias), inf, inf},
        {QUARN_FIELD(shadowDistance), -inf, 0}, {QUARN_FIELD(shadowDistance), inf, inf},
    };
#undef QUARN_FIELD
    for (const Case& c : cases)
    {
        // Starts from the built-in levels again, so a value changed by one case cannot affect the
        // next.
        m_Settings->Reset();
        c.set(m_Settings->m_QualitySettings[2], c.in);
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.get(m_Settings->m_QualitySettings[2]), c.out) << c.field << " " << c.in;
        // The level after the changed one must come through untouched, as its values already
        // satisfy the rules.
        ExpectLevel(m_Settings->m_QualitySettings[3], kBuiltinLevels[3]);
    }

    // A NaN distance is not below 0: it stays as stored.
    m_Settings->Reset();
    // This differs from lodBias, where NaN becomes 0. The case stands outside the table because
    // NaN is not equal to itself, and EXPECT_EQ would fail even when the value is kept.
    m_Settings->m_QualitySettings[2].shadowDistance = nan;
    m_Settings->CheckConsistency();
    EXPECT_TRUE(std::isnan(m_Settings->m_QualitySettings[2].shadowDistance));

    // The index is held to 0 to 5 for the six levels left by the last reset.
    const std::pair<int, int> currents[] = {{-1, 0}, {6, 5}, {4, 4}};
    for (const auto& c : currents)
    {
        m_Settings->m_CurrentQuality = c.first;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_CurrentQuality, c.second) << c.first;
    }

    m_Settings->m_QualitySettings.clear();
    // Index 3 was valid for the old list but not for the single level put in by the repair, so it
    // must drop to 0.
    m_Settings->m_CurrentQuality = 3;
    m_Settings->CheckConsistency();
    ASSERT_EQ(m_Settings->m_QualitySettings.size(), 1u);
    ExpectLevel(m_Settings->m_QualitySettings[0], kBuiltinLevels[3]);
    EXPECT_EQ(m_Settings->m_CurrentQuality, 0);
}

TEST_F(QualitySettingsTest, TypeTree)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, &tree);
    EXPECT_EQ(tree.m_Type, "QualitySettings");
    EXPECT_EQ(tree.m_Version, 5);
    const std::vector<FieldRow> fields = {
        {"m_CurrentQuality", "int", false}, {"m_QualitySettings", "vector", false}, {"m_StrippedMaximumLODLevel", "int", false}};
    EXPECT_EQ(FieldRows(tree), fields);
    // Removes the alignment flags, which FieldRows already reports in its third value, and leaves
    // the remaining bits to compare.
    const int kFlagMask = ~int(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag);
    EXPECT_EQ(Child(tree, "m_CurrentQuality").m_MetaFlag & kFlagMask, 0x800);
    EXPECT_EQ(Child(tree, "m_QualitySettings").m_MetaFlag & kFlagMask, 0x800);
    EXPECT_EQ(Child(tree, "m_StrippedMaximumLODLevel").m_MetaFlag & kFlagMask, 0);

    const TypeTree& level = Child(Child(Child(tree, "m_QualitySettings"), "Array"), "data");
    EXPECT_EQ(level.m_Type, "QualitySetting");
    EXPECT_EQ(level.m_Version, 2);
    // The list follows the stored order, with vSyncCount after the flags. particleRaycastBudget is
    // marked as aligned, but four-byte values end on a boundary anyway, so StoredQualitySettings
    // needs no Align for it.
    const std::vector<FieldRow> levelFields = {
        {"name", "string", false},
        {"pixelLightCount", "int", false},
        {"shadows", "int", false},
        {"shadowResolution", "int", false},
        {"shadowProjection", "int", false},
        {"shadowCascades", "int", false},
        {"shadowDistance", "float", false},
        {"blendWeights", "int", false},
        {"textureQuality", "int", false},
        {"anisotropicTextures", "int", false},
        {"antiAliasing", "int", false},
        {"softParticles", "bool", false},
        {"softVegetation", "bool", true},
        {"vSyncCount", "int", false},
        {"lodBias", "float", false},
        {"maximumLODLevel", "int", false},
        {"particleRaycastBudget", "int", true},
    };
    EXPECT_EQ(FieldRows(level), levelFields);
    // softVegetation is the one field whose remaining flags differ from those of its neighbours,
    // so the expected value is chosen by name.
    for (const TypeTree& field : level.m_Children)
        EXPECT_EQ(field.m_MetaFlag & kFlagMask, field.m_Name == "softVegetation" ? 0x801 : 0x800) << field.m_Name;
    EXPECT_EQ(Child(level, "softParticles").m_ByteSize, 1);
}
