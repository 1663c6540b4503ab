#pragma once

// The baked light-probe set of a scene: probe positions with nine RGB spherical-harmonics
// coefficients each, the tetrahedral cells between them and the outer cells that extend each hull
// face outwards along per-probe hull rays. A renderer's position is located by walking from cell to
// neighbouring cell, starting where the renderer was found last time.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Renderer;

enum { kLightProbeCoefficientCount = 27 };

// Nine coefficients L0..L8, each as (red, green, blue), in the light manager's `sh` order.
struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];
};

struct Tetrahedron
{
    // An outer cell uses the first three; its fourth is -1 (solved with a cubic) or another
    // negative value (solved with a quadratic).
    int32_t indices[4];
    // Neighbour k lies across the face opposite vertex k; an outer cell's neighbour 3 is the inner
    // cell behind its hull face.
    int32_t neighbors[4];
    // 3x3 part by columns, then a column of three. Inner cell: the inverse of the matrix with columns
    // V0 - V3, V1 - V3, V2 - V3. Outer cell: turns a position into the polynomial coefficients (a, b, c).
    float matrix[12];
};

struct LightProbeData
{
    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeCoefficients> coefficients;
    dynamic_array<Tetrahedron> tetrahedra;
    dynamic_array<Vector3f> hullRays;
};

// Fills the cells from inner tetrahedra given as four probe indices each: their inverse matrices,
// the neighbours, one outer cell per hull face with its polynomial, and the hull rays (from the mean
// of the hull probes out through each hull probe, zero elsewhere). False, leaving no cells, when an
// index is out of range, a tetrahedron is flat, a face is shared by more than two cells, the hull is
// not closed, or a probe has no coefficients.
bool BuildLightProbeCells(LightProbeData& data, const int32_t* innerIndices, int tetrahedronCount);

void GetBarycentricCoordinates(const dynamic_array<Vector3f>& positions, const Vector3f& p, const Tetrahedron& cell,
                               Vector4f& weights);
void GetBarycentricCoordinatesForOuterCell(const dynamic_array<Vector3f>& positions,
                                           const dynamic_array<Vector3f>& hullRays, const Vector3f& p,
                                           const Tetrahedron& cell, Vector4f& weights, float& t);
// Walks from tetIndex (0 when outside the cells) to the cell holding p; at most one step per cell.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& p, int& tetIndex, Vector4f& weights,
                                       float& t, int& steps);
void InterpolateLightProbeCoefficients(const dynamic_array<LightProbeCoefficients>& coefficients,
                                       const Tetrahedron& cell, const Vector4f& weights,
                                       float out[kLightProbeCoefficientCount]);

// Probe sets have no class registration and no stored form: one is built in code, owned by whoever
// builds it, and handed to the lightmap settings (LightmapSettings::SetBuiltLightProbes).
class LightProbes : public NamedObject
{
public:
    static const char* GetClassStringStatic() { return "LightProbes"; }

    explicit LightProbes(MemLabelId label = kMemDefault, ObjectCreationMode mode = kObjectCreateLocked)
        : NamedObject(label, mode)
    {
    }
    ~LightProbes() override {}

    LightProbeData& GetData() { return m_Data; }
    const LightProbeData& GetData() const { return m_Data; }
    int GetTetrahedraCount() const { return int(m_Data.tetrahedra.size()); }

    // Zero coefficients and tetIndex -1 without cells. A tetIndex outside the cells starts from the
    // renderer's remembered cell, which then takes the cell found.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer,
                                   float coefficients[kLightProbeCoefficientCount], int& tetIndex, Vector4f& weights,
                                   float& t) const;
    static void GetInterpolatedLightProbe(const LightProbeData& data, const Vector3f& position, Renderer* renderer,
                                          float coefficients[kLightProbeCoefficientCount], int& tetIndex,
                                          Vector4f& weights, float& t);

private:
    LightProbeData m_Data;
};

// The scene's probe set (the lightmap settings') when it has cells to blend, or null.
LightProbes* GetSceneLightProbes();
// Whether the renderer blends the scene's probes: a renderer component with its flag set, never an
// intermediate renderer.
bool RendererUsesLightProbes(const BaseRenderer* renderer);
