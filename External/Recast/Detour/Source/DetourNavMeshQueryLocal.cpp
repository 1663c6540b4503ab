// The queries that turn polygon paths into movement: the funnel over a corridor's portals, the
// constrained surface move, two ray casts, nearest polygons, the local neighbourhood and walls.

#include <cfloat>
#include <cstring>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"

namespace
{
// Bounds the work queue of the two breadth-first searches below. Polygons that find it full are
// not expanded, so a very wide search may miss some without any status flag.
const int kMaxStack = 48;
const int kMaxIntervals = 16;
// A walk from polygon to polygon never needs more steps than this on sound data; tiles whose
// geometry contradicts their neighbour links could otherwise send a ray round in circles.
const int kMaxWalkSteps = 1 << 16;

// Part of a polygon edge in steps of 1/255 of its length, with ref 0 for a part that leads
// nowhere. The bounds are short because the end markers -1 and 256 do not fit in a byte.
struct dtSegInterval
{
    dtPolyRef ref;
    short tmin, tmax;
};

// Keeps the array sorted along the edge by placing the new interval before the first one that
// starts at or after its end. With [0,100] and [200,255] stored, [100,200] goes to index 1, since
// 200 <= 0 fails and 200 <= 200 holds. An interval that finds the array full is dropped silently.
void InsertInterval(dtSegInterval* ints, int& nints, int maxInts, short tmin, short tmax, dtPolyRef ref)
{
    if (nints + 1 > maxInts)
        return;
    int idx = 0;
    while (idx < nints)
    {
        if (tmax <= ints[idx].tmin)
            break;
        idx++;
    }
    if (nints - idx)
        std::memmove(ints + idx + 1, ints + idx, sizeof(dtSegInterval) * static_cast<size_t>(nints - idx));
    ints[idx].ref = ref;
    ints[idx].tmin = tmin;
    ints[idx].tmax = tmax;
    nints++;
}

// Gathers the indexed tile vertices into one packed x, y, z array, the form the 2D geometry
// helpers take. The buffer must hold DT_VERTS_PER_POLYGON * 3 floats.
int CopyPolyVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return nv;
}

// Counts straight into the caller's counter, so the count is right at whichever return
// findStraightPath takes. The flag and reference arrays may be null, the point array may not.
class StraightPathWriter
{
public:
    StraightPathWriter(float* points, unsigned char* flags, dtPolyRef* refs, int* count, int max)
        : m_points(points), m_flags(flags), m_refs(refs), m_count(count), m_max(max)
    {
    }

    // A point equal to the last one only updates its flag and reference. Done (the end point, or
    // the buffer full) answers DT_SUCCESS with the buffer flag; otherwise DT_IN_PROGRESS.
    dtStatus Append(const float* pos, unsigned char flags, dtPolyRef ref)
    {
        int& n = *m_count;
        // A repeated point needs no new slot and so answers DT_IN_PROGRESS, even when it carries
        // the end flag.
        if (n > 0 && dtVequal(&m_points[(n - 1) * 3], pos))
        {
            if (m_flags)
                m_flags[n - 1] = flags;
            if (m_refs)
                m_refs[n - 1] = ref;
            return DT_IN_PROGRESS;
        }
        dtVcopy(&m_points[n * 3], pos);
        if (m_flags)
            m_flags[n] = flags;
        if (m_refs)
            m_refs[n] = ref;
        n++;
        if (flags == DT_STRAIGHTPATH_END || n >= m_max)
            return DT_SUCCESS | (n >= m_max ? DT_BUFFER_TOO_SMALL : 0);
        return DT_IN_PROGRESS;
    }

    int Count() const { return *m_count; }
    // Needs at least one stored point, as the index would otherwise be -1.
    const float* Last() const { return &m_points[(*m_count - 1) * 3]; }
    void DropLast() { (*m_count)--; }
    bool Full() const { return *m_count >= m_max; }

private:
    float* m_points;
    unsigned char* m_flags;
    dtPolyRef* m_refs;
    int* m_count;
    int m_max;
};
} // namespace

