/*
 * Keeps a short list of the walls around an agent, sorted by squared distance with the nearest
 * first. A call to update clears the list, gathers the polygons near the agent and hands each wall
 * edge in range to addSegment, which keeps the order and the size limit.
 */
#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"

#include <cfloat>
#include <cstring>

#include "External/Recast/Detour/Source/DetourCommon.h"

void dtLocalBoundary::reset()
{
    // A centre at FLT_MAX lies far from real positions, so it cannot pass for one that was
    // gathered.
    dtVset(m_center, FLT_MAX, FLT_MAX, FLT_MAX);
    m_nsegs = 0;
}

void dtLocalBoundary::addSegment(float d, const float* segment)
{
    int at;
    if (m_nsegs == 0)
        at = 0;
    else if (d >= m_segs[m_nsegs - 1].d)
    {
        if (m_nsegs >= kMaxSegments)
            return;
        at = m_nsegs;
    }
    else
    {
        at = 0;
        while (at < m_nsegs && d >= m_segs[at].d)
            ++at;
        // A full list loses its farthest entry. With 8 stored and at = 3, tail is 4, so entries 3
        // to 6 move to 4 to 7 over the old last one.
        const int tail = m_nsegs - at - (m_nsegs >= kMaxSegments ? 1 : 0);
        if (tail > 0)
            std::memmove(&m_segs[at + 1], &m_segs[at], sizeof(Segment) * static_cast<size_t>(tail));
    }
    m_segs[at].d = d;
    std::memcpy(m_segs[at].s, segment, sizeof(float) * 6);
    m_nsegs = dtMin(m_nsegs + 1, kMaxSegments);
}

void dtLocalBoundary::update(dtPolyRef ref, const float* pos, float range, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    static const int kMaxLocalPolys = 16;
    static const int kMaxWallSegs = 18;
    if (!ref)
    {
        reset();
        return;
    }
    dtVcopy(m_center, pos);
    m_nsegs = 0;

    dtPolyRef polys[kMaxLocalPolys];
    int npolys = 0;
    query->findLocalNeighbourhood(ref, pos, range, filter, polys, nullptr, &npolys, kMaxLocalPolys);
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    const float rangeSqr = range * range;
    for (int j = 0; j < npolys; ++j)
    {
        float segs[kMaxWallSegs * 6];
        dtPolyRef refs[kMaxWallSegs];
        int nsegs = 0;
        query->getPolyWallSegments(polys[j], filter, segs, refs, &nsegs, kMaxWallSegs);
        for (int k = 0; k < nsegs; ++k)
        {
            // A nonzero ref means the edge borders another polygon. It counts as a wall only when
            // that polygon cannot be looked up or the filter refuses it.
            if (refs[k])
            {
                const dtMeshTile* tile;
                const dtPoly* poly;
                if (dtStatusSucceed(mesh->getTileAndPolyByRef(refs[k], &tile, &poly)) && filter->passFilter(poly))
                    continue;
            }
            const float* s = &segs[k * 6];
            float t;
            const float distSqr = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
