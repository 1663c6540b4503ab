/*
 * Keeps one texture property's binding and turns it into the slot data that a draw reads. The
 * setters record the texture, the user scale and offset and the matrix; PrepareData later joins
 * them, through PrepareMatrix, into a TexEnvData. While registered, the object stands in its
 * texture's user list, and changes of UV scale or mip bias come back through TextureUVScaleChanged
 * and TextureMipBiasChanged. The scale and offset setters mirror their values into m_Matrix
 * elements 0, 5, 12 and 13, and m_IdentityMatrix tells whether the matrix is known to be the
 * identity.
 */
#include "External/lumaform/Library/TexEnv.h"

#include <cmath>
#include <cstring>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/TextureUsers.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderParser/ParserProperties.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
namespace
{
TextureID (*gDefaultTextureLookup)(TextureDimension) = nullptr;

// For an environment without a texture: the one its default-texture name gives (a built-in
// texture slot, else the global properties' texture of that name).
TextureID DefaultTextureForName(int name)
{
    if (name == -1)
        return TextureID();
    const FastPropertyName property(name);
    if (property.IsBuiltinTexEnv())
        return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(property.BuiltinIndex()).GetEffectiveTextureID();
    // The built-in texture case has returned above, so a built-in name here is of another kind and
    // has no texture to give.
    if (property.IsBuiltin() || !g_GlobalProperties)
        return TextureID();
    const TexEnv* global = g_GlobalProperties->GetTexEnv(property);
    return global ? global->GetEffectiveTextureID() : TextureID();
}

void MarkOwnerMaterialChanged(const PropertySheet* sheet)
{
    if (sheet && sheet->GetOwnerMaterial())
        sheet->GetOwnerMaterial()->SetDisplayListDirty();
}

// An empty name maps to -1, the value that the rest of the class tests for "no name".
int InternName(const std::string& name)
{
    if (name.empty())
        return -1;
    FastPropertyName property;
    property.Init(name.c_str());
    return property.index;
}
} // namespace

TexEnv::TexEnv(TextureDimension declaredDim, int defaultTextureName)
    : m_DeclaredDim(declaredDim), m_DefaultTextureName(defaultTextureName)
{
}

TexEnv::TexEnv(const ParserTextureProperty& parsed)
    : m_TexDim(parsed.m_Dimension), m_DeclaredDim(parsed.m_Dimension), m_IdentityMatrix(parsed.m_MatrixName.empty()),
      m_MatrixName(InternName(parsed.m_MatrixName)), m_TexGen(parsed.m_TexGenMode),
      m_DefaultTextureName(InternName(parsed.m_DefaultName))
{
}

// m_Texture and m_UserIndex are left out of the list on purpose: they describe a place in the
// texture's user list, and the copy gets its own through SetTextureUser when it registers.
TexEnv::TexEnv(const TexEnv& other)
    : m_TextureID(other.m_TextureID), m_EffectiveTextureID(other.m_EffectiveTextureID), m_TexDim(other.m_TexDim),
      m_DeclaredDim(other.m_DeclaredDim), m_UVScaleX(other.m_UVScaleX), m_UVScaleY(other.m_UVScaleY),
      m_MipBias(other.m_MipBias), m_ScaleX(other.m_ScaleX), m_ScaleY(other.m_ScaleY), m_OffsetX(other.m_OffsetX),
      m_OffsetY(other.m_OffsetY), m_Matrix(other.m_Matrix), m_IdentityMatrix(other.m_IdentityMatrix),
      m_MatrixName(other.m_MatrixName), m_TexGen(other.m_TexGen), m_DefaultTextureName(other.m_DefaultTextureName)
{
    // The texture tells each of its users about mip-bias and UV-scale changes.
    if (other.m_Texture)
        other.m_Texture->AddTexEnvUser(this);
}

TexEnv::~TexEnv()
{
    // The texture's list holds a plain pointer to this object, so the entry must go before the
    // memory does.
    if (m_Texture)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
}

void SetDefaultTextureLookup(TextureID (*lookup)(TextureDimension)) { gDefaultTextureLookup = lookup; }