// Pulls a string through the corridor. From the current apex a left and a right side are narrowed
// portal by portal; when one side crosses the other, the crossed side's point becomes a corner and
// the new apex, and scanning restarts just after the portal that set it.
dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
    float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount,
    int maxStraightPath) const
{
    *straightPathCount = 0;
    if (!path || pathSize <= 0 || !path[0] || maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;

    StraightPathWriter out(straightPath, straightPathFlags, straightPathRefs, straightPathCount, maxStraightPath);
    dtStatus stat = out.Append(startPos, DT_STRAIGHTPATH_START, path[0]);
    // With room for a single point the start already fills the buffer, and the call ends here with
    // DT_SUCCESS and the buffer flag.
    if (stat != DT_IN_PROGRESS)
        return stat;

    if (pathSize > 1)
    {
        float portalApex[3], portalLeft[3], portalRight[3];
        dtVcopy(portalApex, startPos);
        dtVcopy(portalLeft, portalApex);
        dtVcopy(portalRight, portalApex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftPolyType = 0, rightPolyType = 0;
        dtPolyRef leftPolyRef = path[0], rightPolyRef = path[0];
        // One side's point becomes the apex and a corner; the funnel restarts from it.
        auto corner = [&](const float* side, int sideIndex, dtPolyRef sideRef, unsigned char sideType) {
            // side points into portalLeft or portalRight, so it must be copied to the apex before
            // both sides are overwritten below.
            dtVcopy(portalApex, side);
            apexIndex = sideIndex;
            unsigned char flags = 0;
            // A zero reference is recorded only by the last step, where the portal is the end
            // position itself. The corner is then the end of the path, and the end flag makes
            // Append report completion.
            if (!sideRef)
                flags = DT_STRAIGHTPATH_END;
            else if (sideType == DT_POLYTYPE_OFFMESH_CONNECTION)
                flags = DT_STRAIGHTPATH_OFFMESH_CONNECTION;
            const dtStatus appended = out.Append(portalApex, flags, sideRef);
            // Both sides collapse onto the apex. The next portal then finds each side equal to the
            // apex and is accepted whole, which opens a fresh funnel.
            dtVcopy(portalLeft, portalApex);
            dtVcopy(portalRight, portalApex);
            leftIndex = apexIndex;
            rightIndex = apexIndex;
            return appended;
        };

        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            unsigned char fromType = 0, toType = 0;
            if (i + 1 < pathSize)
            {
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], left, right, fromType, toType)))
                {
                    // The corridor is broken here: end at the nearest point of the last good polygon.
                    float closest[3];
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    out.Append(closest, 0, path[i]);
                    return DT_SUCCESS | DT_PARTIAL_RESULT | (out.Full() ? DT_BUFFER_TOO_SMALL : 0);
                }
                // A start right on the first portal would make the funnel degenerate.
                if (i == 0)
                {
                    float t;
                    if (dtDistancePtSegSqr2D(portalApex, left, right, t) < dtSqr(0.001f))
                        continue;
                }
            }
            else
            {
                // The end acts as a portal of zero width, so the same funnel tests decide whether
                // a last corner is needed before it.
                dtVcopy(left, endPos);
                dtVcopy(right, endPos);
                fromType = toType = DT_POLYTYPE_GROUND;
            }

            // Right side of the funnel.
            if (dtTriArea2D(portalApex, portalRight, right) <= 0.0f)
            {
                if (dtVequal(portalApex, portalRight) || dtTriArea2D(portalApex, portalLeft, right) > 0.0f)
                {
                    dtVcopy(portalRight, right);
                    // The reference stored with a side is the polygon entered through that portal,
                    // so a corner names the polygon that the path goes on into.
                    rightPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    rightPolyType = toType;
                    rightIndex = i;
                }
                else
                {
                    stat = corner(portalLeft, leftIndex, leftPolyRef, leftPolyType);
                    if (stat != DT_IN_PROGRESS)
                        return stat;
                    // The loop increment moves on from here. If the left side was set at portal 2
                    // and crossed at portal 5, scanning resumes at 3, because portals 3 to 5 must
                    // be measured again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }

            // Left side, mirrored.
            if (dtTriArea2D(portalApex, portalLeft, left) >= 0.0f)
            {
                // portalRight may already have been tightened by this same portal above, so the
                // crossing test sees the newest right side.
                if (dtVequal(portalApex, portalLeft) || dtTriArea2D(portalApex, portalRight, left) < 0.0f)
                {
                    dtVcopy(portalLeft, left);
                    leftPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    leftPolyType = toType;
                    leftIndex = i;
                }
                else
                {
                    stat = corner(portalRight, rightIndex, rightPolyRef, rightPolyType);
                    if (stat != DT_IN_PROGRESS)
                        return stat;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // A last point that equals the end is written again, so that it carries the end flag and
    // reference 0. With start and end equal and a single polygon, one point remains, flagged as
    // the end.
    if (out.Count() > 0 && dtVequal(out.Last(), endPos))
        out.DropLast();
    if (!out.Full())
        out.Append(endPos, DT_STRAIGHTPATH_END, 0);
    // The buffer flag also appears when the points fit exactly: a start and an end with room for
    // two report DT_BUFFER_TOO_SMALL although both were stored.
    return DT_SUCCESS | (out.Full() ? DT_BUFFER_TOO_SMALL : 0);
}

// Searches outward from the start polygon for one that contains the end. If none is found, the
// result is the point nearest to the end on the edges examined, so a move into a wall slides along
// it. The comparison is in 2D and the height is not fitted to the surface: it comes from endPos or
// from the edge.
dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
    float* resultPos, dtPolyRef* visited, int* visitedCount, int maxVisitedSize) const
{
    *visitedCount = 0;
    if (!startRef || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* startTile;
    const dtPoly* startPoly;
    m_nav->getTileAndPolyByRefUnsafe(startRef, &startTile, &startPoly);
    if (!filter->passFilter(startPoly))
        return DT_FAILURE;

    dtStatus status = DT_SUCCESS;
    m_tinyNodePool->clear();
    dtNode* stack[kMaxStack];
    int nstack = 0;

    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    // A parent index of 0 means no parent and later ends the walk along the path, so leftovers in
    // a reused node must be wiped.
    startNode->pidxAndFlags = 0;
    startNode->setFlags(DT_NODE_CLOSED);
    startNode->cost = 0;
    startNode->total = 0;
    startNode->id = startRef;
    stack[nstack++] = startNode;

    float bestPos[3];
    float bestDist = FLT_MAX;
    dtNode* bestNode = nullptr;
    dtVcopy(bestPos, startPos);

    // Only polygons near the move are searched.
    float searchPos[3];
    // The search circle is centred on the middle of the move, with half its length plus a small
    // margin as radius. A move from x = 0 to x = 4 searches around 2 with radius 2.001, and the
    // margin keeps a move of zero length from having an empty circle.
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    const float searchRadSqr = dtSqr(dtVdist(startPos, endPos) / 2.0f + 0.001f);

    float verts[DT_VERTS_PER_POLYGON * 3];
    while (nstack)
    {
        // Taking from the front makes this a queue despite its name, so polygons fewer links away
        // from the start are examined first.
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;

        const dtPolyRef curRef = curNode->id;
        const dtMeshTile* curTile;
        const dtPoly* curPoly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);
        const int nverts = CopyPolyVerts(curTile, curPoly, verts);

        // Nothing can be nearer than the end itself, so this ends the whole search, whatever edge
        // points were found before.
        if (dtPointInPolygon(endPos, verts, nverts))
        {
            bestNode = curNode;
            dtVcopy(bestPos, endPos);
            break;
        }

        for (int i = 0, j = nverts - 1; i < nverts; j = i++)
        {
            static const int kMaxNeis = 8;
            dtPolyRef neis[kMaxNeis];
            int nneis = 0;
            // A border edge can touch several polygons of a neighbouring tile, so its links have
            // to be walked. Up to kMaxNeis neighbours that pass the filter are kept.
            if (curPoly->neis[j] & DT_EXT_LINK)
            {
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    const dtLink* link = &curTile->links[k];
                    if (link->edge != j || !link->ref)
                        continue;
                    const dtMeshTile* neiTile;
                    const dtPoly* neiPoly;
                    m_nav->getTileAndPolyByRefUnsafe(link->ref, &neiTile, &neiPoly);
                    if (filter->passFilter(neiPoly) && nneis < kMaxNeis)
                        neis[nneis++] = link->ref;
                }
            }
            else if (curPoly->neis[j])
            {
                // Inside a tile the neighbour is stored as its index plus one, with 0 for a wall:
                // a value of 5 means polygon 4.
                const unsigned int idx = curPoly->neis[j] - 1u;
                if (filter->passFilter(&curTile->polys[idx]))
                    neis[nneis++] = m_nav->getPolyRefBase(curTile) | idx;
            }

            // Portals compete for the nearest point as well as walls.
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(endPos, vj, vi, tseg);
            // The strict comparison keeps the polygon found earlier when a shared edge gives the
            // same distance from both sides.
            if (distSqr < bestDist)
            {
                dtVlerp(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = curNode;
            }

            for (int k = 0; k < nneis; ++k)
            {
                dtNode* neighbourNode = m_tinyNodePool->getNode(neis[k]);
                if (!neighbourNode || (neighbourNode->flags() & DT_NODE_CLOSED))
                    continue;
                // This overwrites tseg, so the nearest point above has to be taken first.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, tseg) > searchRadSqr)
                    continue;
                // A neighbour is closed only once it is queued. One that finds the queue full
                // stays open and can still be reached later over another edge.
                if (nstack < kMaxStack)
                {
                    neighbourNode->setPidx(m_tinyNodePool->getNodeIdx(curNode));
                    neighbourNode->setFlags(neighbourNode->flags() | DT_NODE_CLOSED);
                    stack[nstack++] = neighbourNode;
                }
            }
        }
    }

    int n = 0;
    if (bestNode)
    {
        // Parent links lead from the best polygon back to the start. They are turned round first
        // so that visited runs from the start, and a short buffer loses the far end.
        dtNode* node = m_tinyNodePool->reverseParents(bestNode);
        do
        {
            visited[n++] = node->id;
            // Tested after storing, so a path that fits exactly is flagged too: three polygons
            // with a size of 3 report DT_BUFFER_TOO_SMALL.
            if (n >= maxVisitedSize)
            {
                status |= DT_BUFFER_TOO_SMALL;
                break;
            }
            node = m_tinyNodePool->getNodeAtIdx(node->pidx());
        } while (node);
    }
    dtVcopy(resultPos, bestPos);
    *visitedCount = n;
    return status;
}

// Clips the segment against the current polygon, finds the edge it leaves by and follows the link
// there that covers the crossing. The walk ends when there is no exit edge, no link that can be
// passed, or no contact with the polygon.
dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
    float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const
{
    *t = 0;
    if (pathCount)
        *pathCount = 0;
    if (!startRef || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    dtPolyRef curRef = startRef;
    float verts[DT_VERTS_PER_POLYGON * 3];
    int n = 0;
    dtVset(hitNormal, 0, 0, 0);
    dtStatus status = DT_SUCCESS;

    for (int step = 0; curRef; ++step)
    {
        // The path count is written only at the regular exits, so it is still 0 after this
        // failure.
        if (step == kMaxWalkSteps)
            return DT_FAILURE | DT_INVALID_PARAM;
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &tile, &poly);
        const int nv = CopyPolyVerts(tile, poly, verts);

        float tmin, tmax;
        int segMin, segMax;
        // The ray misses this polygon altogether. The call still succeeds, with the polygons
        // walked so far, a zero normal and t at the furthest exit reached.
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1)
        {
            if (pathCount)
                *pathCount = n;
            return status;
        }
        // t may only grow, so rounding at a shared edge cannot move the ray backwards.
        if (tmax > *t)
            *t = tmax;

        // A full path buffer only shortens the list. The walk goes on, so t and the hit stay
        // exact.
        if (n < maxPath)
            path[n++] = curRef;
        else
            status |= DT_BUFFER_TOO_SMALL;

        // No exit edge: the end lies inside this polygon.
        if (segMax == -1)
        {
            *t = FLT_MAX;
            if (pathCount)
                *pathCount = n;
            return status;
        }

        dtPolyRef nextRef = 0;
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const dtLink* link = &tile->links[i];
            if (static_cast<int>(link->edge) != segMax)
                continue;
            const dtMeshTile* nextTile;
            const dtPoly* nextPoly;
            m_nav->getTileAndPolyByRefUnsafe(link->ref, &nextTile, &nextPoly);
            // The link to an off-mesh connection is no opening in the edge, and a polygon the
            // filter rejects blocks the ray like a wall.
            if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !filter->passFilter(nextPoly))
                continue;
            // Side 0xff marks a link inside the tile, which spans its whole edge. A border link
            // from 0 to 255 does too, so neither needs the range test below.
            if (link->side == 0xff || (link->bmin == 0 && link->bmax == 255))
            {
                nextRef = link->ref;
                break;
            }

            // A partial border link: does the crossing lie within its part of the edge?
            const int axis = (link->side == 0 || link->side == 4) ? 2 : ((link->side == 2 || link->side == 6) ? 0 : -1);
            // Tile borders on sides 0 and 4 run along z, those on 2 and 6 along x. A partial link
            // with another side value has no single axis to measure on and is passed over.
            if (axis < 0)
                continue;
            const float* left = &verts[link->edge * 3];
            const float* right = &verts[((link->edge + 1) % nv) * 3];
            const float s = 1.0f / 255.0f;
            // The link's bounds are fractions of the edge in steps of 1/255. For an edge from z =
            // 10 to z = 20, bounds of 51 and 102 give 12 and 14, so a crossing at z = 13 takes
            // this link.
            float lmin = left[axis] + (right[axis] - left[axis]) * (link->bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link->bmax * s);
            // The edge may run towards smaller coordinates, which would leave the range reversed
            // and make it match nothing.
            if (lmin > lmax)
                dtSwap(lmin, lmax);
            const float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (x >= lmin && x <= lmax)
            {
                nextRef = link->ref;
                break;
            }
        }

        if (!nextRef)
        {
            // A wall: the normal of the exit edge, the hit's height along it.
            const float* va = &verts[segMax * 3];
            const float* vb = &verts[((segMax + 1) % nv) * 3];
            const float dx = vb[0] - va[0];
            const float dz = vb[2] - va[2];
            // This is the edge direction turned by 90 degrees in the ground plane: an edge along
            // +z gives a normal along +x.
            hitNormal[0] = dz;
            hitNormal[1] = 0;
            hitNormal[2] = -dx;
            dtVnormalize(hitNormal);
            dtVlerp(hitPos, startPos, endPos, *t);
            const float ax = hitPos[0] - va[0];
            const float az = hitPos[2] - va[2];
            // The hit projected onto the edge in 2D, as a fraction of its length. For an edge from
            // x = 0 to x = 4 and a hit at x = 1 it is 4 / 16 = 0.25, and with end heights of 2 and
            // 6 the hit lies at 3.
            const float s = (ax * dx + az * dz) / (dx * dx + dz * dz);
            hitPos[1] = va[1] + (vb[1] - va[1]) * s;
            if (pathCount)
                *pathCount = n;
            return status;
        }
        curRef = nextRef;
    }
    if (pathCount)
        *pathCount = n;
    return status;
}

