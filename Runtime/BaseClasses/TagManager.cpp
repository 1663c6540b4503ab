/*
 * Maps tag names to numbers and layer names to indices, in both directions, and keeps the ordered
 * list of sorting layers. The tag and layer names live in one global set of tables that exists
 * between StaticInitialize and StaticDestroy, while the sorting layers belong to the manager
 * object, so the free functions for sorting layers need a manager and those for names do not.
 * Loading the manager resets the tables to the built-in names and then adds the stored user names;
 * saving reads the same tables back out. Registration never overwrites, so that order decides
 * which name wins.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <map>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(TagManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TagManager)

namespace
{
typedef std::basic_string<char> String;
typedef std::map<String, unsigned, std::less<String>, stl_allocator<std::pair<const String, unsigned>, kMemResourceId> > NameToNumber;
typedef std::map<unsigned, String, std::less<unsigned>, stl_allocator<std::pair<const unsigned, String>, kMemResourceId> > NumberToName;

// The maps keep the first entry inserted under a key. The two tag directions are filled
// independently, so they need not mirror each other when a name or a number is registered twice.
struct NameTables
{
    NameToNumber tagNames;
    NumberToName tagNumbers;
    NameToNumber layerNames;
    String layerStrings[kNumberOfLayers];
};

NameTables* gTables = nullptr;

RegisterRuntimeInitializeAndCleanup gTagTablesInitialize(LayerTagManager::StaticInitialize, LayerTagManager::StaticDestroy, 0);

// Lookups return names by reference, so a failed one needs a string that outlives the call.
const String& EmptyName()
{
    static const String empty;
    return empty;
}

int TagManagerInstanceID()
{
    TagManager* manager = GetTagManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

// Names can be registered before a manager exists; the message then carries instance id 0.
void LogAlreadyRegistered(const char* prefix, const String& name)
{
    DebugStringToFile((prefix + name + " already registered").c_str(), 0, "", __LINE__, kLog, TagManagerInstanceID());
}

struct BuiltinName
{
    unsigned number;
    const char* name;
};

// Registration order matters: a name keeps the first number registered for it.
const BuiltinName kBuiltinTags[] = {
    {kUntagged, "Untagged"}, {kRespawnTag, "Respawn"}, {kFinishTag, "Finish"}, {kEditorOnlyTag, "EditorOnly"},
    {kMainCameraTag, "MainCamera"}, {kGameControllerTag, "GameController"}, {kPlayerTag, "Player"},
};

// Index 3 gets no name here, so its string stays empty after a reset.
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};

// The index of the list entry that holds a value, or -1 outside the list.
int SortingLayerIndexFromValue(const TagManager& manager, int value)
{
    // A sorting value is a list position counted from the default layer, so it can be negative.
    // With the default at index 1 of three entries, values -1, 0 and 1 give indices 0, 1 and 2,
    // and value 2 gives index 3, which is outside the list and returns -1.
    const int index = value + manager.GetDefaultSortingLayer();
    return index >= 0 && index < int(manager.GetSortingLayers().size()) ? index : -1;
}
}

// ---- Name tables -------------------------------------------------------------------------------------

void LayerTagManager::StaticInitialize()
{
    gTables = QUARN_NEW(NameTables, kMemResource);
}

void LayerTagManager::StaticDestroy()
{
    QUARN_DELETE(gTables, kMemResource);
    gTables = nullptr;
}

int StringToTag(const std::string& name)
{
    NameToNumber::const_iterator i = gTables->tagNames.find(name);
    return i != gTables->tagNames.end() ? int(i->second) : -1;
}

int StringToLayer(const std::string& name)
{
    NameToNumber::const_iterator i = gTables->layerNames.find(name);
    return i != gTables->layerNames.end() ? int(i->second) : -1;
}

const std::string& LayerToString(unsigned index)
{
    if (index >= kNumberOfLayers)
    {
        ErrorString("Layer index out of bounds");
        return EmptyName();
    }
    return gTables->layerStrings[index];
}

// An unknown tag gives an empty name without logging, whereas an out-of-range index in
// LayerToString also logs an error.
const std::string& TagToString(unsigned tag)
{
    NumberToName::const_iterator i = gTables->tagNumbers.find(tag);
    return i != gTables->tagNumbers.end() ? i->second : EmptyName();
}

void RegisterTag(unsigned tag, const std::string& name)
{
    // A repeated name keeps its first number, but the new number is still entered below. If the
    // first user tag is stored as "Player", StringToTag("Player") still gives kPlayerTag, while
    // TagToString(kFirstUserTag) gives "Player". Empty names repeat without a message, since
    // unused slots share them.
    if (!gTables->tagNames.insert(std::make_pair(name, tag)).second && !name.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", name);
    if (!gTables->tagNumbers.insert(std::make_pair(tag, name)).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", name);
}

void RegisterLayer(unsigned index, const std::string& name)
{
    AssertMsg(index < kNumberOfLayers, "Layer index %u out of range", index);
    // The check stands apart from the assertion because the index goes straight into a fixed array
    // below.
    if (index >= kNumberOfLayers)
        return;
    if (!gTables->layerNames.insert(std::make_pair(name, index)).second && !name.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", name);
    // An empty string marks a free slot, so a layer registered with an empty name can still be
    // named later. A taken slot keeps its name.
    if (!gTables->layerStrings[index].empty())
        LogAlreadyRegistered("Default GameObject BitMask for name: ", name);
    else
        gTables->layerStrings[index] = name;
}

void RegisterDefaultTagsAndLayerMasks()
{
    gTables->tagNames.clear();
    gTables->tagNumbers.clear();
    gTables->layerNames.clear();
    for (String& layer : gTables->layerStrings)
        layer.clear();

    // The tables can be reset while no manager exists; there is no sorting layer list to reset
    // then.
    if (TagManager* manager = GetTagManagerPtr())
        manager->ResetSortingLayers();

    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.number, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.number, layer.name);
}

// ---- Tag manager -----------------------------------------------------------------------------------

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_DefaultSortingLayer(0) {}

TagManager::~TagManager() {}

TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}

// Returns null while the context holds no tag manager. GetTagManager dereferences this result
// unchecked, so its callers must know that the manager exists.
TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerFromContext(kTagManager));
}

void TagManager::ResetSortingLayers()
{
    m_SortingLayers.assign(1, SortingLayerEntry("Default", 0, 0));
    m_DefaultSortingLayer = 0;
}

// User id 0 identifies the default layer. If an entry has it, the list and the default index stay
// as they are, and the caller must find the position itself; otherwise the new entry goes in front
// and shifts the others up by one.
void TagManager::AddDefaultLayerIfNeeded()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry("Default", 0, 0));
    m_DefaultSortingLayer = 0;
}

template<class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(userID, "userID");
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The tag manager refers to no objects.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        std::vector<std::string> tags;
        // The tables must be reset before stored names are registered: inserts never replace, so
        // names from an earlier load would otherwise survive.
        if constexpr (TransferFunction::kIsReading)
            RegisterDefaultTagsAndLayerMasks();
        else
        {
            // The map is ordered by number, so starting at kFirstUserTag skips the lower-numbered
            // tags. User tags "A" and "B" are written as "A", "B" and an empty name. Reading
            // registers that empty name under the third number, so the next save finds it last and
            // adds no other.
            for (NumberToName::const_iterator i = gTables->tagNumbers.lower_bound(kFirstUserTag);
                 i != gTables->tagNumbers.end() && i->first <= kLastUserTag; ++i)
                tags.push_back(i->second);
            // The stored list always ends with one empty name.
            if (tags.empty() || !tags.back().empty())
                tags.push_back(std::string());
        }
        transfer.Transfer(tags, "tags", kSettingsFieldMask);
        // A tag's number is not stored; its position in the list gives it, counted from
        // kFirstUserTag.
        if constexpr (TransferFunction::kIsReading)
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag(unsigned(kFirstUserTag + i), tags[i]);

        // Each layer is a field of its own. Built-in layers are transferred on reading too, but
        // the value read is dropped.
        for (unsigned layer = 0; layer < kNumberOfLayers; ++layer)
        {
            std::string name;
            if constexpr (!TransferFunction::kIsReading)
                name = gTables->layerStrings[layer];
            const bool builtin = layer < kFirstUserLayer;
            const std::string fieldName = Format(builtin ? "Builtin Layer %d" : "User Layer %d", int(layer));
            transfer.Transfer(name, fieldName.c_str(), builtin ? kNotEditableMask : kNoTransferFlags);
            // The built-in names always win over stored ones.
            if constexpr (TransferFunction::kIsReading)
                if (!builtin)
                    RegisterLayer(layer, name);
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        if constexpr (TransferFunction::kIsReading)
        {
            // The stored list may lack a default layer or hold it at any position. Once one is
            // sure to exist, the search below finds its index, which sorting values are counted
            // from.
            AddDefaultLayerIfNeeded();
            m_DefaultSortingLayer = 0;
            for (size_t i = 0; i < m_SortingLayers.size(); ++i)
                if (m_SortingLayers[i].userID == 0)
                {
                    m_DefaultSortingLayer = int(i);
                    break;
                }
        }
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TagManager)

// ---- Sorting layers --------------------------------------------------------------------------------

int GetSortingLayerUserIDFromValue(int value)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    const int index = SortingLayerIndexFromValue(*manager, value);
    return index >= 0 ? int(manager->GetSortingLayers()[size_t(index)].userID) : 0;
}

int GetSortingLayerValueFromUniqueID(int uniqueID)
{
    TagManager* manager = GetTagManagerPtr();
    // Unique id 0 is what the default entry is created with, and 0 is also the default layer's
    // sorting value, so no search is needed.
    if (uniqueID == 0 || manager == nullptr)
        return 0;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].uniqueID == uint32_t(uniqueID))
            return int(i) - manager->GetDefaultSortingLayer();
    return 0;
}

int GetSortingLayerUniqueIDFromUserID(int userID)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    // The comparison is unsigned, so an id above the int range, passed in as a negative number,
    // still matches its entry.
    for (const SortingLayerEntry& entry : manager->GetSortingLayers())
        if (entry.userID == uint32_t(userID))
            return int(entry.uniqueID);
    return 0;
}

int GetSortingLayerValueFromName(const QuarnStr& name)
{
    TagManager* manager = GetTagManagerPtr();
    if (name.empty() || manager == nullptr)
        return 0;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    // Lengths are compared first and the text by explicit length, so a mere prefix does not match.
    // If two layers share a name, the first in the list wins.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name.size() == name.size() && layers[i].name.compare(0, name.size(), name.data(), name.size()) == 0)
            return int(i) - manager->GetDefaultSortingLayer();
    return 0;
}
