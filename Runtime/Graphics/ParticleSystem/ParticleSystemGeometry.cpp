#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"

namespace
{
constexpr float kDegToRad = 0.0174533f;
constexpr float kQuarterPi = 0.7853982f;

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// Texture rectangle of the current and the next sheet cell, and the blend between them.
struct SheetCell
{
    float u0, u1, vB, vT;
    float nu0, nu1, nvB, nvT;
    float blend;
};

inline void CellRect(const ParticleSystemGeomConstInputData& c, uint32_t idx, float& u0, float& u1, float& vB, float& vT)
{
    const uint32_t tilesX = uint32_t(c.numTilesX);
    const uint32_t col = idx % tilesX;
    const uint32_t row = idx / tilesX;
    u0 = c.invTilesX * float(col);
    u1 = c.invTilesX + u0;
    vB = (1.0f - c.invTilesY) - c.invTilesY * float(row);
    vT = c.invTilesY + vB;
}

inline SheetCell SheetCellOf(const ParticleSystemGeomConstInputData& c, const float* sheetIndex, uint32_t i)
{
    SheetCell cell;
    if (!c.usesSheetIndex)
    {
        cell.u0 = cell.nu0 = 0.0f;
        cell.u1 = cell.nu1 = 1.0f;
        cell.vB = cell.nvB = 0.0f;
        cell.vT = cell.nvT = 1.0f;
        cell.blend = 0.0f;
        return cell;
    }
    // A NaN sheet index (from a NaN frame curve or cycle count) draws the first cell: converted
    // plainly it would be undefined.
    const float f = sheetIndex[i] >= 0.0f && sheetIndex[i] <= 1.0f ? sheetIndex[i] * c.numTiles : 0.0f;
    const uint32_t idx = uint32_t(f);
    CellRect(c, idx, cell.u0, cell.u1, cell.vB, cell.vT);
    // No wrap-around: the cell after the last lies one row below the sheet.
    CellRect(c, idx + 1, cell.nu0, cell.nu1, cell.nvB, cell.nvT);
    cell.blend = f - float(idx);
    return cell;
}

inline void WriteVertex(ParticleSystemVertex& v, const Vector3f& position, const Vector3f& normal, ColorRGBA32 color,
                        float u, float vv, float nu, float nv, float blend)
{
    v.vert = position;
    v.normal = normal;
    v.color = color;
    v.uv = Vector2f(u, vv);
    v.tangent = Vector4f(nu, nv, blend, 0.0f);
}

inline void WriteQuad(ParticleSystemVertex* out, const Vector3f* corners, const Vector3f* normals, ColorRGBA32 color,
                      const SheetCell& s)
{
    WriteVertex(out[0], corners[0], normals[0], color, s.u0, s.vT, s.nu0, s.nvT, s.blend);
    WriteVertex(out[1], corners[1], normals[1], color, s.u1, s.vT, s.nu1, s.nvT, s.blend);
    WriteVertex(out[2], corners[2], normals[2], color, s.u1, s.vB, s.nu1, s.nvB, s.blend);
    WriteVertex(out[3], corners[3], normals[3], color, s.u0, s.vB, s.nu0, s.nvB, s.blend);
}
} // namespace

ParticleSystemCameraInput GetParticleCameraInput(const Camera& camera)
{
    ParticleSystemCameraInput input;
    input.velocity = camera.GetVelocity();
    input.farPlaneWidth = camera.CalculateFarPlaneWorldSpaceLength();
    input.farClip = camera.GetFar();
    input.orthographic = camera.GetOrthographic();
    return input;
}

