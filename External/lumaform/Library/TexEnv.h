#pragma once
// A texture environment: one texture property's binding as the passes read it (texture ids, both
// dimensions, UV scale, user scale and offset, texture matrix, texture generation); property sheets
// own them. Also the decoding of a fixed-function stage's combiner descriptor.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;
struct TexEnvData;

namespace Lumaform
{
class PropertySheet;
struct FastPropertyName;
struct ParserTextureProperty;

class TexEnv
{
public:
    // No texture, declared dimension `declaredDim`, identity matrix, user scale (1, 1).
    explicit TexEnv(TextureDimension declaredDim = kTexDimAny, int defaultTextureName = -1);
    // A declared texture property's default: its dimension, tex-gen mode, matrix and default names.
    explicit TexEnv(const ParserTextureProperty& parsed);
    // Copies the binding and registers with the bound texture; owner sheet and scale-and-offset
    // pointer are not copied.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void SetTextureInfo(TextureID id, TextureDimension dim, Texture* texture, Vector4f* scaleOffset);
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTextureScaleAndOffsetIndexed(int index, float value);
    void TextureUVScaleChanged(float u, float v);
    void TextureMipBiasChanged(float bias);
    void SetTextureMatrix(const Matrix4x4f& matrix);
    // Identity placement: no matrix property, scale (1, 1), offset (0, 0).
    void ResetTransform();
    void SetTexGen(int mode);
    // Shows the id with that UV scale, leaving the texture's registration.
    void OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY);
    // Points the slot at the texture (its id and dimension), or at nothing for null. The texture's
    // (1/w, 1/h, w, h) goes to texelSize when given and to the device's built-in vector of index
    // builtinVector unless that is -1.
    void InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVector);
    // Written by the texture's user list: the texture shown and the slot's index in that list.
    void SetTextureUser(Texture* texture, int index)
    {
        m_Texture = texture;
        m_UserIndex = index;
    }
    Texture* GetTexture() const { return m_Texture; }
    int GetUserIndex() const { return m_UserIndex; }
    float GetMipBias() const { return m_MipBias; }
    // Fills one stage's slot; matrixName -1 takes the environment's own matrix property. Without a
    // texture the default one of the declared dimension is stored and drawn.
    void PrepareData(int textureName, int matrixName, const PropertySheet* sheet, TexEnvData* out) const;
    // The matrix to draw with (UV scale applied); false when it is not known to be the identity.
    bool PrepareMatrix(int matrixName, const PropertySheet* sheet, Matrix4x4f& out) const;

    void SetOwnerSheet(PropertySheet* sheet) { m_Sheet = sheet; }
    PropertySheet* GetOwnerSheet() const { return m_Sheet; }
    TextureID GetTextureID() const { return m_TextureID; }
    // The bound id, or without one the default its default-texture name gives.
    TextureID GetEffectiveTextureID() const { return m_EffectiveTextureID; }
    TextureDimension GetTexDim() const { return m_TexDim; }
    TextureDimension GetDeclaredDim() const { return m_DeclaredDim; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetOffsetX() const { return m_OffsetX; }
    float GetOffsetY() const { return m_OffsetY; }
    int GetMatrixName() const { return m_MatrixName; }
    int GetDefaultTextureName() const { return m_DefaultTextureName; }
    int GetTexGen() const { return m_TexGen; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }

private:
    TextureID m_TextureID;
    mutable TextureID m_EffectiveTextureID;
    mutable TextureDimension m_TexDim = kTexDimNone;
    TextureDimension m_DeclaredDim = kTexDimAny;
    Texture* m_Texture = nullptr;
    int m_UserIndex = 0;
    float m_UVScaleX = 1.0F, m_UVScaleY = 1.0F;
    float m_MipBias = 0.0F;
    float m_ScaleX = 1.0F, m_ScaleY = 1.0F;
    float m_OffsetX = 0.0F, m_OffsetY = 0.0F;
    Matrix4x4f m_Matrix;
    bool m_IdentityMatrix = true;
    int m_MatrixName = -1;
    int m_TexGen = 0;
    int m_DefaultTextureName = -1;
    PropertySheet* m_Sheet = nullptr;
    Vector4f* m_ScaleOffset = nullptr;
};
// The texture module's default texture per declared dimension, drawn where nothing is bound (a
// hook, so that the shader run time links no texture code).
void SetDefaultTextureLookup(TextureID (*lookup)(TextureDimension));

// False only for a volume texture on a device without volume textures.
bool IsTexEnvSupported(const FastPropertyName& name, TextureDimension dim, TexGenMode texGen);
} // namespace Lumaform

namespace combiner
{
// Splits a stage's packed combiner word into its operation, three sources and operands and scale.
void DecodeTextureCombinerDescriptor(uint32_t descriptor, int& operation, int sources[3], int operands[3], int& scale,
                                     bool hasMultiplyAddSigned);
} // namespace combiner
