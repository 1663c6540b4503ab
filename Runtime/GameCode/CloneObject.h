#pragma once

// Run-time copies of engine objects. Cloning a game object, or a component of one, copies the game
// object with all its components and all its descendants (its island); any other object is copied
// alone. The copy goes through the serialization machinery: each source object is written into
// memory blocks and read back into a fresh object of its class, then every reference that points
// into the island is redirected to the corresponding copy. References to objects outside the island
// are kept, so copies share assets with their sources. The copies are finally awakened as if just
// created. Main thread only.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Transform;
namespace Quarn
{
class GameObject;
}

// (source instance id, clone instance id), sorted by source id once collection is done.
struct TempRemapPair
{
    int first;
    int second;
};
typedef dynamic_array<TempRemapPair> TempRemapTable;

// The single-argument Instantiate: the copy, named with "(Clone)" appended, or null.
Object* CloneObject(Object& source);
// Instantiate with a position and a rotation: also places the copied hierarchy's root there.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The same without the awakening, which is left to the caller (AwakeAndActivateClonedObjects).
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table);

// The inner steps.
Object* CloneObjectImpl(Object* source, TempRemapTable& table);
void CollectAndProduceClonedIsland(Object& source, TempRemapTable* table);
// Produces the game object's copy with copies of its components and, recursively, of its children;
// returns the copy's Transform (null when `transform` is null).
Transform* CollectAndProduceGameObjectHierarchy(Quarn::GameObject& gameObject, Transform* transform, TempRemapTable* table);
Object* ProduceClone(Object& source);
void AwakeAndActivateClonedObjects(const TempRemapTable& table);

// A block sink in memory: equal 256-byte blocks, allocated as the writer reaches them.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256 };

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // Records the size and keeps exactly size / 256 + 1 blocks.
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_DataLength; }

    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    size_t m_DataLength;
    int m_LockCount;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
