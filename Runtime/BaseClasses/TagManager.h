#pragma once

// Tags, layers and sorting layers. Game objects store a tag number and a layer index; the names live
// in process-wide tables: the built-in tags and layers registered from code, and the user tags and
// layer names that come with the tag manager (the global manager of context slot 2) from the main
// data file. The tag manager also holds the ordered list of sorting layers used to order 2D drawing.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"

enum
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum
{
    kDefaultLayer = 0,
    kIgnoreRaycastLayer = 2,
    kNumberOfLayers = 32,
    // Layers below this index are built in; their stored names are ignored.
    kFirstUserLayer = 8,
};

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;

    SortingLayerEntry() = default;
    SortingLayerEntry(const std::string& n, uint32_t user, uint32_t unique) : name(n), userID(user), uniqueID(unique) {}

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TagManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)

    TagManager(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    virtual void Update() {}

    // Reading replaces the name tables (built-in names, then the stored user names); writing stores
    // the user tags and all 32 layer names from the tables.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Inserts "Default" (user id 0, unique id 0) at the front when no entry has user id 0.
    void AddDefaultLayerIfNeeded();

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingLayer() const { return m_DefaultSortingLayer; }
    // Replaces the list by the single "Default" layer.
    void ResetSortingLayers();

protected:
    ~TagManager() override;

private:
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayer;
};

void RegisterClass_TagManager();

TagManager& GetTagManager();
TagManager* GetTagManagerPtr();

// ---- Name tables -----------------------------------------------------------------------------------

namespace LayerTagManager
{
void StaticInitialize();
void StaticDestroy();
}

// -1 when the name is not registered (names are case-sensitive).
int StringToTag(const std::string& name);
int StringToLayer(const std::string& name);
// The layer's name (empty when unnamed); an index of 32 or more is reported and gives the empty name.
const std::string& LayerToString(unsigned index);
// The tag's name, empty when the number has none.
const std::string& TagToString(unsigned tag);

// A name or number registered before keeps its first registration (duplicates are logged).
void RegisterTag(unsigned tag, const std::string& name);
void RegisterLayer(unsigned index, const std::string& name);
// Empties the tables and registers the built-in tags and layers.
void RegisterDefaultTagsAndLayerMasks();

// Sorting layers. A layer's value is its index in the list minus the index of the default layer;
// lookups that find nothing answer 0, the default layer's value.
int GetSortingLayerUserIDFromValue(int value);
int GetSortingLayerValueFromUniqueID(int uniqueID);
int GetSortingLayerUniqueIDFromUserID(int userID);
int GetSortingLayerValueFromName(const QuarnStr& name);