void TexEnv::SetTextureInfo(TextureID id, TextureDimension dim, Texture* texture, Vector4f* scaleOffset)
{
    m_ScaleOffset = scaleOffset;
    m_TextureID = id;
    // A zero id falls back to the texture of the default name. m_TextureID keeps the zero, so
    // GetTextureID still tells that nothing was assigned.
    m_EffectiveTextureID = id.m_ID != 0 ? id : DefaultTextureForName(m_DefaultTextureName);
    m_TexDim = dim;
    // Neutral values first: a call with an id but no Texture object must not keep the UV scale and
    // bias of the previous one.
    m_UVScaleX = m_UVScaleY = 1.0F;
    m_MipBias = 0.0F;
    if (!texture)
        return; // an earlier registration stays
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetSettings().m_MipBias;
    // Assigning the same texture again skips this, so the object is not listed twice. The removal
    // comes first because it needs the m_UserIndex of the old list, which registration overwrites.
    if (m_Texture != texture)
    {
        if (m_Texture)
            m_Texture->RemoveTexEnvUser(this, m_UserIndex);
        texture->AddTexEnvUser(this);
    }
    // A mismatch is reported but not undone: the texture stays bound with its own dimension. A
    // declared dimension of "any" accepts all kinds.
    if (m_DeclaredDim != kTexDimAny && m_DeclaredDim != dim)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(dim), GetTextureDimensionName(m_DeclaredDim)));
}

void TexEnv::OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY)
{
    // Just the effective id changes; m_TextureID and m_TexDim stay as the last assignment left
    // them.
    m_EffectiveTextureID = id;
    m_MipBias = 0.0F;
    if (m_Texture)
    {
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
        // Cleared so that neither the destructor nor a later assignment removes the registration a
        // second time.
        m_Texture = nullptr;
    }
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_ScaleOffset = nullptr;
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Values snap to exactly 1 only when both are within a millionth of it: (1.0000005, 1) becomes
    // (1, 1), while (1.0000005, 2) is stored as given. The snap does not set m_IdentityMatrix back
    // to true, since an offset or a whole matrix may still be in force.
    if (std::fabs(x - 1.0F) < 1e-6F && std::fabs(y - 1.0F) < 1e-6F)
        x = y = 1.0F;
    else
        m_IdentityMatrix = false;
    m_ScaleX = x;
    m_ScaleY = y;
    m_Matrix.GetPtr()[0] = x;
    m_Matrix.GetPtr()[5] = y;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) < 1e-6F && std::fabs(y) < 1e-6F)
        x = y = 0.0F;
    else
        m_IdentityMatrix = false;
    m_OffsetX = x;
    m_OffsetY = y;
    m_Matrix.GetPtr()[12] = x;
    m_Matrix.GetPtr()[13] = y;
}

// Indices 0 to 3 stand for scale x, scale y, offset x and offset y. Index 2 with value 0.25, for
// example, sets m_OffsetX and then matrix element 12 to 0.25. The identity flag is cleared
// whatever the value, even for one that changes nothing.
void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    // Reached from scripts: an index past the four values must not write elsewhere.
    if (index < 0 || index > 3)
    {
        ErrorString(Format("Texture scale and offset index %d is out of range 0 to 3", index));
        return;
    }
    m_IdentityMatrix = false;
    float* fields[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
    *fields[index] = value;
    float* m = m_Matrix.GetPtr();
    m[0] = m_ScaleX;
    m[5] = m_ScaleY;
    m[12] = m_OffsetX;
    m[13] = m_OffsetY;
}

void TexEnv::TextureUVScaleChanged(float u, float v)
{
    m_UVScaleX = u;
    m_UVScaleY = v;
    // Refreshes the vector handed to SetTextureInfo, if there is one: with u = 0.5 and a user
    // scale of 2 its x becomes 1.
    if (m_ScaleOffset)
        m_ScaleOffset->Set(u * m_ScaleX, v * m_ScaleY, m_OffsetX, m_OffsetY);
    MarkOwnerMaterialChanged(m_Sheet);
}

void TexEnv::TextureMipBiasChanged(float bias)
{
    m_MipBias = bias;
    MarkOwnerMaterialChanged(m_Sheet);
}

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    // PrepareMatrix prefers a named matrix property to m_Matrix, so the name has to go for this
    // matrix to be used.
    m_MatrixName = -1;
    m_Matrix = matrix;
    m_IdentityMatrix = false;
}

void TexEnv::ResetTransform()
{
    m_MatrixName = -1;
    m_Matrix.SetIdentity();
    m_IdentityMatrix = true;
    m_ScaleX = m_ScaleY = 1.0F;
    m_OffsetX = m_OffsetY = 0.0F;
    if (m_ScaleOffset)
        m_ScaleOffset->Set(1.0F, 1.0F, 0.0F, 0.0F);
}

void TexEnv::SetTexGen(int mode) { m_TexGen = mode; }

