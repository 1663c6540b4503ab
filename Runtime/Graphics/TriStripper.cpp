/*
 * Converts index lists to a single strip with an external stripper, and strips back to lists with
 * plain loops. Both unpacking directions rest on one rule: a window of three indices with a repeat
 * is no triangle, yet it still counts towards the odd and even alternation. The appending
 * Destripify sizes its array by the counting function, so the two must skip the same windows.
 */
#include "Runtime/Graphics/TriStripper.h"

#include "External/Tristripper/Striper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
template<class T>
bool IsDegenerate(const T* s)
{
    return s[0] == s[1] || s[0] == s[2] || s[1] == s[2];
}
} // namespace

bool Stripify(const uint32_t* indices, int indexCount, dynamic_array<uint32_t>& strip)
{
    strip.clear();
    if (indexCount <= 0 || indices == nullptr)
        return false;
    STRIPERCREATE create;
    create.DFaces = indices;
    create.WFaces = nullptr;
    // Whole triangles only: 8 indices give 2 faces and the last two are ignored.
    create.NbFaces = uint32_t(indexCount / 3);
    Striper striper;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result) || result.NbStrips != 1)
        return false;
    const uint32_t length = result.StripLengths[0];
    // Reallocates so that the capacity is exactly the strip's length, under the same memory label.
    if (strip.capacity() != length)
    {
        dynamic_array<uint32_t> exact(strip.get_memory_label());
        exact.reserve(length);
        strip.swap(exact);
    }
    strip.assign(result.StripRuns, result.StripRuns + length);
    return true;
}

int CountTrianglesInStrip(const uint16_t* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
        triangles += IsDegenerate(strip + i) ? 0 : 1;
    return triangles;
}

template<class T, class U>
void Destripify(const T* strip, int count, U* dst, int dstCount)
{
    int written = 0;
    for (int i = 0; i + 2 < count; ++i)
    {
        const T* s = strip + i;
        if (IsDegenerate(s))
            continue;
        AssertMsg(written + 3 <= dstCount, "Destripify: %d indices do not fit in %d", written + 3, dstCount);
        if (written + 3 > dstCount)
            return;
        // Odd windows run the other way round. Strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3).
        dst[written++] = U((i & 1) ? s[1] : s[0]);
        dst[written++] = U((i & 1) ? s[0] : s[1]);
        dst[written++] = U(s[2]);
    }
}

template void Destripify<uint16_t, uint32_t>(const uint16_t*, int, uint32_t*, int);
template void Destripify<uint16_t, uint16_t>(const uint16_t*, int, uint16_t*, int);

void Destripify(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles)
{
    const int added = CountTrianglesInStrip(strip, count) * 3;
    const size_t at = triangles.size();
    triangles.resize_uninitialized(at + size_t(added));
    Destripify(strip, count, triangles.data() + at, added);
}
