#pragma once

// Which engine component classes require or exclude others on one game object, and which may
// appear more than once. Requirements and conflicts are inherited by derived classes; the
// multiple-inclusion set holds exact class ids. Main thread only.

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

// Ascending class ids without duplicates.
typedef std::vector<int, stl_allocator<int, kMemResourceId> > ComponentClassIDSet;

// The stored set for the class (created empty, and kept, when the class has no row).
const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID);
const ComponentClassIDSet& FindConflictingComponents(int classID);
bool DoesComponentAllowMultipleInclusion(int classID);

// Fills the tables from the class registry, once; every query calls it first.
void InitComponentRequirements();

namespace ComponentRequirements
{
void StaticInitialize();
void StaticDestroy();
}
