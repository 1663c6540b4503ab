/*
 * Scores candidate velocities by a weighted sum of penalties and returns the cheapest. Obstacles
 * are added first; sampleVelocityAdaptive then calls prepare, which fills in the directions, touch
 * flags and reciprocals that processSample reads for each candidate. The obstacles stay in the
 * object between calls, so reset has to come before another agent's obstacles are added.
 */
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Zero when u and v are parallel on the xz plane; otherwise the sign tells on which side of u the
// vector v lies.
float Perp2D(const float* u, const float* v)
{
    return u[2] * v[0] - u[0] * v[2];
}

// Time at which a circle of radius r moving with v from the origin first touches a circle at c.
bool SweepCircleCircle(const float* c0, float r0, const float* v, const float* c1, float r1, float& tmin, float& tmax)
{
    static const float kEps = 0.0001f;
    float s[3];
    dtVsub(s, c1, c0);
    const float r = r0 + r1;
    // Solves |s - v * t| = r as a quadratic in t. With the centres 5 apart, r = 1 and a speed of 2
    // straight at the other circle, a = 4, b = 10, c = 24 and d = 4, so tmin = 2 and tmax = 3.
    const float c = dtVdot2D(s, s) - r * r;
    const float a = dtVdot2D(v, v);
    // With almost no relative motion there is no useful contact time, and the divisions by a below
    // would blow up.
    if (a < kEps)
        return false;
    const float b = dtVdot2D(v, s);
    const float d = b * b - a * c;
    if (d < 0.0f)
        return false;
    const float rd = dtSqrt(d);
    tmin = (b - rd) / a;
    tmax = (b + rd) / a;
    return true;
}

bool IsectRaySeg(const float* ap, const float* u, const float* bp, const float* bq, float& t)
{
    float v[3], w[3];
    dtVsub(v, bq, bp);
    dtVsub(w, ap, bp);
    const float d = Perp2D(u, v);
    if (std::fabs(d) < 1e-6f)
        return false;
    // t counts in multiples of u, so passing a velocity gives a time. It has no upper limit here;
    // the caller takes the minimum with its horizon.
    t = Perp2D(v, w) / d;
    if (t < 0)
        return false;
    const float s = Perp2D(u, w) / d;
    return s >= 0 && s <= 1;
}
} // namespace

dtObstacleAvoidanceParams dtDefaultObstacleAvoidanceParams()
{
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.7f;
    p.weightDesVel = 0.2f;
    p.weightCurVel = 0.1f;
    p.weightSide = 0.8f;
    p.weightToi = 1.0f;
    p.unused = 0.0f;
    p.horizTime = 2.0f;
    p.gridSize = 0;
    // These three give 7 * 3 + 1 = 22 candidates per level and 3 levels, so at most 66 are scored
    // per call.
    p.adaptiveDivs = 7;
    p.adaptiveRings = 3;
    p.adaptiveDepth = 3;
    return p;
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    // The memory comes from dtAlloc, so the object is built with placement new and has to be
    // released through dtFreeObstacleAvoidanceQuery, not delete.
    void* mem = dtAlloc(sizeof(dtObstacleAvoidanceQuery));
    return mem ? new (mem) dtObstacleAvoidanceQuery : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    if (!query)
        return;
    query->~dtObstacleAvoidanceQuery();
    dtFree(query);
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel)
{
    // Circles beyond the limit are dropped without notice, so the order of adding decides which
    // ones count.
    if (m_ncircles >= kMaxCircles)
        return;
    dtObstacleCircle& c = m_circles[m_ncircles++];
    dtVcopy(c.p, pos);
    c.rad = rad;
    c.weight = weight;
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_nsegments >= kMaxSegments)
        return;
    dtObstacleSegment& s = m_segments[m_nsegments++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
}

void dtObstacleAvoidanceQuery::prepare(const float* pos, const float* dvel, float vmax, const dtObstacleAvoidanceParams* params)
{
    for (int i = 0; i < m_ncircles; ++i)
    {
        dtObstacleCircle& c = m_circles[i];
        dtVsub(c.dp, c.p, pos);
        // A neighbour at the same spot gives no direction, so the x axis stands in and the
        // normalisation has a length to divide by.
        if (dtVlenSqr(c.dp) < 1e-5f)
            c.dp[0] = 1.0f;
        dtVnormalize(c.dp);
        float dv[3];
        dtVsub(dv, c.dvel, dvel);
        // The side to pass on follows the relative desired velocity.
        if (dv[0] * c.dp[2] - dv[2] * c.dp[0] < 0.01f)
        {
            c.np[0] = -c.dp[2];
            c.np[2] = c.dp[0];
        }
        else
        {
            c.np[0] = c.dp[2];
            c.np[2] = -c.dp[0];
        }
        c.np[1] = 0;
    }
    for (int i = 0; i < m_nsegments; ++i)
    {
        dtObstacleSegment& s = m_segments[i];
        float t;
        // The limit is squared, so touch means the agent's centre is within 0.01 units of the
        // wall.
        s.touch = dtDistancePtSegSqr2D(pos, s.p, s.q, t) < 1e-4f;
    }
    m_params = *params;
    m_invHorizTime = 1.0f / m_params.horizTime;
    // vmax must not be zero here; sampleVelocityAdaptive returns before calling prepare when it is
    // tiny.
    m_invVmax = 1.0f / vmax;
}