// Walks the ray without a path list and sums the travel cost instead. The filter is tested after a
// polygon is entered, so the flags of the one that blocks can be reported. A wall gives flags 0, a
// blocking polygon its own flags and a cost of FLT_MAX, and a ray that arrives the flags of the
// last polygon.
dtStatus dtNavMeshQuery::simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
    float* t, float* hitNormal, unsigned int* hitFlags, float* cost, float* hitHeight) const
{
    if (!startRef || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    const float dx = endPos[0] - startPos[0];
    const float dz = endPos[2] - startPos[2];
    const float lenSqr = dx * dx + dz * dz;
    const float len = dtSqrt(lenSqr);
    float tCur = 0;
    float total = 0;
    float tOut = 0;
    unsigned int flagsOut = 0;
    float edge[3] = {0, 0, 0};
    dtPolyRef cur = startRef;
    dtPolyRef last = 0;
    dtPolyRef heightPoly = 0;

    for (int step = 0;; ++step)
    {
        // Outputs are written only after the loop, so this failure leaves them untouched.
        if (step == kMaxWalkSteps)
            return DT_FAILURE | DT_INVALID_PARAM;
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(cur, &tile, &poly);
        if (!filter->passFilter(poly))
        {
            tOut = tCur;
            total = FLT_MAX;
            flagsOut = poly->flags;
            // The hit lies on the edge where the ray left the previous polygon, so the height is
            // taken from that one. It is 0 if the start polygon itself is blocked.
            heightPoly = last;
            break;
        }

        // Sides of the ray line: c(v) = d x v for vertices relative to the start.
        const int nv = poly->vertCount;
        float rel[DT_VERTS_PER_POLYGON * 3];
        float side[DT_VERTS_PER_POLYGON];
        for (int i = 0; i < nv; ++i)
        {
            dtVsub(&rel[i * 3], &tile->verts[poly->verts[i] * 3], startPos);
            side[i] = dx * rel[i * 3 + 2] - dz * rel[i * 3 + 0];
        }

        float tNext = 1;
        // Holds when no edge is crossed before the end: the rest of the ray lies in this polygon.
        // With length 10 and 0.3 already covered, that is 7.
        float stepLen = len * (1 - tCur);
        dtPolyRef next = 0;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const float cj = side[j];
            const float ci = side[i];
            // Only edges that go from the positive to the negative side of the ray line are exits;
            // entry edges go the other way. The tolerance also keeps cj - ci above 1e-4, so the
            // division below is sound. A ray of zero length has all sides at 0, passes no edge
            // here and so never divides by lenSqr.
            if (!((cj > 1e-4f && ci <= 0) || (cj >= 0 && ci < -1e-4f)))
                continue;
            const float dvi = dx * rel[i * 3 + 0] + dz * rel[i * 3 + 2];
            const float dvj = dx * rel[j * 3 + 0] + dz * rel[j * 3 + 2];
            // Interpolates the projections of both vertices to the point where the side is 0. For
            // a ray of 10 along x and vertices j at (4,1) and i at (6,-1), the sides are 10 and
            // -10 and the projections 40 and 60, which gives 1000 / 20 / 100 = 0.5.
            const float s = ((cj * dvi - ci * dvj) / (cj - ci)) / lenSqr;
            // A ray through a vertex meets two edges at the same s. On such a tie an edge with a
            // link replaces one without, so the ray does not stop at the corner.
            if (s < tNext || (s == tNext && !next))
            {
                tNext = s;
                next = 0;
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                {
                    if (tile->links[k].edge == j)
                    {
                        next = tile->links[k].ref;
                        break;
                    }
                }
                stepLen = len * (s - tCur);
                // Kept beyond this polygon, because the hit normal is built from the last exit
                // edge.
                dtVsub(edge, &rel[i * 3], &rel[j * 3]);
            }
        }

        // Cost is ground distance times area cost: 4 units in an area of cost 2 add 8.
        total += stepLen * filter->m_areaCost[poly->getArea()];
        // An exit this close to the end counts as arrival, and t is set to exactly 1. Stops before
        // that have t at most 0.9999, which is why the later comparison with 1 can be exact.
        if (tNext > 0.9999f)
        {
            tOut = 1;
            flagsOut = poly->flags;
            heightPoly = cur;
            break;
        }
        // An exit behind the start would be negative, and t must not drop below 0.
        tCur = dtMax(0.0f, tNext);
        last = cur;
        if (!next)
        {
            tOut = tCur;
            flagsOut = 0;
            heightPoly = cur;
            break;
        }
        cur = next;
    }

    *t = tOut;
    if (hitNormal)
    {
        if (tOut == 1)
        {
            dtVset(hitNormal, 0, 0, 0);
        }
        else
        {
            dtVset(hitNormal, edge[2], 0, -edge[0]);
            dtVnormalize(hitNormal);
        }
    }
    if (hitFlags)
        *hitFlags = flagsOut;
    if (cost)
        *cost = total;
    if (hitHeight)
    {
        float hitPos[3];
        dtVlerp(hitPos, startPos, endPos, tOut);
        // If no surface height is found, the height of the ray itself at the hit is used.
        float h;
        *hitHeight = dtStatusSucceed(getPolyHeight(heightPoly, hitPos, &h)) ? h : hitPos[1];
    }
    return DT_SUCCESS;
}

