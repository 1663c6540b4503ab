/*
 * Supplies the built-in level table, the range rules for stored levels, and the code that hands
 * the current level to textures, LOD groups and the screen. Level data arrives through Reset or
 * Transfer; CheckConsistency brings fields and index into range, while AwakeFromLoad picks the
 * index from the saved preference and applies the cheap settings. The list and the index belong
 * together: GetCurrent indexes without a check, so a level must exist and the index must lie
 * inside the list before a level is read.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"

IMPLEMENT_CLASS(QualitySettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(QualitySettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(QualitySettings)

namespace
{
typedef QualitySettings::QualitySetting QualitySetting;

// Tests low first, so callers must keep low no greater than high: with bounds 0 and -1, the value
// 3 would give -1.
int ClampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// 1, 2 or 4: clamped to 1 .. 4, then 3 becomes 2.
int ClampOneTwoFour(int value)
{
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}

// 0, 2, 4 or 8 samples.
int ClampAntiAliasing(int value)
{
    // Rounds down to the nearest allowed count: 1 and negatives give 0, 3 gives 2, 6 gives 4, 16
    // gives 8.
    if (value <= 1)
        return 0;
    if (value < 4)
        return 2;
    if (value < 8)
        return 4;
    return 8;
}

// Changes the record in place; a second pass changes nothing, and the built-in rows already
// satisfy these rules.
void ApplyRangeRules(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = ClampInt(level.shadows, 0, 2);
    level.shadowResolution = ClampInt(level.shadowResolution, 0, 3);
    level.shadowProjection = ClampInt(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.blendWeights = ClampOneTwoFour(level.blendWeights);
    level.textureQuality = ClampInt(level.textureQuality, 0, 10);
    level.anisotropicTextures = ClampInt(level.anisotropicTextures, 0, 3);
    level.vSyncCount = ClampInt(level.vSyncCount, 0, 2);
    // Not greater than 0, NaN included.
    if (!(level.lodBias > 0.0f))
        level.lodBias = 0.0f;
    level.maximumLODLevel = ClampInt(level.maximumLODLevel, 0, 7);
}

// Builds all six levels to copy one out, which keeps the table the only source of these values.
QualitySetting BuiltinGoodLevel()
{
    QualitySetting levels[QualitySettings::kBuiltinLevelCount];
    InitializeDefaultQualitySettings(levels);
    return levels[QualitySettings::kDefaultCurrentQuality];
}

// Every stored level list must have one level at least: an empty one gets the built-in "Good".
void RepairEmptyLevelList(QualitySettings& settings)
{
    if (!settings.m_QualitySettings.empty())
        return;
    settings.m_QualitySettings.push_back(BuiltinGoodLevel());
    // The list now has exactly one entry, so a leftover index such as 3 would point past its end.
    settings.m_CurrentQuality = 0;
}
}

void InitializeDefaultQualitySettings(QualitySetting* levels)
{
    // The built-in levels: name, pixel lights, shadows, shadow resolution, projection, cascades,
    // distance, blend weights, texture quality, anisotropy, anti-aliasing, vertical sync, soft
    // particles, soft vegetation, LOD bias, maximum LOD level, particle raycast budget.
    struct Row
    {
        const char* name;
        int pixelLights, shadows, shadowResolution, shadowProjection, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, softVegetation;
        float lodBias;
        int maximumLODLevel, particleRaycastBudget;
    };
    // Values are matched to Row by position, so two swapped ints would still compile. A row's
    // place is also its level index: kDefaultCurrentQuality, 3, selects "Good", and moving rows
    // changes what it selects.
    static const Row kRows[QualitySettings::kBuiltinLevelCount] = {
        {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4},
        {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16},
        {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64},
        {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256},
        {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024},
        {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096},
    };
    for (int i = 0; i < QualitySettings::kBuiltinLevelCount; ++i)
    {
        const Row& row = kRows[i];
        QualitySetting& level = levels[i];
        // Clears whatever the caller's record held, so a field without a column in Row gets its
        // default and not stale data.
        level = QualitySetting();
        level.name = row.name;
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowProjection = row.shadowProjection;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropicTextures;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSyncCount;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.lodBias = row.lodBias;
        level.maximumLODLevel = row.maximumLODLevel;
        level.particleRaycastBudget = row.particleRaycastBudget;
    }
}

// The level list starts empty, so index 0 is not usable until Reset, a transfer or the repair has
// added a level.
QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() {}

void QualitySettings::Reset()
{
    Super::Reset();
    QualitySetting levels[kBuiltinLevelCount];
    InitializeDefaultQualitySettings(levels);
    m_QualitySettings.assign(levels, levels + kBuiltinLevelCount);
    m_CurrentQuality = kDefaultCurrentQuality;
}

void QualitySettings::CheckConsistency()
{
    // Must come before the index clamp: an empty list would make the upper bound -1 and could
    // leave the index at -1.
    RepairEmptyLevelList(*this);
    for (QualitySetting& level : m_QualitySettings)
        ApplyRangeRules(level);
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored data without levels would leave nothing to index.
    RepairEmptyLevelList(*this);
    const int preferred = PlayerPrefs::GetInt(kGraphicsQualityPreference, m_CurrentQuality);
    // The preference may come from a longer level list, so both ends are limited: with six levels,
    // 9 gives 5 and -2 gives 0.
    m_CurrentQuality = preferred < 0 ? 0 : std::min(preferred, int(m_QualitySettings.size()) - 1);
    // With expensive false the previous index is never looked at, so -1 only fills the argument
    // and no resolution is requested.
    ApplySettings(-1, false);
}

void QualitySettings::ApplySettings(int previous, bool expensive)
{
    AssertMsg(m_CurrentQuality >= 0 && m_CurrentQuality < int(m_QualitySettings.size()),
              "Current quality level %d outside the %d levels", m_CurrentQuality, int(m_QualitySettings.size()));
    // Keeps a bad index away from GetCurrent even when execution continues past the assertion.
    if (m_CurrentQuality < 0 || m_CurrentQuality >= int(m_QualitySettings.size()))
        return;
    const QualitySetting& level = GetCurrent();

    Texture::SetAnisoLimit(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);

    LODGroupManager* lodGroups = GetLODGroupManagerPtr();
    if (lodGroups != nullptr)
        lodGroups->SetLODBias(level.lodBias);
    int maximumLOD = level.maximumLODLevel;
    // The higher value wins while the world plays: level 0 with a stripped value of 2 gives 2,
    // level 3 stays 3. Otherwise the level's own value is used.
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, int(m_StrippedMaximumLODLevel));
    if (lodGroups != nullptr)
        lodGroups->SetMaximumLODLevel(maximumLOD);

    if (!expensive)
        return;
    // A previous level that is not in the list counts as different.
    const bool previousExists = previous >= 0 && previous < int(m_QualitySettings.size());
    // The existence test comes first, so the short circuit keeps a bad index from reaching the
    // list. Going from "Simple" to "Good" changes vertical sync from 0 to 1 and makes a request;
    // "Fastest" to "Fast" changes neither value and makes none.
    if (!previousExists || m_QualitySettings[size_t(previous)].antiAliasing != level.antiAliasing ||
        m_QualitySettings[size_t(previous)].vSyncCount != level.vSyncCount)
        ApplyExpensiveSettings();
}

void QualitySettings::ApplyExpensiveSettings()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // A requested value of -1 means nothing is pending. Each value falls back separately: a
    // pending width of 1280 with height -1 keeps 1280 and takes the present height. Using present
    // values alone would discard a pending change.
    const int width = screen->m_RequestedWidth != -1 ? screen->m_RequestedWidth : screen->GetWidth();
    const int height = screen->m_RequestedHeight != -1 ? screen->m_RequestedHeight : screen->GetHeight();
    // Three states: -1 is no request, 1 is full screen, and other values mean windowed.
    const bool fullScreen = screen->m_RequestedFullscreen != -1 ? screen->m_RequestedFullscreen == 1 : screen->IsFullScreen();
    const int refreshRate = screen->m_RequestedRefreshRate != -1 ? screen->m_RequestedRefreshRate
                                                                 : screen->GetCurrentResolution().refreshRate;
    screen->RequestResolution(width, height, fullScreen, refreshRate);
}

// The order of the calls differs from the struct's: vSyncCount follows the two bools and their
// alignment. Reordering them would change the layout for data read by position.
template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Align();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // The index passes before the list, so it cannot be checked against the list's size here;
    // CheckConsistency and AwakeFromLoad do that.
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kSettingsFieldMask);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kSettingsFieldMask);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

QualitySettings& GetQualitySettings()
{
    // Dereferences without a test, so this form is only for callers that know the manager exists.
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettings));
}
