#include "Runtime/Terrain/TerrainData.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainManager.h"

IMPLEMENT_CLASS_HAS_INIT(TerrainData)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TerrainData)

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SplatDatabase(this)
    , m_TreeDatabase(this)
    , m_DetailDatabase(this, &m_TreeDatabase)
    , m_Heightmap(this)
{
}

void TerrainData::InitializeClass()
{
    TerrainManager::InitializeClass();
}

void TerrainData::CleanupClass()
{
    TerrainManager::CleanupClass();
}

TerrainData::~TerrainData()
{
    // The users hear of it while every part is still intact; members then die in reverse order.
    UpdateUsers(WillBeDestroyed);
    m_Users.clear();
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
}

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.GenerateTextureAtlasThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    if ((mode & kDidLoadThreaded) != 0)
    {
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
        m_TreeDatabase.RefreshPrototypes();
        UpdateUsers(FlushEverythingImmediately);
        m_Heightmap.AwakeFromLoad();
        m_SplatDatabase.UploadBasemap();
    }
    else
    {
        m_TreeDatabase.RefreshPrototypes();
        UpdateUsers(FlushEverythingImmediately);
        m_Heightmap.AwakeFromLoad();
        m_SplatDatabase.RecalculateBasemapIfDirty();
    }
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

bool TerrainData::HasUser(Quarn::GameObject* user) const
{
    return m_Users.count(PPtr<Quarn::GameObject>(user)) != 0;
}

void TerrainData::AddUser(Quarn::GameObject* user)
{
    m_Users.insert(PPtr<Quarn::GameObject>(user));
}

void TerrainData::RemoveUser(Quarn::GameObject* user)
{
    m_Users.erase(PPtr<Quarn::GameObject>(user));
}

void TerrainData::UpdateUsers(ChangedFlags flags)
{
    // A receiver may register or unregister while hearing the news: walk a copy.
    const std::vector<PPtr<Quarn::GameObject> > users(m_Users.begin(), m_Users.end());
    for (const PPtr<Quarn::GameObject>& user : users)
    {
        // Only users in memory hear it: one that went is not read back from its file for the news.
        // The destructor runs under the object-creation lock during teardown, and the persistent
        // manager's lock must never be taken under it (the loading thread takes them the other way).
        Quarn::GameObject* gameObject =
            dynamic_pptr_cast<Quarn::GameObject>(Object::IDToPointerThreadSafe(user.GetInstanceID()));
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetInt(int(flags));
        gameObject->SendMessageAny(kTerrainChanged, data);
    }
}
