#pragma once
// The current values of the built-in shader parameters (one store inside every device), the record
// of where a program reads the per-object values, and the set-up of the per-light vectors for
// vertex lighting.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace Lumaform { class TexEnv; }

class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues();
    // Releases the texture environments.
    ~BuiltinShaderParamValues();
    BuiltinShaderParamValues(const BuiltinShaderParamValues&) = delete;
    BuiltinShaderParamValues& operator=(const BuiltinShaderParamValues&) = delete;

    const Vector4f& GetVectorParam(int index) const { return m_VectorParams[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_VectorParams[index]; }
    void SetVectorParam(int index, const Vector4f& value) { m_VectorParams[index] = value; }

    const Matrix4x4f& GetMatrixParam(int index) const { return m_MatrixParams[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_MatrixParams[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { m_MatrixParams[index] = value; }

    Lumaform::TexEnv& GetTexEnvParam(int index) const { return *m_TexEnvParams[index]; }

    const Vector4f& GetInstanceVectorParam(int index) const { return m_InstanceVectorParams[index]; }
    // The per-object scale vector: (0, 0, 0, s).
    void SetInverseScale(float scale) { m_InstanceVectorParams[kShaderInstanceVecScale].Set(0.0F, 0.0F, 0.0F, scale); }
    Vector4f& GetWritableInstanceVectorParam(int index) { return m_InstanceVectorParams[index]; }

private:
    Vector4f m_VectorParams[kShaderVecCount];
    Matrix4x4f m_MatrixParams[kShaderMatCount];
    Lumaform::TexEnv* m_TexEnvParams[kShaderTexEnvCount];
    Vector4f m_InstanceVectorParams[kShaderInstanceVecCount];
};

// Where a program reads the per-object matrices and the scale vector; -1 = not used.
class BuiltinShaderParamIndices
{
public:
    struct MatrixParamData
    {
        int gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
        int cbID = -1;
    };
    struct VectorParamData
    {
        int gpuIndex = -1;
        uint16_t dim = 0;
        int cbID = -1;
    };

    // When the name is an instance matrix, records its location and returns true.
    bool CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int cbID);
    // When the name is the instance vector, records its location and returns true.
    bool CheckVectorParam(const char* name, int index, int dim, int cbID);

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];
};

struct GfxVertexLight
{
    Vector4f position; // a directional light's direction
    Vector4f spotDirection;
    ColorRGBAf color;
    float range = 0.0F;
    float quadAtten = 0.0F;
    float spotAngle = -1.0F; // degrees; 0 or less for a light that is not a spot
    int type = 0; // 1 = directional

    enum
    {
        kDirectional = 1
    };
};

// Fills the colour, position, spot-direction and attenuation vectors of vertex-light slot `light`
// (0-7), in view space of the store's view matrix (quarn_MatrixV).
void SetupVertexLightParams(BuiltinShaderParamValues& values, int light, const GfxVertexLight& source);
