// Script arrays of the mesh tests as plain vectors, for whole-array comparisons.
#pragma once

#include <vector>

#include "Platform/Oxbind/Array.h"

namespace MeshArrays
{
template <typename T>
std::vector<T> Items(Oxbind::Ref<Oxbind::Array<T>> array)
{
    return std::vector<T>(array->begin(), array->end());
}
} // namespace MeshArrays