void BuildGeomConstInputData(ParticleSystemGeomConstInputData& out, const Matrix4x4f& viewMatrix,
                             const ParticleSystemCameraInput& camera, const ParticleSystemRendererData& data,
                             int numTilesX, int numTilesY, bool usesSheetIndex)
{
    out.viewMatrix = viewMatrix;
    out.cameraVelocity = Rotate(viewMatrix, camera.velocity);
    if (camera.orthographic)
    {
        out.maxSizePerDepth = 0.0f;
        out.maxSizeConstant = camera.farPlaneWidth * data.maxParticleSize;
    }
    else
    {
        out.maxSizePerDepth = -(camera.farPlaneWidth * data.maxParticleSize) / camera.farClip;
        out.maxSizeConstant = 0.0f;
    }
    out.numTilesX = numTilesX;
    out.numTilesY = numTilesY;
    out.numTiles = float(numTilesX * numTilesY);
    out.invTilesX = 1.0f / float(numTilesX);
    out.invTilesY = 1.0f / float(numTilesY);

    Vector3f xs(-1.0f, 0.0f, 0.0f);
    Vector3f ys(0.0f, 0.0f, 1.0f);
    if (data.renderMode == kParticleRenderVerticalBillboard)
    {
        ys = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f c = Rotate(viewMatrix, Vector3f(0.0f, 0.0f, 1.0f));
        xs = NormalizeSafe(Vector3f(c.z, 0.0f, -c.x));
    }
    out.xSpan = Rotate(viewMatrix, xs);
    out.ySpan = Rotate(viewMatrix, ys);

    Matrix4x4f cameraToWorld;
    InvertMatrix4x4_General3D(viewMatrix.GetPtr(), cameraToWorld.GetPtr());
    const float a = data.normalDirection * 90.0f * kDegToRad;
    const bool billboard = data.renderMode == kParticleRenderBillboard;
    out.normalBend = (billboard ? 0.70710677f : 1.0f) * std::cos(a);
    Vector3f n(0.0f, 0.0f, 1.0f);
    if (data.renderMode == kParticleRenderHorizontalBillboard || data.renderMode == kParticleRenderVerticalBillboard)
        n = Rotate(viewMatrix, NormalizeSafe(Cross(out.xSpan, out.ySpan)));
    out.baseNormal = std::sin(a) * Rotate(cameraToWorld, n);
    out.usesSheetIndex = usesSheetIndex;
}

template<ParticleSystemRenderMode mode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& c,
                              const ParticleSystemRendererData& data, const ParticleSystemParticles& ps,
                              const ParticleSystemParticlesTempData& temp, uint32_t begin, uint32_t end,
                              const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld)
{
    const Vector3f c0 = cameraToWorld.GetAxisX();
    const Vector3f c1 = cameraToWorld.GetAxisY();
    const Vector3f* position = ps.position.data();
    const float* rotation = ps.rotation.data();
    const ColorRGBA32* colors = temp.color;
    const float* sizes = temp.size;
    const float* sheetIndex = temp.sheetIndex;
    Vector3f corners[4];
    Vector3f normals[4];
    for (uint32_t i = begin; i < end; ++i, out += 4)
    {
        const Vector3f vp = modelView.MultiplyPoint3(position[i]);
        const float size = sizes[i];
        const float limit = c.maxSizePerDepth * vp.z + c.maxSizeConstant;
        const float h = (limit < size ? limit : size) * 0.5f;
        const SheetCell cell = SheetCellOf(c, sheetIndex, i);

        if constexpr (mode == kParticleRenderBillboard)
        {
            const float cs = std::cos(rotation[i]);
            const float sn = std::sin(rotation[i]);
            const Vector3f d0(sn - cs, sn + cs, 0.0f);
            const Vector3f d1(sn + cs, cs - sn, 0.0f);
            corners[0] = vp + h * d0;
            corners[1] = vp + h * d1;
            corners[2] = vp - h * d0;
            corners[3] = vp - h * d1;
            const Vector3f n0 = c.normalBend * (d0.x * c0 + d0.y * c1);
            const Vector3f n1 = c.normalBend * (d1.x * c0 + d1.y * c1);
            normals[0] = c.baseNormal + n0;
            normals[1] = c.baseNormal + n1;
            normals[2] = c.baseNormal - n0;
            normals[3] = c.baseNormal - n1;
        }
        else if constexpr (mode == kParticleRenderStretched)
        {
            const Vector3f vel = modelView.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]);
            const Vector3f v = vel - data.cameraVelocityScale * c.cameraVelocity;
            const float sqrSpeed = SqrMagnitude(v);
            Vector3f tail = vp;
            Vector3f side(1.0f, 0.0f, 0.0f);
            if (sqrSpeed > Vector3f::epsilon)
            {
                // The length follows the unclamped size.
                const float k = data.velocityScale + data.lengthScale * size / std::sqrt(sqrSpeed);
                tail = vp - k * v;
                const Vector3f w = Cross(tail, vp);
                const float len = std::sqrt(w.x * w.x + w.y * w.y);
                side = len > 0.0f ? Vector3f(w.x / len, w.y / len, 0.0f) : Vector3f::zero;
            }
            const Vector3f hs = h * side;
            corners[0] = vp + hs;
            corners[1] = tail + hs;
            corners[2] = tail - hs;
            corners[3] = vp - hs;
            const Vector3f n = c.normalBend * (side.x * c0 + side.y * c1);
            normals[0] = normals[1] = c.baseNormal + n;
            normals[2] = normals[3] = c.baseNormal - n;
        }
        else
        {
            const float angle = rotation[i] + kQuarterPi;
            const float cs = std::cos(angle);
            const float sn = std::sin(angle);
            const Vector3f b = c.xSpan * cs + c.ySpan * sn;
            const Vector3f a = c.ySpan * cs - c.xSpan * sn;
            corners[0] = vp + h * b;
            corners[1] = vp + h * a;
            corners[2] = vp - h * b;
            corners[3] = vp - h * a;
            const Vector3f nb = c.normalBend * cameraToWorld.MultiplyVector3(b);
            const Vector3f na = c.normalBend * cameraToWorld.MultiplyVector3(a);
            normals[0] = c.baseNormal + nb;
            normals[1] = c.baseNormal + na;
            normals[2] = c.baseNormal - nb;
            normals[3] = c.baseNormal - na;
        }
        WriteQuad(out, corners, normals, colors[i], cell);
    }
}

