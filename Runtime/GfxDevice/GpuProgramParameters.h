#pragma once
// The parameters a GPU program reads (found by reflection when it is built), the flat value
// buffer layout they give, and the records of values a recorded display list must patch.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Lumaform { class PropertySheet; class TexEnv; struct VectorVal; }
class GfxPatchInfo;

// Bytes each kind of parameter takes in the value buffer.
enum
{
    kGpuVectorValueSize = 16,
    kGpuMatrixValueSize = 68, // a float count and 16 floats
    kGpuTextureValueSize = 80, // one TexEnvData
    kGpuBufferValueSize = 4,
};

// The material property names the programs of one shader read, with the bytes their values take.
struct PropertyNamesSet
{
    std::vector<int> names; // sorted
    int valueSize = 0;

    // Adds an ordinary property name (built-ins are not material properties) with its bytes.
    void Add(int nameID, int bytes);
    bool Contains(int nameID) const;
};

struct ValueParameter
{
    int m_Name;
    int m_Index;
    int m_ArraySize;
    ShaderParamType m_Type;
    uint8_t m_RowCount;
    uint8_t m_ColCount;
};

struct NameToValueIndex
{
    int m_Name;
    int16_t m_CBIndex; // -1 = the default block
    uint16_t m_ValueIndex;
};

struct TextureParameter
{
    int m_Name;
    int m_Index;
    int m_SamplerIndex;
    TextureDimension m_Dim;
};

struct BufferParameter
{
    int m_Name;
    int m_Index;
};

struct ConstantBuffer
{
    int m_Name = -1;
    dynamic_array<ValueParameter> m_ValueParams;
    int m_Size = 0;
    int m_BindIndex = 0;
};

// One texture parameter's slot in the value buffer.
struct TexEnvData
{
    enum
    {
        kFlagDimMask = 0x000F,
        kFlagTexGenShift = 4,
        kFlagTexGenMask = 0x00F0,
        kFlagIdentityMatrix = 0x0100,
    };

    TextureID textureID;
    int textureName;
    float mipBias;
    uint16_t flags;
    Matrix4x4f matrix;
};

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1, // the name index must be rebuilt
        kStatusReady = 2,
    };

    typedef dynamic_array<ValueParameter> ValueParameterArray;
    // Where one value parameter's value is.
    struct ResolvedValue
    {
        const float* source;
        int32_t count; // floats of an array or matrix; -1 a float, -2 a vector
    };
    typedef std::vector<TextureParameter> TextureParameterList;
    typedef dynamic_array<BufferParameter> BufferParameterArray;
    typedef std::vector<ConstantBuffer> ConstantBufferList;

    // cbIndex < 0 adds to the default block, else to that constant buffer (which must exist).
    void AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex, PropertyNamesSet* names);
    void AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount, int cbIndex,
                        PropertyNamesSet* names);
    void AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim, PropertyNamesSet* names);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* names);
    // Adds an empty constant buffer for the back end's reflection; returns its index.
    int AddConstantBuffer(const char* name, int size);
    // New blocks are unnamed, empty, of size 0 and bind index 0; blocks past the count go.
    void SetConstantBufferCount(size_t count);

    // Sorts the blocks by name and builds the name index.
    void MakeReady();
    const ValueParameterArray& GetValueParams() const;
    // The parameter of that name (the name index: nothing before MakeReady); its block in outCBIndex.
    const ValueParameter* FindParam(const Lumaform::FastPropertyName& name, int* outCBIndex = nullptr) const;
    const TextureParameter* FindTextureParam(const Lumaform::FastPropertyName& name, TextureDimension dim) const;

    const dynamic_array<NameToValueIndex>& GetNameIndex() const { return m_NamedParams; }
    const TextureParameterList& GetTextureParams() const { return m_TextureParams; }
    const BufferParameterArray& GetBufferParams() const { return m_BufferParams; }
    const ConstantBufferList& GetConstantBuffers() const { return m_ConstantBuffers; }
    // The caller may change the blocks: the drawing path looks its values up again.
    ConstantBufferList& GetConstantBuffers()
    {
        m_ResolvedFor.valid = false;
        return m_ConstantBuffers;
    }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }

    // Writes every parameter's current value from the sheet (then the global properties, the
    // device's built-ins, the defaults) at buffer; with patch records, notes the values a recorded
    // display list must refresh (offsets from bufferStart). Returns the end of what it wrote.
    unsigned char* PrepareValues(const Lumaform::PropertySheet* sheet, unsigned char* buffer,
                                 const unsigned char* bufferStart, GfxPatchInfo* patchInfo,
                                 bool* outMissingTexture) const;
    bool IsReady() const { return m_Status == kStatusReady; }

