/*
 * Maintains a polygon path whose first entry belongs to the agent's position and whose last
 * belongs to its target. Local searches from either end return the polygons they visited, and the
 * three merge functions splice these into the stored array in place, within its capacity. Moves,
 * ray shortcuts and short replans all go through those merges, while setCorridor replaces the
 * whole path. findCorners then turns the path into steering points without changing it.
 */
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"

#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Index in `visited` of the earliest occurrence of `ref`, -1 if absent.
int FindVisited(const dtPolyRef* visited, int nvisited, dtPolyRef ref)
{
    for (int j = 0; j < nvisited; ++j)
        if (visited[j] == ref)
            return j;
    return -1;
}

// The last path polygon found in `visited`, with both indices.
bool FindLastShared(const dtPolyRef* path, int npath, const dtPolyRef* visited, int nvisited, int& furthestPath, int& furthestVisited)
{
    // Starting from the target end finds the match that lets the start merges cut away the most of
    // the old path.
    for (int i = npath - 1; i >= 0; --i)
    {
        const int j = FindVisited(visited, nvisited, path[i]);
        if (j >= 0)
        {
            furthestPath = i;
            furthestVisited = j;
            return true;
        }
    }
    return false;
}
} // namespace

// For path A B C D and visited A B E, the last shared polygon is B, so req = 2 and C D is kept,
// giving E B C D. The agent's new polygon thus comes first. Without a shared polygon the path
// stays as it was.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FindLastShared(path, npath, visited, nvisited, furthestPath, furthestVisited))
        return npath;

    // The visited polygons from the last back to the match, then the path beyond the match.
    const int req = nvisited - furthestVisited;
    const int orig = dtMin(furthestPath + 1, npath);
    int size = dtMax(0, npath - orig);
    // When the result would not fit, polygons are lost from the target end. If req alone exceeds
    // maxPath, size turns negative and the copies below are bounded separately.
    if (req + size > maxPath)
        size = maxPath - req;
    // The kept part has to move before the front is written, or the new entries could overwrite
    // it; memmove is needed because the ranges can overlap.
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(dtPolyRef));
    for (int i = 0; i < req && i < maxPath; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return dtMin(req + dtMax(size, 0), maxPath);
}

// Here the path is kept up to its first polygon that was visited, and the visited ones after the
// match are appended. For path A B C D and visited D C E, the match is C and the result is A B C
// E.
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int i = 0; i < npath; ++i)
    {
        const int j = FindVisited(visited, nvisited, path[i]);
        if (j >= 0)
        {
            furthestPath = i;
            furthestVisited = j;
            break;
        }
    }
    if (furthestPath < 0)
        return npath;

    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    // Either term can limit the copy: what is left in visited, or the room left in the path.
    const int count = dtMin(nvisited - vpos, maxPath - ppos);
    if (count > 0)
        std::memcpy(path + ppos, visited + vpos, static_cast<size_t>(count) * sizeof(dtPolyRef));
    return ppos + dtMax(count, 0);
}

// Visited runs from the agent forwards here, so it is copied in order. For path A B C D and
// visited A E D, the match is D, req = 2 and the result is A E D. A match at index 0 brings
// nothing new and leaves the path alone.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FindLastShared(path, npath, visited, nvisited, furthestPath, furthestVisited) || furthestVisited <= 0)
        return npath;

    // The visited polygons before the match, then the path from the match on.
    const int req = furthestVisited;
    const int orig = furthestPath;
    int size = dtMax(0, npath - orig);
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, static_cast<size_t>(size) * sizeof(dtPolyRef));
    for (int i = 0; i < req && i < maxPath; ++i)
        path[i] = visited[i];
    return dtMin(req + dtMax(size, 0), maxPath);
}

dtPathCorridor::dtPathCorridor(dtPathCorridor&& other) noexcept
    : m_mesh(other.m_mesh), m_path(other.m_path), m_npath(other.m_npath), m_maxPath(other.m_maxPath), m_flags(other.m_flags),
      m_stamp(other.m_stamp)
{
    dtVcopy(m_pos, other.m_pos);
    dtVcopy(m_target, other.m_target);
    // The source gives up the array; otherwise both destructors would free it.
    other.m_path = nullptr;
    other.m_npath = 0;
    other.m_maxPath = 0;
}

