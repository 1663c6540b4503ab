#pragma once
// The wall segments nearest an agent, which the avoidance treats as obstacles.

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

class dtLocalBoundary
{
public:
    static const int kMaxSegments = 8;
    struct Segment
    {
        float s[6]; // p then q
        float d; // squared 2D distance from the centre
    };

    dtLocalBoundary() { reset(); }
    void reset();
    void addSegment(float d, const float* segment);
    void update(dtPolyRef ref, const float* pos, float range, const dtNavMeshQuery* query, const dtQueryFilter* filter);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_nsegs; }
    const float* getSegment(int i) const { return m_segs[i].s; }
    float getSegmentDistance(int i) const { return m_segs[i].d; }

private:
    float m_center[3];
    Segment m_segs[kMaxSegments];
    int m_nsegs;
};