namespace
{
// Collects the best polygon over all batches the mesh hands in, so its members are read only after
// the query has returned. It refers to the caller's filter and centre and must not outlive that
// call.
class FindNearestPolyQuery : public dtQueryCallback
{
public:
    FindNearestPolyQuery(const dtNavMeshQuery& query, const dtQueryFilter* filter, const float* center)
        : m_query(query), m_filter(filter), m_center(center)
    {
    }

    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!m_filter->passFilter(polys[i]))
                continue;
            float closest[3];
            m_query.closestPointOnPolyInTile(tile, polys[i], refs[i], m_center, closest);
            const float d = dtVdistSqr(m_center, closest);
            // The distance is in 3D, so a floor at the right height beats one directly above or
            // below. Of equally near polygons the first one stays.
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }

    const dtNavMeshQuery& m_query;
    const dtQueryFilter* m_filter;
    const float* m_center;
    float m_nearestDistanceSqr = FLT_MAX;
    dtPolyRef m_nearestRef = 0;
    float m_nearestPoint[3] = {0, 0, 0};
};
} // namespace

// Finding nothing is not an error of its own: the reference is then 0 and the point all zeros,
// while the status is that of the mesh query. Callers have to test the reference.
dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef,
    float* nearestPt) const
{
    FindNearestPolyQuery query(*this, filter, center);
    const dtStatus status = m_nav->queryPolygons(center, extents, &query);
    if (nearestRef)
        *nearestRef = query.m_nearestRef;
    if (nearestPt)
        dtVcopy(nearestPt, query.m_nearestPoint);
    return status;
}