dtPathCorridor::~dtPathCorridor()
{
    freePath();
}

void dtPathCorridor::freePath()
{
    dtFree(m_path);
    m_path = nullptr;
    m_npath = 0;
    m_maxPath = 0;
}

bool dtPathCorridor::init(const dtNavMesh* mesh, int maxPath)
{
    if (maxPath <= 0)
        return false;
    // The new array is allocated before the old one is freed, so a failed call leaves the corridor
    // as it was.
    dtPolyRef* path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(maxPath)));
    if (!path)
        return false;
    freePath();
    m_mesh = mesh;
    m_path = path;
    m_maxPath = maxPath;
    m_npath = 0;
    m_flags = kValid;
    // m_mesh has to be set by now, because the stamp is read from it.
    SetPathStale(false);
    return true;
}

void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    dtVcopy(m_pos, pos);
    dtVcopy(m_target, pos);
    // Before init there is no array to write to, so only the positions, flags and stamp are set.
    if (m_maxPath > 0)
    {
        m_path[0] = ref;
        m_npath = 1;
    }
    m_flags = kValid;
    SetPathStale(false);
}

void dtPathCorridor::setToEnd()
{
    dtVcopy(m_pos, m_target);
    if (m_npath > 0)
    {
        // The target's polygon becomes the whole path, matching the position that was just moved
        // there.
        m_path[0] = m_path[m_npath - 1];
        m_npath = 1;
    }
}

void dtPathCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path, int count, bool partial)
{
    dtVcopy(m_target, target);
    // A path longer than the capacity loses its last polygons. The source must not overlap m_path,
    // since it is copied with memcpy.
    count = dtMin(count, m_maxPath);
    if (count > 0)
        std::memcpy(m_path, path, sizeof(dtPolyRef) * static_cast<size_t>(count));
    m_npath = dtMax(count, 0);
    // An empty path is marked invalid. The stamp is not touched here, unlike in init and reset.
    m_flags = static_cast<unsigned char>((m_npath > 0 ? kValid : 0) | (partial ? kPartial : 0));
    float h;
    // Puts the target on the surface of the last polygon; if the height query fails, the given
    // height stays.
    if (m_npath > 0 && dtStatusSucceed(query->getPolyHeight(m_path[m_npath - 1], m_target, &h)))
        m_target[1] = h;
}

