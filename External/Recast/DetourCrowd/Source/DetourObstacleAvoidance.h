#pragma once
// Chooses one agent's velocity for one step: candidates sampled in rings around the biased desired
// velocity are scored against the nearby agents (circles) and walls (segments), and the search
// refines around the best at half the radius.

struct dtObstacleAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float unused;
    float horizTime;
    unsigned char gridSize;
    unsigned char adaptiveDivs;
    unsigned char adaptiveRings;
    unsigned char adaptiveDepth;
};

// The crowd's defaults for every parameter set.
dtObstacleAvoidanceParams dtDefaultObstacleAvoidanceParams();

struct dtObstacleCircle
{
    float p[3];
    float vel[3];
    float rad;
    float weight; // the share of the avoidance this agent takes: 1 full, 0.5 shared, 0 none
    float dvel[3];
    float dp[3];
    float np[3];
};

struct dtObstacleSegment
{
    float p[3], q[3];
    bool touch;
};

class dtObstacleAvoidanceQuery
{
public:
    static const int kMaxCircles = 8;
    static const int kMaxSegments = 8;
    static const int kMaxPatternDivs = 32;
    static const int kMaxPatternRings = 4;

    dtObstacleAvoidanceQuery() = default;

    void reset() { m_ncircles = m_nsegments = 0; }
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);

    void prepare(const float* pos, const float* dvel, float vmax, const dtObstacleAvoidanceParams* params);
    float processSample(const float* vcand, float cs, const float* pos, float rad, const float* vel, const float* dvel) const;
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel,
        const dtObstacleAvoidanceParams* params);

    int getObstacleCircleCount() const { return m_ncircles; }
    const dtObstacleCircle* getObstacleCircle(int i) const { return &m_circles[i]; }
    int getObstacleSegmentCount() const { return m_nsegments; }
    const dtObstacleSegment* getObstacleSegment(int i) const { return &m_segments[i]; }

private:
    dtObstacleAvoidanceParams m_params{};
    float m_invHorizTime = 0;
    float m_invVmax = 0;
    dtObstacleCircle m_circles[kMaxCircles];
    dtObstacleSegment m_segments[kMaxSegments];
    int m_ncircles = 0;
    int m_nsegments = 0;
};

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