// Spreads breadth-first from the start and collects polygons that do not overlap each other in 2D,
// so the result can be used as a flat map. The start comes first with parent 0, and each later
// entry names the polygon it was reached from.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter,
    dtPolyRef* resultRef, dtPolyRef* resultParent, int* resultCount, int maxResult) const
{
    *resultCount = 0;
    if (!startRef || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    dtNode* stack[kMaxStack];
    int nstack = 0;
    m_tinyNodePool->clear();
    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    startNode->pidxAndFlags = 0;
    startNode->setFlags(DT_NODE_CLOSED);
    startNode->id = startRef;
    stack[nstack++] = startNode;

    const float radiusSqr = dtSqr(radius);
    float pa[DT_VERTS_PER_POLYGON * 3];
    float pb[DT_VERTS_PER_POLYGON * 3];
    dtStatus status = DT_SUCCESS;
    int n = 0;
    if (n < maxResult)
    {
        resultRef[n] = startRef;
        if (resultParent)
            resultParent[n] = 0;
        ++n;
    }
    else
    {
        status |= DT_BUFFER_TOO_SMALL;
    }

    while (nstack)
    {
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;

        const dtPolyRef curRef = curNode->id;
        const dtMeshTile* curTile;
        const dtPoly* curPoly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);

        for (unsigned int i = curPoly->firstLink; i != DT_NULL_LINK; i = curTile->links[i].next)
        {
            const dtPolyRef neighbourRef = curTile->links[i].ref;
            if (!neighbourRef)
                continue;
            dtNode* neighbourNode = m_tinyNodePool->getNode(neighbourRef);
            if (!neighbourNode || (neighbourNode->flags() & DT_NODE_CLOSED))
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            m_nav->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
            if (neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !filter->passFilter(neighbourPoly))
                continue;

            float va[3], vb[3];
            if (dtStatusFailed(getPortalPoints(curRef, curPoly, curTile, neighbourRef, neighbourPoly, neighbourTile, va, vb)))
                continue;
            float tseg;
            // The portal decides, not the polygon: a neighbour counts only if the edge leading
            // into it comes within the radius.
            if (dtDistancePtSegSqr2D(centerPos, va, vb, tseg) > radiusSqr)
                continue;

            // Closed before the overlap test, so an overlapping polygon is never looked at again.
            neighbourNode->setFlags(neighbourNode->flags() | DT_NODE_CLOSED);
            neighbourNode->setPidx(m_tinyNodePool->getNodeIdx(curNode));

            const int npa = CopyPolyVerts(neighbourTile, neighbourPoly, pa);
            bool overlap = false;
            for (int j = 0; j < n; ++j)
            {
                const dtPolyRef pastRef = resultRef[j];
                bool connected = false;
                // Earlier results linked directly to the current polygon are accepted without the
                // overlap test. The others can reject the candidate, for example a ramp that winds
                // back above ground already collected.
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    if (curTile->links[k].ref == pastRef)
                    {
                        connected = true;
                        break;
                    }
                }
                if (connected)
                    continue;
                const dtMeshTile* pastTile;
                const dtPoly* pastPoly;
                m_nav->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                const int npb = CopyPolyVerts(pastTile, pastPoly, pb);
                if (dtOverlapPolyPoly2D(pa, npa, pb, npb))
                {
                    overlap = true;
                    break;
                }
            }
            if (overlap)
                continue;

            // With the list full the search still goes on and only the flag is set, so the count
            // stays at maxResult.
            if (n < maxResult)
            {
                resultRef[n] = neighbourRef;
                if (resultParent)
                    resultParent[n] = curRef;
                ++n;
            }
            else
            {
                status |= DT_BUFFER_TOO_SMALL;
            }
            // A polygon that finds the queue full has already been reported, but the search does
            // not continue through it.
            if (nstack < kMaxStack)
                stack[nstack++] = neighbourNode;
        }
    }
    *resultCount = n;
    return status;
}