dtStatus dtPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
    int maxCorners, const dtNavMeshQuery* query) const
{
    static const float kMinTargetDist = 1e-4f; // squared
    int ncorners = 0;
    const dtStatus status = query->findStraightPath(m_pos, m_target, m_path, m_npath, cornerVerts, cornerFlags, cornerPolys, &ncorners,
        maxCorners);
    // No corners, or a failed search, is reported as success with a count of zero, so callers have
    // to look at the count.
    if (ncorners == 0 || dtStatusFailed(status))
    {
        *cornerCount = 0;
        return DT_SUCCESS;
    }

    // Corners on top of the agent are already reached, except the start of a link it must take.
    int skip = 0;
    // The limit is squared, so a corner within 0.01 units on the ground plane counts as reached.
    // The count can drop to zero here as well.
    while (skip < ncorners && !(cornerFlags[skip] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
        dtVdist2DSqr(&cornerVerts[skip * 3], m_pos) < kMinTargetDist)
        ++skip;
    if (skip > 0)
    {
        ncorners -= skip;
        // The three arrays run in parallel and must shift by the same number of entries, with
        // three floats per corner in the first.
        std::memmove(cornerVerts, cornerVerts + skip * 3, sizeof(float) * 3 * static_cast<size_t>(ncorners));
        std::memmove(cornerFlags, cornerFlags + skip, static_cast<size_t>(ncorners));
        std::memmove(cornerPolys, cornerPolys + skip, sizeof(dtPolyRef) * static_cast<size_t>(ncorners));
    }

    // Steering looks no further than the next link.
    for (int i = 0; i < ncorners; ++i)
    {
        if (cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
        {
            // The link's start is kept as the last corner, and whatever follows it is cut.
            ncorners = i + 1;
            break;
        }
    }
    *cornerCount = ncorners;
    // Only the partial bit of the search's status is passed on.
    return DT_SUCCESS | (status & DT_PARTIAL_RESULT);
}

void dtPathCorridor::optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    static const int kMaxRes = 32;
    if (m_npath == 0)
        return;
    dtPolyRef res[kMaxRes];
    // t starts at 0 so that a raycast which writes nothing fails the test below.
    float t = 0, hitPos[3], norm[3];
    int nres = 0;
    query->raycast(m_path[0], m_pos, next, filter, &t, hitPos, norm, res, &nres, kMaxRes);
    // t nears or passes 1 only when the ray gets to next unobstructed, and a ray that stays in one
    // polygon has nothing to shorten.
    if (nres > 1 && t > 0.99f)
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    static const int kMaxIter = 8;
    static const int kMaxRes = 8;
    // With fewer than three polygons there is nothing between the two ends to replace.
    if (m_npath < 3)
        return false;
    dtPolyRef res[kMaxRes];
    int nres = 0;
    query->initSlicedFindPath(m_path[0], m_path[m_npath - 1], m_pos, m_target, filter);
    // The search gets only 8 iterations, so it may well not reach the target. Finalizing against
    // the current path yields a route to a polygon on that path, which the merge can join. This
    // uses the query's sliced search state, so no other sliced search may be in progress on it.
    query->updateSlicedFindPath(kMaxIter, nullptr);
    const dtStatus status = query->finalizeSlicedFindPathPartial(m_path, m_npath, res, &nres, kMaxRes);
    if (dtStatusSucceed(status) && nres > 0)
    {
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
        // True means the search gave a result, even if the merge found nothing to change.
        return true;
    }
    return false;
}

bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef linkRef, float* startPos, float* endPos, const dtNavMeshQuery* query)
{
    dtPolyRef prevRef = 0;
    int npos = 0;
    while (npos < m_npath && m_path[npos] != linkRef)
    {
        prevRef = m_path[npos];
        ++npos;
    }
    // A link with nothing after it leads nowhere the corridor knows.
    if (npos >= m_npath - 1)
        return false;

    // Drops everything up to and including the link: for A B L C D with link L, npos = 2 and C D
    // remains.
    m_npath -= npos + 1;
    std::memmove(m_path, m_path + npos + 1, sizeof(dtPolyRef) * static_cast<size_t>(m_npath));
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    // prevRef tells from which side the link is entered, and so which of its ends is the start.
    if (dtStatusSucceed(mesh->getOffMeshConnectionPolyEndPoints(prevRef, linkRef, startPos, endPos)))
    {
        dtVcopy(m_pos, endPos);
        return true;
    }
    return false;
}

// Moves one end of the corridor (the position, or the target) over the surface from the polygon at
// that end and splices the visited polygons in on that side.
void dtPathCorridor::moveEnd(bool start, const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    static const int kMaxVisited = 16;
    float* end = start ? m_pos : m_target;
    // Only an exactly equal ground position is skipped; a change in height alone does not count as
    // a move.
    if (m_npath == 0 || dtVdist2DSqr(end, npos) == 0.0f)
        return;
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const dtPolyRef from = start ? m_path[0] : m_path[m_npath - 1];
    if (dtStatusFailed(query->moveAlongSurface(from, end, npos, filter, result, visited, &nvisited, kMaxVisited)))
    {
        // The end and the path keep their old values here; only the valid flag shows that the move
        // failed.
        SetPathValid(false);
        return;
    }
    // The merge comes before the height query, because it brings the polygon reached by the move
    // to this end of the path.
    m_npath = start ? dtMergeCorridorStartMoved(m_path, m_npath, m_maxPath, visited, nvisited)
                    : dtMergeCorridorEndMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    // Starting from the old height means a failed query leaves a usable value.
    float h = end[1];
    query->getPolyHeight(start ? m_path[0] : m_path[m_npath - 1], result, &h);
    result[1] = h;
    dtVcopy(end, result);
}

void dtPathCorridor::movePosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    moveEnd(true, npos, query, filter);
}

void dtPathCorridor::moveTargetPosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    moveEnd(false, npos, query, filter);
}
