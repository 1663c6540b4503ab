/*
 * Finds which triangles share an edge. Init stores each triangle with three edge records, then
 * CreateDatabase sorts the records so that equal edges become neighbours and passes pairs to
 * UpdateLink, which writes a link into both triangles. The edge number from FindEdge also indexes
 * ATri, so the two must stay in step.
 */
#include "External/Tristripper/QuarnAdjacency.h"

#include <algorithm>

#include "External/Tristripper/QuarnRevisitedRadix.h"

namespace Quarn
{
uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    auto is = [&](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(VRef[0], VRef[1]))
        return 0;
    if (is(VRef[0], VRef[2]))
        return 1;
    if (is(VRef[1], VRef[2]))
        return 2;
    return kNoEdge;
}

uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool flip) const
{
    // The winding runs V0, V1, V2, V0, so edge 1 goes from V2 to V0. In triangle (5, 6, 7), a = 7
    // and b = 5 give edge 1; the reverse gives kNoEdge unless flip is set.
    const uint32_t x = flip ? b : a;
    const uint32_t y = flip ? a : b;
    if (VRef[0] == x && VRef[1] == y)
        return 0;
    if (VRef[2] == x && VRef[0] == y)
        return 1;
    if (VRef[1] == x && VRef[2] == y)
        return 2;
    return kNoEdge;
}

uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
        case 0: return VRef[2];
        case 1: return VRef[1];
        case 2: return VRef[0];
        default: return kNoLink;
    }
}

bool Adjacencies::Init(const uint16_t* wordFaces, const uint32_t* dwordFaces, uint32_t triangleCount)
{
    // Old contents go first, so a rejected call leaves no triangles.
    m_Faces.clear();
    m_Edges.clear();
    // Links keep 30 bits for the triangle index.
    if (triangleCount == 0 || triangleCount > 0x3FFFFFFFu || (wordFaces == nullptr && dwordFaces == nullptr))
        return false;
    m_Faces.reserve(triangleCount);
    m_Edges.reserve(size_t(triangleCount) * 3);
    for (uint32_t i = 0; i < triangleCount; ++i)
    {
        if (wordFaces != nullptr)
            AddTriangle(wordFaces[3 * i], wordFaces[3 * i + 1], wordFaces[3 * i + 2]);
        else
            AddTriangle(dwordFaces[3 * i], dwordFaces[3 * i + 1], dwordFaces[3 * i + 2]);
    }
    return CreateDatabase();
}

void Adjacencies::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t triangle = uint32_t(m_Faces.size());
    m_Faces.push_back(AdjTriangle{{a, b, c}, {kNoLink, kNoLink, kNoLink}});
    // Smaller reference first, so the neighbours' edges (5, 9) and (9, 5) give equal records.
    m_Edges.push_back(Edge{std::min(a, b), std::max(a, b), triangle});
    m_Edges.push_back(Edge{std::min(a, c), std::max(a, c), triangle});
    m_Edges.push_back(Edge{std::min(b, c), std::max(b, c), triangle});
}

bool Adjacencies::CreateDatabase()
{
    const uint32_t count = uint32_t(m_Edges.size());
    std::vector<uint32_t> keys(count);
    RadixSorter sorter;
    // Three stable passes on the same ranks: by larger reference, then smaller, then triangle.
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].triangle;
    // Least significant key first: the sorter keeps its ranks between calls of equal count, and
    // each stable pass preserves the earlier order among equal keys.
    sorter.Sort(keys.data(), count, false);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].ref0;
    sorter.Sort(keys.data(), count, false);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].ref1;
    const uint32_t* ranks = sorter.Sort(keys.data(), count, false).GetRanks();

    bool ok = true;
    for (uint32_t i = 0; i < count && ok;)
    {
        // Equal edges form a run from i to end. A run of 1 is a border and keeps kNoLink, a run of
        // 2 is linked, and a longer one fails the build.
        const Edge& first = m_Edges[ranks[i]];
        uint32_t end = i + 1;
        while (end < count && m_Edges[ranks[end]].ref0 == first.ref0 && m_Edges[ranks[end]].ref1 == first.ref1)
            ++end;
        if (end - i == 2)
            ok = UpdateLink(first.triangle, m_Edges[ranks[i + 1]].triangle, first.ref0, first.ref1);
        else if (end - i > 2)
            ok = false;
        i = end;
    }
    // Swapping with an empty vector releases the memory, which clear would not.
    std::vector<Edge>().swap(m_Edges);
    if (!ok)
        m_Faces.clear();
    return ok;
}

bool Adjacencies::UpdateLink(uint32_t first, uint32_t second, uint32_t ref0, uint32_t ref1)
{
    AdjTriangle& a = m_Faces[first];
    AdjTriangle& b = m_Faces[second];
    const uint8_t edgeA = a.FindEdge(ref0, ref1);
    const uint8_t edgeB = b.FindEdge(ref0, ref1);
    if (edgeA == kNoEdge || edgeB == kNoEdge)
        return false;
    // Linking to triangle 5 across its edge 2 stores 0x80000005.
    a.ATri[edgeA] = MakeLink(second, edgeB);
    b.ATri[edgeB] = MakeLink(first, edgeA);
    return true;
}
} // namespace Quarn