#define QUARN_PARTICLE_GEOMETRY(mode)                                                                                 \
    template void GenerateParticleGeometry<mode>(ParticleSystemVertex*, const ParticleSystemGeomConstInputData&,            \
                                                 const ParticleSystemRendererData&, const ParticleSystemParticles&,        \
                                                 const ParticleSystemParticlesTempData&, uint32_t, uint32_t,               \
                                                 const Matrix4x4f&, const Matrix4x4f&);
QUARN_PARTICLE_GEOMETRY(kParticleRenderBillboard)
QUARN_PARTICLE_GEOMETRY(kParticleRenderStretched)
QUARN_PARTICLE_GEOMETRY(kParticleRenderHorizontalBillboard)
QUARN_PARTICLE_GEOMETRY(kParticleRenderVerticalBillboard)
#undef QUARN_PARTICLE_GEOMETRY

void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data,
                           const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld,
                           const ParticleSystemParticles& ps, const ParticleSystemParticlesTempData& temp,
                           ParticleSystemVertex* out, uint32_t first, uint32_t count, int renderMode)
{
    const uint32_t end = first + count;
    switch (renderMode)
    {
    case kParticleRenderBillboard:
        return GenerateParticleGeometry<kParticleRenderBillboard>(out, constants, data, ps, temp, first, end, modelView,
                                                                  cameraToWorld);
    case kParticleRenderStretched:
        return GenerateParticleGeometry<kParticleRenderStretched>(out, constants, data, ps, temp, first, end, modelView,
                                                                  cameraToWorld);
    case kParticleRenderHorizontalBillboard:
        return GenerateParticleGeometry<kParticleRenderHorizontalBillboard>(out, constants, data, ps, temp, first, end,
                                                                            modelView, cameraToWorld);
    case kParticleRenderVerticalBillboard:
        return GenerateParticleGeometry<kParticleRenderVerticalBillboard>(out, constants, data, ps, temp, first, end,
                                                                          modelView, cameraToWorld);
    default:
        return;
    }
}
