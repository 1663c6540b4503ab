/*
 * Init builds the adjacency that Compute needs; Compute then starts strips at unused faces in
 * sorted order until m_Tags marks every face. For each start, ComputeBestStrip grows candidates
 * with TrackStrip on private copies of the tags, commits the longest one and appends it to
 * m_StripRuns and m_StripLengths. ConnectAllStrips reads those two arrays last and points the
 * result at one joined strip that the striper owns.
 */
#include "External/Tristripper/Striper.h"

#include <algorithm>

#include "External/Tristripper/QuarnAdjacency.h"
#include "External/Tristripper/QuarnCustomArray.h"
#include "External/Tristripper/QuarnRevisitedRadix.h"

using Quarn::AdjTriangle;
using Quarn::kNoEdge;
using Quarn::kNoLink;

// Defined here because the header only forward declares the types its unique_ptr members own, and
// destroying those members needs the full types.
Striper::Striper() = default;

Striper::~Striper()
{
    FreeUsedRam();
}

void Striper::FreeUsedRam()
{
    m_Adj.reset();
    m_Tags.clear();
    m_StripLengths.reset();
    m_StripRuns.reset();
    m_SingleStrip.reset();
    m_NbStrips = 0;
    m_TotalLength = 0;
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    auto adjacency = std::make_unique<Quarn::Adjacencies>();
    if (!adjacency->Init(create.WFaces, create.DFaces, create.NbFaces))
        return false;
    // Stored only after success, so a failed Init leaves m_Adj null and Compute returns false.
    m_Adj = std::move(adjacency);
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (!m_Adj)
        return false;
    const uint32_t faceCount = m_Adj->GetTriangleCount();
    m_StripLengths = std::make_unique<CustomArray>(4096);
    m_StripRuns = std::make_unique<CustomArray>(4096);
    m_Tags.assign(faceCount, false);
    m_NbStrips = 0;

    // The least-connected triangles start first; ties keep index order.
    std::vector<uint32_t> connectivity(faceCount);
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        const AdjTriangle& face = m_Adj->GetTriangle(i);
        connectivity[i] = (face.ATri[0] != kNoLink) + (face.ATri[1] != kNoLink) + (face.ATri[2] != kNoLink);
    }
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(connectivity.data(), faceCount, true).GetRanks();

    uint32_t done = 0;
    uint32_t next = 0;
    while (done != faceCount)
    {
        // done counts the tagged faces, so while it is below faceCount an untagged one remains at
        // or after next, and this scan ends inside the array.
        while (m_Tags[order[next]])
            ++next;
        done += ComputeBestStrip(order[next]);
        ++m_NbStrips;
    }

    result.NbStrips = m_NbStrips;
    result.StripLengths = static_cast<const uint32_t*>(m_StripLengths->Collapse());
    result.StripRuns = static_cast<const uint32_t*>(m_StripRuns->Collapse());
    ConnectAllStrips(result);
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face)
{
    const uint32_t faceCount = m_Adj->GetTriangleCount();
    const AdjTriangle& start = m_Adj->GetTriangle(face);
    // The three starting edges: (V0, V1), (V2, V0), (V1, V2).
    const uint32_t refs0[3] = {start.VRef[0], start.VRef[2], start.VRef[1]};
    const uint32_t refs1[3] = {start.VRef[1], start.VRef[0], start.VRef[2]};

    std::vector<uint32_t> strips[3];
    std::vector<uint32_t> faces[3];
    uint32_t lengths[3];
    uint32_t firstLengths[3];
    for (int j = 0; j < 3; ++j)
    {
        // Each candidate marks faces in its own copy, so the losers leave m_Tags alone; both
        // directions of one candidate share the copy and cannot take the same face twice.
        std::vector<bool> tags = m_Tags;
        strips[j].assign(size_t(faceCount) + 5, 0xFFFFFFFFu);
        faces[j].assign(size_t(faceCount) + 2, 0xFFFFFFFFu);
        uint32_t* refs = strips[j].data();
        uint32_t* tris = faces[j].data();

        const uint32_t first = TrackStrip(face, refs0[j], refs1[j], refs, tris, tags, false);
        firstLengths[j] = first;
        // For first = 4, a b c d becomes d c b a, and the second track starts on c b, writes a
        // again and goes on from there.
        std::reverse(refs, refs + first);
        std::reverse(tris, tris + (first - 2));
        // Grow the other way from the start triangle, over the reversed part's last three places.
        const uint32_t extra = TrackStrip(face, refs[first - 3], refs[first - 2], refs + first - 3, tris + first - 3, tags, true);
        // The start triangle's three references are in both counts: 5 and 6 give 8 references, or
        // 6 triangles.
        lengths[j] = first + extra - 3;
    }

    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;
    uint32_t length = lengths[best];
    const uint32_t used = length - 2;
    std::vector<uint32_t>& refs = strips[best];
    for (uint32_t i = 0; i < used; ++i)
        m_Tags[faces[best][i]] = true;

    // The start triangle leads the first part: an odd first part leaves it facing the wrong way.
    if (firstLengths[best] & 1)
    {
        // Swapping the middle pair flips both triangles of a b c d, as they share the edge b c; a
        // longer strip would be broken by it.
        if (length == 3 || length == 4)
            std::swap(refs[1], refs[2]);
        else
        {
            // Reversal flips the facing only when the length is odd. The first part is odd here,
            // so an odd difference means an even length, and a doubled first index flips the
            // facing instead: length 6 becomes 7.
            std::reverse(refs.begin(), refs.begin() + length);
            if ((length - firstLengths[best]) & 1)
            {
                refs.insert(refs.begin(), refs[0]);
                ++length;
            }
        }
    }
    for (uint32_t i = 0; i < length; ++i)
        m_StripRuns->StoreU32(refs[i]);
    m_StripLengths->StoreU32(length);
    return used;
}

