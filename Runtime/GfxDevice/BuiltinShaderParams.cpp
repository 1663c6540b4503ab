/*
 * Stores the built-in shader values, records where a program reads its per-object values and turns
 * a vertex light into four shader vectors. Lights are converted with the view matrix held in the
 * store, so that matrix has to be set before SetupVertexLightParams runs. Changing it later does
 * not update vectors already written.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cmath>
#include <cstring>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Matrix4x4f& m : m_MatrixParams)
        std::memset(m.m_Data, 0, sizeof(m.m_Data));
    // Light "positions" start as (1, 0, 0, 0).
    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
        m_VectorParams[kShaderVecLightPosition0 + i].x = 1.0F;
    // Each slot owns its heap object until the destructor deletes it; copying is disabled, so two
    // stores cannot delete the same pointers.
    for (Lumaform::TexEnv*& texEnv : m_TexEnvParams)
        texEnv = new Lumaform::TexEnv();
}

BuiltinShaderParamValues::~BuiltinShaderParamValues()
{
    for (Lumaform::TexEnv* texEnv : m_TexEnvParams)
        delete texEnv;
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int cbID)
{
    int param = -1;
    // A miss returns before the record is touched. The name look-ups must be built by now, or even
    // a valid name misses.
    if (!IsShaderInstanceMatrixParam(name, &param))
        return false;
    MatrixParamData& data = mat[param];
    data.gpuIndex = index;
    data.rows = uint16_t(rowCount);
    data.cols = uint16_t(colCount);
    data.cbID = cbID;
    return true;
}

bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int index, int dim, int cbID)
{
    int param = -1;
    if (!IsShaderInstanceVectorParam(name, &param))
        return false;
    VectorParamData& data = vec[param];
    data.gpuIndex = index;
    data.dim = uint16_t(dim);
    data.cbID = cbID;
    return true;
}

void SetupVertexLightParams(BuiltinShaderParamValues& values, int light, const GfxVertexLight& source)
{
    AssertMsg(light >= 0 && light < kMaxSupportedVertexLights, "Vertex light slot %d is outside 0..%d", light, kMaxSupportedVertexLights - 1);
    if (light < 0 || light >= kMaxSupportedVertexLights)
        return;

    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);
    const ColorRGBAf& c = source.color;
    values.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(c.r, c.g, c.b, c.a));

    const Vector3f p(source.position.x, source.position.y, source.position.z);
    if (source.type == GfxVertexLight::kDirectional)
    {
        // Negated, so the stored vector points back towards the light; w = 0 marks a direction,
        // where other lights store a point with w = 1.
        const Vector3f d = view.MultiplyVector3(p);
        values.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(-d.x, -d.y, -d.z, 0.0F));
    }
    else
        values.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(view.MultiplyPoint3(p), 1.0F));

    const float rangeSq = source.range * source.range;
    if (source.spotAngle <= 0.0F)
    {
        values.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(0.0F, 0.0F, 1.0F, 0.0F));
        values.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0F, 1.0F, source.quadAtten, rangeSq));
        return;
    }

    const float kPI = 3.14159274F;
    const float angle = source.spotAngle / 360.0F * 2.0F * kPI;
    // A 90 degree spot gives cos 45 = 0.707 and cos 22.5 = 0.924, so d is about 0.217 and the
    // stored 1 / d about 4.61.
    const float cosHalf = std::cos(angle * 0.5F);
    const float cosQuarter = std::cos(angle * 0.25F);
    const float d = cosQuarter - cosHalf;
    const Vector3f s = view.MultiplyVector3(Vector3f(source.spotDirection.x, source.spotDirection.y, source.spotDirection.z));
    values.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(-s.x, -s.y, -s.z, 0.0F));
    // In a very narrow cone both cosines can round to the same float; 1 then replaces the division
    // by zero.
    values.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(cosHalf, d == 0.0F ? 1.0F : 1.0F / d, source.quadAtten, rangeSq));
}
