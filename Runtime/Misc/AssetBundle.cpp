/*
 * Serializes a bundle's contents table and finds assets in it by path and script type. A lookup
 * lower-cases the name, takes the matching range of the container and tests each entry's object,
 * then the components of a game object. An entry's slice of the preload table is loaded only once
 * the entry has matched, just before the result is added to the output.
 */
#include "Runtime/Misc/AssetBundle.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(AssetBundle)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AssetBundle)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AssetBundle)

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_RuntimeCompatibility(1)
{
    SetHideFlags(kDontSave);
}

AssetBundle::~AssetBundle() {}

template<class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(className, "className");
    transfer.Transfer(nameSpace, "nameSpace");
    transfer.Transfer(assemblyName, "assemblyName");
    transfer.Transfer(hash, "hash");
}

template<class TransferFunction>
void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // When reading, the compatibility number is set to 0 first, so a value the read does not fill
    // in ends as 0 and not as the constructor's 1.
    transfer.SetVersion(3);
    if constexpr (TransferFunction::kIsReading)
        m_RuntimeCompatibility = 0;
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& path) const
{
    // Works on a copy, so the caller's path keeps its case. The container's keys must already be
    // lower case for the search to hit.
    QuarnStr key(path.c_str(), path.size());
    ToLowerInPlace(key.data(), key.size());
    return m_Container.equal_range(key);
}


void ForcePreload(AssetBundle& bundle, const AssetBundle::AssetInfo& info)
{
    // Index and size come from the file: only the part of the slice inside the table is loaded.
    const int64_t tableSize = int64_t(bundle.m_PreloadTable.size());
    // The sum is made in 64 bits so that two large 32-bit values cannot overflow. With a table of
    // 10, index -2 and size 5 load entries 0 to 2; index 8 and size 5 load 8 and 9; a negative
    // size loads nothing.
    const int64_t begin = std::max<int64_t>(info.preloadIndex, 0);
    const int64_t end = std::min<int64_t>(int64_t(info.preloadIndex) + int64_t(info.preloadSize), tableSize);
    for (int64_t i = begin; i < end; ++i)
        static_cast<void>(static_cast<Object*>(bundle.m_PreloadTable[size_t(i)]));
}

void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::Range range, ScriptingObject* type,
                               std::vector<Object*>& output, bool firstOnly)
{
    // A type that resolves to no class matches nothing, and the output stays as it was.
    ScriptingClass* klass = scripting_class_from_systemtypeinstance(type, GetScriptingTypeRegistry());
    if (klass == nullptr)
        return;
    for (AssetBundle::AssetMap::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        // Converting the reference loads the asset if needed; an entry whose object cannot be
        // obtained is skipped.
        Object* object = entry->second.asset;
        if (object == nullptr)
            continue;

        ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        {
            ForcePreload(bundle, entry->second);
            output.push_back(object);
            if (firstOnly)
                return;
        }

        // A game object whose own wrapper did not end the search can still match through a
        // component.
        if (object->IsDerivedFrom(ClassID_GameObject))
        {
            ScriptingObject* component = ScriptingGetComponentOfType(static_cast<Quarn::GameObject&>(*object), klass);
            if (component != nullptr)
            {
                ForcePreload(bundle, entry->second);
                // The component is found as a script wrapper, so its instance id is used to get
                // back to the native object.
                output.push_back(PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(component)));
                if (firstOnly)
                    return;
            }
        }
    }
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingObject* type)
{
    // With firstOnly set the list holds at most one object, the first match in file order.
    std::vector<Object*> found;
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found.front();
}
