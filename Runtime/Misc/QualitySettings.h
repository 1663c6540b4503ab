#pragma once

// The quality settings: named levels of rendering settings and the index of the current one. On
// waking the current level comes from the "QuarnGraphicsQuality" preference and its global effects
// (texture anisotropy and limit, LOD bias and maximum level) are applied; everything else is read
// from the current level on demand. A global manager (context slot 11).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"

// The preference that chooses the current level at start-up.
inline constexpr const char kGraphicsQualityPreference[] = "QuarnGraphicsQuality";

class QualitySettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)

    // One level; a default-made record is the built-in "Fastest" level.
    struct QualitySetting
    {
        QuarnStr name;
        int32_t pixelLightCount = 0;
        int32_t shadows = 0;
        int32_t shadowResolution = 0;
        int32_t shadowProjection = 1;
        int32_t shadowCascades = 1;
        float shadowDistance = 15.0f;
        int32_t blendWeights = 1;
        int32_t textureQuality = 1;
        int32_t anisotropicTextures = 0;
        int32_t antiAliasing = 0;
        int32_t vSyncCount = 0;
        bool softParticles = false;
        bool softVegetation = false;
        float lodBias = 0.3f;
        int32_t maximumLODLevel = 0;
        int32_t particleRaycastBudget = 4;

        QualitySetting() : name("Fastest") {}
        static const char* GetTypeString() { return "QualitySetting"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    enum { kBuiltinLevelCount = 6, kDefaultCurrentQuality = 3 };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Applies the current level. With expensive set, a change of anti-aliasing or vertical sync
    // against level previous (any index outside the list counts as a change) requests the
    // resolution again.
    void ApplySettings(int previous, bool expensive);
    // Requests the present, or pending, resolution again from the screen manager.
    static void ApplyExpensiveSettings();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    float GetShadowDistanceForRendering() const { return GetCurrent().shadowDistance; }

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;

protected:
    ~QualitySettings() override;
};

// Fills six consecutive records with the built-in levels "Fastest" to "Fantastic".
void InitializeDefaultQualitySettings(QualitySettings::QualitySetting* levels);

void RegisterClass_QualitySettings();

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