// Picks the matrix in order of preference: the caller's name, the environment's own name, then
// m_Matrix. A named matrix is reported as not identity even when the property is missing and the
// default matrix takes its place.
bool TexEnv::PrepareMatrix(int matrixName, const PropertySheet* sheet, Matrix4x4f& out) const
{
    const int usedMatrix = matrixName != -1 ? matrixName : m_MatrixName;
    bool identity = false;
    const float* values = nullptr;
    if (usedMatrix != -1)
    {
        int count = 0;
        shaderprops::PropertyLocation location;
        values = shaderprops::GetValueProp(sheet, FastPropertyName(usedMatrix), 16, &count, location);
        if (count < 16)
            values = nullptr; // fewer floats than a matrix: the identity rather than a partial read
    }
    if (values)
        std::memcpy(out.GetPtr(), values, 16 * sizeof(float));
    else if (usedMatrix != -1)
        out = Matrix4x4f();
    else
    {
        out = m_Matrix;
        identity = m_IdentityMatrix;
    }
    // The matrix is stored by columns, so elements 0 and 1 of a column belong to the rows that
    // yield u and v. Scaling these rows scales the finished coordinate, offset included: with a UV
    // scale of 0.5, a scale of 2 and an offset of 0.5 become 1 and 0.25.
    if (m_UVScaleX != 1.0F || m_UVScaleY != 1.0F)
    {
        float* m = out.GetPtr();
        for (int column = 0; column < 4; ++column)
        {
            m[column * 4 + 0] *= m_UVScaleX;
            m[column * 4 + 1] *= m_UVScaleY;
        }
        identity = false;
    }
    return identity;
}

void TexEnv::PrepareData(int textureName, int matrixName, const PropertySheet* sheet, TexEnvData* out) const
{
    std::memset(static_cast<void*>(out), 0, sizeof(*out));
    // Nothing in effect: the texture module's default texture of the declared kind, kept until a
    // texture is assigned again; a kind of none or any then draws as 2D.
    if (m_EffectiveTextureID.m_ID == 0 && gDefaultTextureLookup)
    {
        // Stored through mutable members although the method is const, so later calls skip the
        // lookup. This must precede the writes below, which read both the id and the dimension.
        m_EffectiveTextureID = gDefaultTextureLookup(m_DeclaredDim);
        if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny)
            m_TexDim = kTexDim2D;
    }
    out->textureID = m_EffectiveTextureID;
    out->textureName = textureName;
    out->mipBias = m_MipBias;
    const bool identity = PrepareMatrix(matrixName, sheet, out->matrix);
    // Packs three things into 16 bits: the dimension in the low mask, the tex-gen mode shifted
    // into its own mask, and the identity bit.
    out->flags = uint16_t((int(m_TexDim) & int(TexEnvData::kFlagDimMask)) |
                          ((m_TexGen << TexEnvData::kFlagTexGenShift) & TexEnvData::kFlagTexGenMask) |
                          (identity ? TexEnvData::kFlagIdentityMatrix : 0));
}

bool IsTexEnvSupported(const FastPropertyName&, TextureDimension dim, TexGenMode)
{
    return dim != kTexDim3D || gGraphicsCaps.has3DTexture;
}
} // namespace Lumaform

namespace combiner
{
// Bit 15 selects the layout. Clear, bits 8 to 15 hold the operation and the third source is
// zeroed. Set, bits 8 and 9 give the third source, bits 11 and 12 its operand and bits 13 and 14 a
// table index. For 0x0100A900 the scale is 1, the index 1 and so the operation 8, the third source
// 1 and its operand 1 * 2 + 0 * 4 + 1 = 3.
void DecodeTextureCombinerDescriptor(uint32_t d, int& operation, int sources[3], int operands[3], int& scale,
                                     bool hasMultiplyAddSigned)
{
    static const int kBlendFuncTable[4] = {5, 8, 10, 9};
    sources[0] = int((d >> 16) & 3);
    operands[0] = int((d >> 18) & 0x3F);
    sources[1] = int(d & 3);
    operands[1] = int((d >> 2) & 0x3F);
    scale = int(d >> 24);
    if (!(d & 0x8000))
    {
        operation = int((d >> 8) & 0xFF);
        sources[2] = 0;
        operands[2] = 0;
        return;
    }
    sources[2] = int((d >> 8) & 3);
    operands[2] = int(((d >> 11) & 1) * 2 + ((d >> 12) & 1) * 4 + 1);
    const int index = int((d >> 13) & 3);
    // Without multiply-add-signed, index 2 falls back to 5, the operation of index 0.
    operation = index == 2 && !hasMultiplyAddSigned ? 5 : kBlendFuncTable[index];
}
} // namespace combiner
