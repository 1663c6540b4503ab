/*
 * Turns the stored build settings into what the player asks for: the data file and name of each
 * scene and a numeric form of the version. Loading fills levels and m_Version first, then the
 * awake step derives levelFileNames and numericVersion from them, since neither of those is
 * stored. The lookups read the two parallel lists and report a miss as an empty string or -1.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(BuildSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(BuildSettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(BuildSettings)

namespace
{
QuarnStr LevelNameOf(const QuarnStr& path)
{
    const std::string name = DeletePathNameExtension(GetLastPathNameComponent(std::string(path.c_str())));
    return QuarnStr(name.c_str());
}
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , enableDynamicBatching(true)
    , isEmbedded(false)
    , hasShadows(true)
    , hasSoftShadows(true)
    , hasLocalLightShadows(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , hasOculusPlugin(false)
    , numericVersion(0)
    , m_Version(kBuildSettingsDefaultVersion)
{
    // Derived here as well as on awake, so an object that never loads data still has a number
    // matching its default version.
    numericVersion = int32_t(GetNumericVersion(m_Version.c_str()));
}

BuildSettings::~BuildSettings() {}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode)
{
    // Rebuilt from scratch on each awake. Three scenes give "mainData", "level0" and "level1": the
    // numbering trails the scene index by one.
    levelFileNames = levels;
    if (levelFileNames.empty())
    {
        // A build without scenes still has one level: an unnamed one whose data is the main data.
        levelFileNames.push_back("mainData");
        // Keeps both lists the same length, so the level count is 1 and index 0 has a path but an
        // empty name.
        levels.push_back(QuarnStr());
    }
    else
    {
        levelFileNames[0] = "mainData";
        for (size_t i = 1; i < levelFileNames.size(); ++i)
            levelFileNames[i] = Format("level%d", int(i) - 1).c_str();
    }
    numericVersion = int32_t(GetNumericVersion(m_Version.c_str()));
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
}

QuarnStr BuildSettings::GetLevelPathName(int index) const
{
    return index >= 0 && index < int(levelFileNames.size()) ? levelFileNames[size_t(index)] : QuarnStr();
}

QuarnStr BuildSettings::GetLevelName(int index) const
{
    return index >= 0 && index < int(levels.size()) ? LevelNameOf(levels[size_t(index)]) : QuarnStr();
}

int BuildSettings::GetLevelIndex(const QuarnStr& name) const
{
    // Build order decides between equal names: with "a/Menu" and "b/menu", asking for "MENU" gives
    // 0.
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(LevelNameOf(levels[i]).c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

BuildSettings& GetBuildSettings()
{
    // Dereferenced unchecked, so the manager must already exist.
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettings));
}
