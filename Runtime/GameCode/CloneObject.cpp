/*
 * Clones objects in three phases that must keep their order. CloneObjectImpl first has empty
 * clones produced for the whole island, already linked into a hierarchy, and a table of source and
 * clone ids filled. It then sorts nothing itself but relies on the table arriving sorted, copies
 * the data pair by pair through one reused block writer, and redirects the references read. The
 * entry points rename and, where asked, place the root clone before AwakeAndActivateClonedObjects
 * queues every clone in the table. The table is thus the shared state that ties production,
 * copying, remapping and awakening together.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
// Only a starting capacity; the table still grows when an island holds more objects.
const int kReservedRemapEntries = 64;

// Sort and search must share this order. The clone id takes no part, so a search key can carry 0
// there.
bool LessBySource(const TempRemapPair& lhs, const TempRemapPair& rhs)
{
    return lhs.first < rhs.first;
}

// Answers a clone's id for every reference into the island and keeps every other reference.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    // Keeps a reference, so the table must outlive the functor and stay sorted and unchanged while
    // it is in use.
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}

    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        // With pairs (10, 70) and (12, 71), id 12 gives 71. For id 11 the search stops at the pair
        // of 12, whose source differs, so 11 comes back unchanged as a reference out of the
        // island.
        const TempRemapPair key{instanceID, 0};
        TempRemapTable::const_iterator found = std::lower_bound(m_Table.begin(), m_Table.end(), key, LessBySource);
        return found != m_Table.end() && found->first == instanceID ? found->second : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};

void InsertPair(TempRemapTable* table, const Object& source, const Object& clone)
{
    // Without a table the clones are still produced, but nothing records which source each belongs
    // to.
    if (table != nullptr)
        table->push_back(TempRemapPair{source.GetInstanceID(), clone.GetInstanceID()});
}

void AppendCloneSuffix(Object& clone)
{
    // The new name is complete in its own string before SetName runs, so it does not depend on the
    // storage behind GetName.
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

// The island's root when the source is a game object or a component of one.
GameObject* IslandGameObject(Object& source)
{
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(&source))
        return gameObject;
    // A component without a game object gives null here, and the caller then clones it alone.
    if (Component* component = dynamic_pptr_cast<Component>(&source))
        return component->GetGameObjectPtr();
    return nullptr;
}
}

// ---- Block writer ------------------------------------------------------------------------------------

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_DataLength(0), m_LockCount(0), m_Label(label), m_Blocks(kMemFile)
{
    // Room for 256 block pointers, 64 KB of data, before the pointer array has to grow.
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

// Shrinks or grows from the end, so blocks below count keep their address and contents. Growing
// may move the array of pointers, but not the blocks themselves.
void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        QUARN_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_DataLength = size;
    // The extra block means there is at least one even for size 0: 600 bytes keep 600 / 256 + 1 =
    // 3 blocks, and exactly 512 bytes keep 3 as well. Blocks left over from a larger object
    // written earlier are released here.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos)
{
    // Only grows: locking a lower block again must not drop the later ones.
    if (m_Blocks.size() < size_t(block) + 1)
        ResizeBlocks(size_t(block) + 1);
    *startPos = m_Blocks[size_t(block)];
    *endPos = *startPos + kBlockSize;
    ++m_LockCount;
}

// ---- Collecting and producing the copies -------------------------------------------------------------

Object* ProduceClone(Object& source)
{
    // Null when the class cannot be produced; callers then leave the object out of the table.
    Object* clone = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kObjectCreateLocked);
    // The class id alone does not carry the scripting data, so it is taken from the source before
    // any serialized data is read into the clone. The cast of source holds because both have the
    // same class id.
    if (clone != nullptr && clone->IsDerivedFrom(ClassID_MonoBehaviour))
        static_cast<MonoBehaviour*>(clone)->SetScriptingDataFrom(static_cast<MonoBehaviour&>(source));
    return clone;
}

Transform* CollectAndProduceGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable* table)
{
    GameObject* copy = static_cast<GameObject*>(Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked));
    // Entered before the components and children, but sorting later mixes the order, so nobody may
    // take the first pair for the root.
    InsertPair(table, gameObject, *copy);

    GameObject::Container& entries = copy->GetComponentContainerInternal();
    // An upper bound, since null components and those that cannot be produced are skipped below.
    entries.reserve(size_t(gameObject.GetComponentCount()));
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Component* componentCopy = static_cast<Component*>(ProduceClone(*component));
        if (componentCopy == nullptr)
            continue;
        GameObject::AddComponentInternal(*copy, *componentCopy);
        // Relies on AddComponentInternal having appended its entry at the end; the entry then
        // takes the class id recorded in the source's container.
        entries.back().first = gameObject.GetComponentClassIDAtIndex(i);
        InsertPair(table, *component, *componentCopy);
    }

    // Without a transform there are no children to follow. The game object and its components are
    // already in the table, so they are still copied.
    if (transform == nullptr)
        return nullptr;
    Transform* transformCopy = copy->QueryComponentTransform();
    if (transformCopy == nullptr)
        return nullptr;

    Transform::TransformComList& children = transformCopy->GetChildrenInternal();
    children.reserve(size_t(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform& child = transform->GetChild(i);
        GameObject* childGameObject = child.GetGameObjectPtr();
        if (childGameObject == nullptr)
            continue;
        Transform* childCopy = CollectAndProduceGameObjectHierarchy(*childGameObject, &child, table);
        if (childCopy == nullptr)
            continue;
        // Both directions of the link are set by hand, parent here and child list below, so the
        // hierarchy is whole before any data is copied.
        childCopy->SetParentInternal(transformCopy);
        children.push_back(ImmediatePtr<Transform>(childCopy));
    }
    return transformCopy;
}

void CollectAndProduceClonedIsland(Object& source, TempRemapTable* table)
{
    if (table != nullptr)
        table->reserve(kReservedRemapEntries);
    if (GameObject* gameObject = IslandGameObject(source))
        CollectAndProduceGameObjectHierarchy(*gameObject, gameObject->QueryComponentTransform(), table);
    else if (Object* clone = ProduceClone(source))
        InsertPair(table, source, *clone);
    // Needed before any look-up, because the functor and CloneObjectImpl search by bisection.
    if (table != nullptr)
        std::sort(table->begin(), table->end(), LessBySource);
}

// ---- Copying ---------------------------------------------------------------------------------------

Object* CloneObjectImpl(Object* source, TempRemapTable& table)
{
    if (source == nullptr)
        return nullptr;
    // The table should come in empty: every pair in it is copied below and awakened later, not
    // just those added here.
    CollectAndProduceClonedIsland(*source, &table);

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapPPtrTransfer remap(kIsCloningObject, true);
    remap.SetGenerateIDFunctor(&functor);

    // The clones exist, with their hierarchy links, before any data is read, so references between
    // them come out right whatever the order of the pairs.
    for (const TempRemapPair& pair : table)
    {
        Object* original = PPtr<Object>(pair.first);
        Object* clone = PPtr<Object>(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;

        StreamedBinaryWrite<false> write;
        CachedWriter& writer = write.Init(kIsCloningObject, BuildTargetSelection());
        writer.InitWrite(blocks);
        original->VirtualRedirectTransfer(write);
        // Must come before the reading: it sets the length and the final set of blocks that the
        // reader is given.
        writer.CompleteWriting();

        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kIsCloningObject);
        // The block array is fetched anew for each object, as writing may have moved it. This
        // local hides the parameter source until the end of the loop body.
        MemoryCacherReadBlocks source(blocks.GetCacheBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        reader.InitRead(source, 0, blocks.GetFileLength());
        clone->VirtualRedirectTransfer(read);
        reader.End();

        // Has to follow the read, which fills the clone with the source's references.
        clone->VirtualRedirectTransfer(remap);
    }

    // Looks up the clone of the very object passed in, so cloning a component returns the
    // component's copy and not its game object.
    const TempRemapPair key{source->GetInstanceID(), 0};
    TempRemapTable::const_iterator found = std::lower_bound(table.begin(), table.end(), key, LessBySource);
    if (found == table.end() || found->first != key.first)
        return nullptr;
    return Object::IDToPointerNoThreadCheck(found->second);
}

// ---- Awakening -------------------------------------------------------------------------------------

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // All clones are queued first and awakened in one batch, after the data of each has been
    // copied.
    queue.Reserve(unsigned(table.size()));
    for (const TempRemapPair& pair : table)
    {
        Object* clone = Object::IDToPointerNoThreadCheck(pair.second);
        if (clone == nullptr)
            continue;
        // Clones start without hide flags, whatever the source had.
        clone->SetHideFlags(0);
        queue.Add(*clone, nullptr, false, AwakeFromLoadMode(-1));
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- Entry points ----------------------------------------------------------------------------------

Object* CloneObject(Object& source)
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(&source, table);
    // Renamed before the awakening, so code run by it sees the final name.
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(table);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(&source, table);
    if (clone == nullptr)
        return nullptr;

    Transform* transform = nullptr;
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(clone))
        transform = gameObject->QueryComponentTransform();
    else if (Component* component = dynamic_pptr_cast<Component>(clone))
        transform = component->QueryComponentTransform();

    AppendCloneSuffix(*clone);

    // The copy's root has no parent yet, so these are world values.
    if (transform != nullptr)
    {
        // A RectTransform is awakened once ahead of the queue, before its position is set; the
        // later batch still includes it.
        if (transform->GetClassID() == ClassID_RectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    // Placement happens inside the call below, so the clones are awakened at their final position.
    TempRemapTable table(kMemTempAlloc);
    Object* clone = InstantiateObject(source, position, rotation, table);
    if (clone != nullptr)
        AwakeAndActivateClonedObjects(table);
    return clone;
}
