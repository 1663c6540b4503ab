#pragma once

// An asset bundle's table of contents: lower-case asset paths to the assets of the bundle, each
// with its slice of the preload table (the objects to load before the asset is handed out), a main
// asset, and the compatibility data the bundle was built with. The bundle's objects load on demand
// through their references.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct AssetBundleScriptInfo
{
    QUARN_DECLARE_SERIALIZE_NO_PPTR(AssetBundleScriptInfo)

    QuarnStr className;
    QuarnStr nameSpace;
    QuarnStr assemblyName;
    uint32_t hash = 0;
};

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)

    struct AssetInfo
    {
        QUARN_DECLARE_SERIALIZE(AssetInfo)

        int32_t preloadIndex = 0;
        int32_t preloadSize = 0;
        PPtr<Object> asset;
    };

    // Equal keys keep file order.
    typedef std::multimap<QuarnStr, AssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> Range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // The unused-asset collection does not follow a bundle's references.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The entries whose key equals the lower-cased path.
    Range GetPathRange(const std::string& path) const;

    uint32_t m_RuntimeCompatibility;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t> > m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object> > m_PreloadTable;
    AssetMap m_Container;

protected:
    ~AssetBundle() override;
};

void RegisterClass_AssetBundle();

// The first asset under the name whose script class is the requested type (or derives from it or
// implements it), or a game object's first component of that type; null when none.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingObject* type);
// Appends the matching objects of the range (see above); firstOnly stops at the first.
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::Range range, ScriptingObject* type,
                               std::vector<Object*>& output, bool firstOnly);
// Loads the asset's slice of the preload table; entries of a damaged slice that lie outside the
// table are skipped.
void ForcePreload(AssetBundle& bundle, const AssetBundle::AssetInfo& info);
