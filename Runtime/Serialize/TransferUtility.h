// Services on whole objects built on the transfer functions: an object's serialized bytes
// into a byte array and back, a serialized copy between two objects of one class, the objects an
// object strongly references, and the object's type tree.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class TypeTree;

// Writes the object with StreamedBinaryWrite (target platform -2); the array ends up holding
// exactly the bytes written.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int instructionFlags = 0);
// Reads the object back from [0, size) of the array. Reading fewer bytes is not an error.
void ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, int instructionFlags = 0);
// Copies the serialized state of one object into another of the same class (cloning flags),
// then awakens the destination as created by code.
void CopySerialized(Object& source, Object& destination);
// Adds the object's id and, transitively, the ids of every object reachable through references
// marked kStrongPPtrMask.
void CollectPPtrs(Object& object, std::set<int>* collected);
// Resets the tree and describes the object into it.
void GenerateTypeTree(Object& object, TypeTree* tree, int instructionFlags = 0);

// The dependency collector: follows only strong references, collecting each object once.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>* collected) : m_Collected(collected) {}
    // Answers the id unchanged.
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override;
    ~IDCollectorFunctor() override = default;

private:
    std::set<int>* m_Collected;
    // The ids still to follow, the next on top, and those the current object's pass found: the
    // walk keeps its stack here rather than on the call stack, so that long chains of references
    // cannot exhaust it.
    std::vector<int, stl_allocator<int, kMemTempAllocId> > m_Pending;
    std::vector<int, stl_allocator<int, kMemTempAllocId> > m_Found;
    bool m_Visiting = false;
};