// Crosses the edge made of the last two references into the next face, and stops at a border, a
// tagged neighbour or an edge running the wrong way; flag alternates because strip facing does.
// Returns the number of references written, at least 3.
uint32_t Striper::TrackStrip(uint32_t face, uint32_t ref0, uint32_t ref1, uint32_t* refs, uint32_t* faces, std::vector<bool>& tags,
                             bool flag) const
{
    uint32_t length = 2;
    uint32_t triangles = 0;
    refs[0] = ref0;
    refs[1] = ref1;
    for (;;)
    {
        const AdjTriangle& current = m_Adj->GetTriangle(face);
        const uint32_t v = current.OppositeVertex(ref0, ref1);
        refs[length++] = v;
        faces[triangles++] = face;
        tags[face] = true;
        const uint8_t edge = current.FindEdge(ref1, v);
        const uint32_t link = edge == kNoEdge ? kNoLink : current.ATri[edge];
        flag = !flag;
        if (link == kNoLink)
            break;
        const uint32_t neighbour = Quarn::LinkTriangle(link);
        if (m_Adj->GetTriangle(neighbour).FindEdgeDirectional(ref1, v, flag) == kNoEdge || tags[neighbour])
            break;
        face = neighbour;
        ref0 = ref1;
        ref1 = v;
    }
    return length;
}

void Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    m_SingleStrip = std::make_unique<CustomArray>(4096);
    m_TotalLength = 0;
    const uint32_t* runs = result.StripRuns;
    uint32_t previousLast = 0;
    for (uint32_t k = 0; k < result.NbStrips; ++k)
    {
        uint32_t length = result.StripLengths[k];
        const uint32_t* strip = runs;
        runs += length;
        if (k != 0)
        {
            m_SingleStrip->StoreU32(previousLast).StoreU32(strip[0]);
            m_TotalLength += 2;
            // Keep the parity so the joined strip's triangles face as they did.
            if (m_TotalLength & 1)
            {
                if (length > 1 && strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                {
                    // Joining a b c and d e f first stores a b c c d, five indices, so d is added
                    // once more and the total ends at 9.
                    m_SingleStrip->StoreU32(strip[0]);
                    ++m_TotalLength;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_SingleStrip->StoreU32(strip[i]);
        m_TotalLength += length;
        previousLast = strip[length - 1];
    }
    result.NbStrips = 1;
    result.StripLengths = &m_TotalLength;
    result.StripRuns = static_cast<const uint32_t*>(m_SingleStrip->Collapse());
}