float dtObstacleAvoidanceQuery::processSample(const float* vcand, float /*cs*/, const float* pos, float rad, const float* vel,
    const float* dvel) const
{
    float side = 0;
    float tmin = m_params.horizTime;
    for (int i = 0; i < m_ncircles; ++i)
    {
        const dtObstacleCircle& c = m_circles[i];
        // The velocity this agent expects the other to keep, given how much of the avoidance it takes.
        float vother[3], vab[3];
        dtVsub(vother, c.vel, vel);
        // Blends from this agent's velocity towards the other's. For 2 and -2 along one axis, a
        // weight of 0.5 gives 0 and a weight of 1 gives the other's full -2.
        dtVmad(vother, vel, vother, c.weight);
        dtVsub(vab, vcand, vother);

        // Each circle adds between 0 and 1. The smaller term wins, so a candidate pays only if it
        // moves to the np side and is not heading clearly away from the circle.
        side += dtClamp(dtMin(0.5f + 0.5f * dtVdot2D(c.dp, vab), 2.0f * dtVdot2D(c.np, vab)), 0.0f, 1.0f);

        float htmin = 0, htmax = 0;
        if (!SweepCircleCircle(pos, rad, vab, c.p, c.rad, htmin, htmax))
            continue;
        // Already overlapping: push apart soon rather than immediately.
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    if (m_ncircles)
        side /= static_cast<float>(m_ncircles);

    float ts = m_params.horizTime;
    for (int i = 0; i < m_nsegments; ++i)
    {
        const dtObstacleSegment& s = m_segments[i];
        float htmin = 0;
        if (s.touch)
        {
            float sdir[3], snorm[3];
            dtVsub(sdir, s.q, s.p);
            snorm[0] = -sdir[2];
            snorm[1] = 0;
            snorm[2] = sdir[0];
            // The normal's direction depends on the order of p and q, so a touched wall blocks one
            // side only. A dot product of zero or more counts as a hit at time 0, and as no hit
            // can come sooner the loop ends.
            if (dtVdot2D(snorm, vcand) < 0.0f)
                continue;
            ts = 0.0f;
            break;
        }
        if (!IsectRaySeg(pos, vcand, s.p, s.q, htmin))
            continue;
        ts = dtMin(ts, htmin);
    }
    // Walls count half as urgent as agents.
    tmin = dtMin(tmin, ts * 2.0f);

    const float vpen = m_params.weightDesVel * (dtVdist2D(vcand, dvel) * m_invVmax);
    const float vcpen = m_params.weightCurVel * (dtVdist2D(vcand, vel) * m_invVmax);
    const float spen = m_params.weightSide * side;
    // The 0.1 bounds the penalty: with weightToi = 1 an immediate hit costs 10, while a clear
    // horizon costs 1 / 1.1, about 0.91.
    const float tpen = m_params.weightToi * (1.0f / (0.1f + tmin * m_invHorizTime));
    return vpen + vcpen + spen + tpen;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
    float* nvel, const dtObstacleAvoidanceParams* params)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        dtVcopy(nvel, dvel);
        return 0;
    }
    // nvel is cleared before dvel and vel are read, so it must not share storage with either.
    dtVset(nvel, 0, 0, 0);
    if (vmax < 1e-5f)
        return 0;
    prepare(pos, dvel, vmax, params);

    // Both clamps keep the pattern within pat, which holds 32 * 4 points plus the centre.
    const int ndivs = dtClamp(static_cast<int>(params->adaptiveDivs), 1, kMaxPatternDivs);
    const int nrings = dtClamp(static_cast<int>(params->adaptiveRings), 1, kMaxPatternRings);
    const int depth = params->adaptiveDepth;

    float pat[(kMaxPatternDivs * kMaxPatternRings + 1) * 2];
    int npat = 0;
    pat[npat * 2 + 0] = 0;
    pat[npat * 2 + 1] = 0;
    ++npat;
    const float da = (1.0f / static_cast<float>(ndivs)) * 3.14159265f * 2.0f;
    const float dang = std::atan2(dvel[2], dvel[0]);
    for (int j = 0; j < nrings; ++j)
    {
        const float r = static_cast<float>(nrings - j) / static_cast<float>(nrings);
        // Odd rings are turned by half a step, so their points fall between the directions of the
        // rings next to them.
        float a = dang + ((j & 1) ? 0.5f : 0.0f) * da;
        for (int k = 0; k < ndivs; ++k)
        {
            pat[npat * 2 + 0] = std::cos(a) * r;
            pat[npat * 2 + 1] = std::sin(a) * r;
            ++npat;
            a += da;
        }
    }

    // With vmax = 4, velBias = 0.7 and a desired speed of 4, the centre lies at 2.8 and the radius
    // is 1.2, so the outer ring just reaches 4. The 0.001 in limitSqr keeps rounding from
    // rejecting that point.
    float cr = vmax * (1.0f - params->velBias);
    float res[3] = {dvel[0] * params->velBias, 0, dvel[2] * params->velBias};
    int ns = 0;
    const float limitSqr = dtSqr(vmax + 0.001f);
    // With a depth of 0 nothing is scored and the biased desired velocity is returned as it is.
    for (int level = 0; level < depth; ++level)
    {
        float minPenalty = FLT_MAX;
        float bvel[3] = {0, 0, 0};
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {res[0] + pat[i * 2 + 0] * cr, 0, res[2] + pat[i * 2 + 1] * cr};
            if (dtSqr(vcand[0]) + dtSqr(vcand[2]) > limitSqr)
                continue;
            const float penalty = processSample(vcand, cr / 10, pos, rad, vel, dvel);
            ++ns;
            // The strict comparison keeps the earlier candidate on a tie, and the centre of the
            // pattern comes first.
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                dtVcopy(bvel, vcand);
            }
        }
        dtVcopy(res, bvel);
        cr *= 0.5f;
    }
    dtVcopy(nvel, res);
    nvel[1] = 0;
    return ns;
}
