// Sets a vector to an exact element count and keeps its capacity equal to that count: a read
// container never carries spare storage. Growth happens in place only when the capacity already is
// the new size; any other growth or shrink moves the elements kept into storage of exactly that size.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

template<class T, class Allocator>
void resize_trimmed(std::vector<T, Allocator>& v, unsigned int newSize)
{
    const size_t size = newSize;
    if (v.size() < size)
    {
        if (v.capacity() == size)
        {
            v.resize(size);
            return;
        }
        std::vector<T, Allocator> grown(v.get_allocator());
        grown.reserve(size);
        grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
        grown.resize(size);
        v.swap(grown);
    }
    else if (v.size() > size)
    {
        std::vector<T, Allocator> trimmed(std::make_move_iterator(v.begin()), std::make_move_iterator(v.begin() + std::ptrdiff_t(size)),
                                      v.get_allocator());
        v.swap(trimmed);
    }
}

template<class T, int Align>
void resize_trimmed(dynamic_array<T, Align>& v, unsigned int newSize)
{
    const size_t size = newSize;
    if (v.size() == size)
        return;
    if (v.size() < size && v.capacity() == size && v.owns_data())
    {
        v.resize_initialized(size);
        return;
    }
    dynamic_array<T, Align> resized(v.get_memory_label());
    resized.reserve(size);
    resized.assign(v.begin(), v.begin() + (v.size() < size ? v.size() : size));
    resized.resize_initialized(size);
    v.swap(resized);
}

// The same for a reader that overwrites every element at once (a block read): the elements are left
// as they happen to be, and a resize that moves does not copy the old ones over first.
template<class T, int Align>
void resize_trimmed_for_overwrite(dynamic_array<T, Align>& v, unsigned int newSize)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain elements may be left uninitialised");
    const size_t size = newSize;
    if (v.size() == size)
        return;
    if (v.size() < size && v.capacity() == size && v.owns_data())
    {
        v.resize_uninitialized(size);
        return;
    }
    dynamic_array<T, Align> resized(v.get_memory_label());
    resized.resize_uninitialized(size);
    v.swap(resized);
}