// Walks the polygon's edges in one of two modes. With segmentRefs given, openings are returned as
// segments with the reference behind them; without it only walls are. The reference is checked by
// the lookup, so a bad one fails with a count of 0.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs,
    int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;

    int n = 0;
    dtStatus status = DT_SUCCESS;
    const bool storePortals = segmentRefs != nullptr;
    // Each segment takes six floats, its start and then its end. Once the buffer is full, further
    // segments are dropped and the status says so.
    auto store = [&](const float* a, const float* b, dtPolyRef segRef) {
        if (n >= maxSegments)
        {
            status |= DT_BUFFER_TOO_SMALL;
            return;
        }
        dtVcopy(&segmentVerts[n * 6 + 0], a);
        dtVcopy(&segmentVerts[n * 6 + 3], b);
        if (segmentRefs)
            segmentRefs[n] = segRef;
        n++;
    };

    dtSegInterval ints[kMaxIntervals];
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if (poly->neis[j] & DT_EXT_LINK)
        {
            // A border edge: the parts its links cover are portals, the gaps between them walls.
            int nints = 0;
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                const dtLink* link = &tile->links[k];
                if (link->edge != j || !link->ref)
                    continue;
                const dtMeshTile* neiTile;
                const dtPoly* neiPoly;
                m_nav->getTileAndPolyByRefUnsafe(link->ref, &neiTile, &neiPoly);
                if (filter->passFilter(neiPoly))
                    InsertInterval(ints, nints, kMaxIntervals, link->bmin, link->bmax, link->ref);
            }
            // Markers with reference 0 just outside both ends let the gap test below find walls
            // that touch a vertex. A link over 100 to 200 gives walls 0 to 100 and 200 to 255;
            // with no links the markers alone give one wall over the whole edge.
            InsertInterval(ints, nints, kMaxIntervals, -1, 0, 0);
            InsertInterval(ints, nints, kMaxIntervals, 255, 256, 0);

            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref)
                {
                    float a[3], b[3];
                    dtVlerp(a, vj, vi, ints[k].tmin / 255.0f);
                    dtVlerp(b, vj, vi, ints[k].tmax / 255.0f);
                    store(a, b, ints[k].ref);
                }
                const int imin = ints[k - 1].tmax;
                const int imax = ints[k].tmin;
                // Neighbouring intervals that meet leave no gap, so no wall of zero length is
                // stored.
                if (imin != imax)
                {
                    float a[3], b[3];
                    dtVlerp(a, vj, vi, imin / 255.0f);
                    dtVlerp(b, vj, vi, imax / 255.0f);
                    store(a, b, 0);
                }
            }
            continue;
        }

        dtPolyRef neiRef = 0;
        if (poly->neis[j])
            neiRef = m_nav->getPolyRefBase(tile) | (poly->neis[j] - 1u);
        if (storePortals)
        {
            store(vj, vi, neiRef);
            continue;
        }
        // When only walls are wanted, an edge to a neighbour that passes the filter is dropped,
        // while one to a rejected neighbour is stored as a wall.
        if (neiRef && filter->passFilter(&tile->polys[poly->neis[j] - 1]))
            continue;
        store(vj, vi, 0);
    }
    *segmentCount = n;
    return status;
}
