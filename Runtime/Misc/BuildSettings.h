#pragma once

// The build settings: the scenes of the build in build order (and the data file of each), the
// build switches other modules consult, the release of the engine that made the content and a
// table of class hashes. A global manager (context slot 10), read once from the main data file.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"

// The release an object made without data claims to come from: older than the focus threshold.
inline constexpr const char kBuildSettingsDefaultVersion[] = "0.8.0f1";
// Content built by this release or older gets no focus messages (focus handling compares the
// build settings' numericVersion, signed, against the numeric form of this string).
inline constexpr const char kFocusMessagesThresholdVersion[] = "0.9.0f1";

class BuildSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The data file of a level; "" outside 0 .. count - 1.
    QuarnStr GetLevelPathName(int index) const;
    // The level's file name without folder and extension; "" outside 0 .. count - 1.
    QuarnStr GetLevelName(int index) const;
    // The first level whose name (as GetLevelName) equals name ignoring case; -1 when none does.
    int GetLevelIndex(const QuarnStr& name) const;
    int GetLevelCount() const { return int(levels.size()); }

    std::vector<QuarnStr> levels;
    std::vector<QuarnStr> levelFileNames;
    // Ordered by key; stored, never consulted by the player.
    std::vector<std::pair<int, uint32_t> > runtimeClassHashes;
    bool enableDynamicBatching;
    bool isEmbedded;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasOculusPlugin;
    // Kept only so the stored form stays complete: never consulted, never logged.
    QuarnStr m_AuthToken;
    int32_t numericVersion;
    QuarnStr m_Version;

protected:
    ~BuildSettings() override;
};

void RegisterClass_BuildSettings();

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