private:
    bool HasBlock(int cbIndex, const char* name) const;
    ValueParameterArray& BlockFor(int cbIndex);
    int ConstantBufferName(int cbIndex) const;
    void MakeReadyIfChanged() const;

    // Where each value parameter's value was last found when drawing: the value addresses stay good
    // while the sheet, the global properties and the device are the same and keep their layouts, so
    // a draw with an unchanged sheet copies without looking anything up.
    struct ResolvedFor
    {
        const Lumaform::PropertySheet* sheet = nullptr;
        const Lumaform::PropertySheet* globals = nullptr;
        const void* device = nullptr; // the built-in values' owner; null when no value is a built-in
        uint64_t sheetStamp = 0;
        uint64_t globalsStamp = 0;
        bool valid = false;
    };
    bool IsResolvedFor(const Lumaform::PropertySheet* sheet) const;
    void ResolveValues(const Lumaform::PropertySheet* sheet) const;

    mutable dynamic_array<ResolvedValue> m_ResolvedValues;
    mutable ResolvedFor m_ResolvedFor;
    mutable ValueParameterArray m_ValueParams;
    mutable dynamic_array<NameToValueIndex> m_NamedParams;
    TextureParameterList m_TextureParams;
    BufferParameterArray m_BufferParams;
    mutable ConstantBufferList m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize = 0;
    mutable Status m_Status = kStatusNew;
};

// Values read from a property sheet that may differ when a recorded display list is played.
struct GfxPatch
{
    int nameIndex;
    const void* source; // the property value it was read from; null when the property was missing
    int patchOffset; // bytes from the start of the value buffer
};

struct GfxTexEnvPatch
{
    enum
    {
        kPatchTexture = 1 << 0,
        kPatchMatrix = 1 << 1,
    };

    int nameIndex;
    int matrixName; // -1 none
    Lumaform::TexEnv* texEnv;
    TextureDimension dim;
    int patchOffset;
    uint8_t patchFlags;
};

// Filled while the values of a draw are collected for recording.
class GfxPatchInfo
{
public:
    enum PatchType
    {
        kTypeFloat = 0,
        kTypeVector,
        kTypeValue, // matrices and arrays
        kTypeBuffer,
        kTypeCount,
    };

    void Reset();
    void AddPatchableFloat(const Lumaform::FloatVal& value, float& dst, const void* bufferStart,
                           const Lumaform::PropertySheet* sheet);
    void AddPatchableVector(const Lumaform::ParserVectorValue& value, Vector4f& dst, const void* bufferStart,
                            const Lumaform::PropertySheet* sheet);
    void AddPatchableVector(const Lumaform::VectorVal& value, Vector4f& dst, const void* bufferStart,
                            const Lumaform::PropertySheet* sheet);
    // False when the texture was not found (nothing recorded then).
    bool AddPatchableTexEnv(const Lumaform::FastPropertyName& textureName,
                            const Lumaform::FastPropertyName& matrixName, TextureDimension dim, TexEnvData* dst,
                            const void* bufferStart, const Lumaform::PropertySheet* sheet);
    // Appends one record of a value read from a patchable place.
    void AddPatch(PatchType type, int nameIndex, const void* source, const void* dst, const void* bufferStart);

    dynamic_array<GfxPatch>& GetPatches(PatchType type) { return m_Patches[type]; }
    const dynamic_array<GfxPatch>& GetPatches(PatchType type) const { return m_Patches[type]; }
    dynamic_array<GfxTexEnvPatch>& GetTexEnvPatches() { return m_TexEnvPatches; }
    const dynamic_array<GfxTexEnvPatch>& GetTexEnvPatches() const { return m_TexEnvPatches; }

private:
    dynamic_array<GfxPatch> m_Patches[kTypeCount];
    dynamic_array<GfxTexEnvPatch> m_TexEnvPatches;
};
