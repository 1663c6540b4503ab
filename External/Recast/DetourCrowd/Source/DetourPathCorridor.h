/*
 * Holds the corridor's state and the small rules for reading it. init has to succeed before a path
 * can be stored, and reset or setCorridor then fills it. Validity, partiality and staleness are
 * tracked separately: the first two are flag bits, while staleness is worked out from the stamp on
 * each request.
 */
#pragma once
// An agent's corridor: the polygons from its position to its target, kept up to date as both move
// and shortened when a straighter way shows up; the stamp ties it to the mesh's change counter.

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

class dtPathCorridor
{
public:
    static const unsigned char kValid = 1;
    static const unsigned char kPartial = 2;

    dtPathCorridor() = default;
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    // The corridor owns its array, so a plain copy would lead to a double free.
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;
    // Moving hands the path array over (the crowd relocates agents when it grows).
    dtPathCorridor(dtPathCorridor&& other) noexcept;

    bool init(const dtNavMesh* mesh, int maxPath);
    void freePath();
    void reset(dtPolyRef ref, const float* pos);
    void setToEnd();
    void setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path, int count, bool partial);

    dtStatus findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
        int maxCorners, const dtNavMeshQuery* query) const;
    void optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef linkRef, float* startPos, float* endPos, const dtNavMeshQuery* query);
    void movePosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter);

    void SetPathValid(bool on) { setFlag(kValid, on); }
    void SetPathPartial(bool on) { setFlag(kPartial, on); }
    bool isPathValid() const { return (m_flags & kValid) != 0; }
    bool isPathPartial() const { return (m_flags & kPartial) != 0; }
    // A stamp of 0 always reads as stale. Otherwise any difference counts: stamp 5 against counter
    // 6 is stale.
    bool isPathStale() const { return m_stamp == 0 || !m_mesh || m_stamp != m_mesh->getChangeCounter(); }
    // Without a mesh the stamp stays 0, so passing false cannot make such a corridor fresh.
    void SetPathStale(bool stale) { m_stamp = stale || !m_mesh ? 0 : m_mesh->getChangeCounter(); }
    // Stores a counter value chosen by the caller, where SetPathStale(false) takes the mesh's
    // current one.
    void setStamp(unsigned int stamp) { m_stamp = stamp; }
    unsigned int getStamp() const { return m_stamp; }

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    // An empty path gives 0, the null polygon reference, as does getLastPoly.
    dtPolyRef getFirstPoly() const { return m_npath ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_npath ? m_path[m_npath - 1] : 0; }
    // Points into the corridor's own array, so it is null before init and dangles after freePath
    // or another init.
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_npath; }
    int getMaxPath() const { return m_maxPath; }

private:
    void moveEnd(bool start, const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // The bit operations promote to int, hence the cast back.
    void setFlag(unsigned char bit, bool on) { m_flags = static_cast<unsigned char>(on ? m_flags | bit : m_flags & ~bit); }

    float m_pos[3] = {0, 0, 0};
    float m_target[3] = {0, 0, 0};
    const dtNavMesh* m_mesh = nullptr;
    // Owned, allocated with dtAlloc, with room for m_maxPath entries of which the first m_npath
    // are in use.
    dtPolyRef* m_path = nullptr;
    int m_npath = 0;
    int m_maxPath = 0;
    unsigned char m_flags = 0;
    // The mesh's change counter when the path was last known to fit it, or 0 for stale.
    unsigned int m_stamp = 0;
};

// Splice a local search's visited polygons into a corridor; each returns the new count.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
// Expects visited to start at the old target's polygon and end at the new one.
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
// Expects visited to lead from the agent towards the target, in path order.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
