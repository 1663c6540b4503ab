// The parse tree of one shader text: the root owns its subshaders, a subshader its passes, a pass
// its programs and a program its sub-programs; everything else is held by value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserBindChannels.h"
#include "Runtime/Shaders/ShaderParser/ParserProperties.h"

// Program kinds, indexing a pass's program slots (0 is never filled).
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    // Array size for tables indexed by kind, so it must stay one above the highest kind.
    kShaderTypeCount = 6,
};

// Element type of a vector or matrix parameter; the shape is held beside it, in m_Dim or
// m_RowCount.
enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
};

namespace Lumaform
{
// A constant, or (name set) the value of that property when the state is applied.
struct FloatVal
{
    float val = 0;
    FastPropertyName name;
};

// Four components that can each be a constant or a property of their own, under one name that
// overrides them all. Making a vector constant therefore means clearing five names, as SetVector
// does: one per component and m_Name.
struct ParserVectorValue
{
    FloatVal m_Components[4];
    // When set, the whole vector comes from this property.
    FastPropertyName m_Name;
};

// One group of stencil settings. A state holds three of them, and the default state starts all
// three alike: 0 for the three operations and 8 for the comparison.
struct ParsedStencilOp
{
    FloatVal m_Pass;
    FloatVal m_Fail;
    FloatVal m_ZFail;
    FloatVal m_Comp;
};

using ParserTagMap = std::map<int32_t, int32_t>;

// The render state of one scope of the text. PushShaderState and ParserPass rely on its implicit
// copy being a full one, so a raw owning pointer added here would end up shared between scopes and
// passes.
struct ParserShaderState
{
    QuarnStr m_Name;
    FloatVal m_ZTest;
    FloatVal m_ZWrite;
    FloatVal m_AlphaTestFunc;
    FloatVal m_AlphaTestRef;
    FloatVal m_Shininess;
    FloatVal m_Culling;
    FloatVal m_OffsetFactor;
    FloatVal m_OffsetUnits;
    bool m_Lighting = false;
    FloatVal m_AlphaToMask;
    FloatVal m_SrcBlend;
    FloatVal m_DstBlend;
    FloatVal m_SrcBlendAlpha;
    FloatVal m_DstBlendAlpha;
    FloatVal m_BlendOp;
    FloatVal m_BlendOpAlpha;
    FloatVal m_ColorMask;
    ParserVectorValue m_Color;
    ParserVectorValue m_MatDiffuse;
    ParserVectorValue m_MatAmbient;
    ParserVectorValue m_MatSpecular;
    ParserVectorValue m_MatEmission;
    bool m_SeparateSpecular = false;
    ParsedStencilOp m_StencilOp;
    ParsedStencilOp m_StencilOpFront;
    ParsedStencilOp m_StencilOpBack;
    FloatVal m_StencilReadMask;
    FloatVal m_StencilWriteMask;
    FloatVal m_StencilRef;
    // The default state gives the fog values property names instead of constants, so unless the
    // text sets them they are looked up when the state is applied.
    FloatVal m_FogStart;
    FloatVal m_FogEnd;
    FloatVal m_FogDensity;
    ParserVectorValue m_FogColor;
    // This initial value and the ones below for the program id, colour material and LOD repeat
    // what CreateDefaultShaderState writes; change them in both places.
    int32_t m_FogMode = -1;
    int32_t m_GpuProgramID = -1;
    int32_t m_ColorMaterial = 0;
    ParserBindChannels m_Channels;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;

    // The flags and integers start at the default state's values so a copy never reads an
    // indeterminate value; the pre-parse's default state sets the rest.
    ParserShaderState() = default;
};

struct ParserSetTexture
{
    FastPropertyName m_TextureProperty;
    FastPropertyName m_MatrixProperty;
    uint32_t m_ColorCombine = 0x01010000u;
    uint32_t m_AlphaCombine = 0x01050004u;
    ParserVectorValue m_ConstantColor;
    // Needed because m_ConstantColor starts as four zeros, which could not be told from a colour
    // given as zeros.
    bool m_HasConstantColor = false;
};

// One variant of a program: its source text, its keywords and the parameters it binds. The nested
// records have no initial values for their numbers, so code that builds one has to set every
// field.
struct ParserSubProgram
{
    struct VectorParameter
    {
        std::string m_Name;
        ShaderParamType m_Type;
        int32_t m_Index;
        int32_t m_Dim;
    };
    struct MatrixParameter
    {
        std::string m_Name;
        ShaderParamType m_Type;
        int32_t m_Index;
        int32_t m_RowCount;
    };
    struct TextureParameter
    {
        std::string m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        TextureDimension m_Dim;
    };
    // A name with an index, used for both m_BufferParams and m_ConstantBufferBindings. A constant
    // buffer's contents are kept apart from its binding, and the name is the one field the two
    // records share.
    struct BufferBinding
    {
        std::string m_Name;
        int32_t m_Index;
    };
    // Holds its own parameter lists. As parameters go to the most recent buffer, those belonging
    // to no buffer must be added before the first one, and a buffer's own parameters before the
    // next one.
    struct ConstantBuffer
    {
        std::string m_Name;
        std::vector<MatrixParameter> m_MatrixParams;
        std::vector<VectorParameter> m_VectorParams;
        int32_t m_Size;
    };

    std::string m_Source;
    ParserBindChannels m_Channels;
    ShaderKeywordSet m_Keywords;
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;

    ParserSubProgram();
    // The last call wins; indices outside 0 to 63 set no bit.
    void SetKeywords(const std::vector<std::string>& names);
    void SetConstBuffer(const char* name, int size);
    void BindCB(const char* name, int index);
    // Vector and matrix parameters go to the most recent constant buffer, if any.
    void AddVectorParam(ShaderParamType type, int index, int dim, const std::string& name);
    void AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rowCount);
    void AddTextureParam(int index, const char* name, TextureDimension dim, int samplerIndex);
    void AddBufferParam(int index, const char* name);
};

struct ParserProgram
{
    // Owned pointers. Copying a program is deleted because two vectors with the same pointers
    // would free each sub-program twice.
    std::vector<ParserSubProgram*> m_SubPrograms;

    ParserProgram() = default;
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;
    ~ParserProgram();
};

// Common base that lets a subshader keep different kinds of pass in one list. Each derived
// constructor passes its own fixed kind, so m_Kind tells which type a pointer may be cast to.
struct ParserBasePass
{
    enum Kind : int32_t
    {
        kPass = 0,
        kUsePass = 1,
        kGrabPass = 2,
    };
    int32_t m_Kind;

    explicit ParserBasePass(Kind kind) : m_Kind(kind) {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    // Has to be virtual: passes are held through base pointers, and deleting a ParserPass through
    // one must still reach the destructor that frees its programs.
    virtual ~ParserBasePass() = default;
};

struct ParserPass final : ParserBasePass
{
    ParserShaderState m_State;
    std::vector<ParserSetTexture> m_TextureStages;
    // Null where the pass has no program of that kind. Programs wait in the context's programSlots
    // while they are read, and whatever is still there when a parse ends is deleted, so a program
    // handed to a pass must be removed from its slot or it would be freed twice.
    ParserProgram* m_Programs[kShaderTypeCount] = {};

    // Copies the state, so the pass keeps its values after the scope it was read in has been
    // popped and deleted.
    explicit ParserPass(const ParserShaderState& state) : ParserBasePass(kPass), m_State(state) {}
    ~ParserPass() override;
};

// Holds a name and nothing else: the tree records no state, texture stages or programs for it.
struct ParserUsePass final : ParserBasePass
{
    QuarnStr m_Name;

    ParserUsePass() : ParserBasePass(kUsePass) {}
};

struct ParserGrabPass final : ParserBasePass
{
    QuarnStr m_Name;
    std::string m_TextureName;
    ParserTagMap m_Tags;

    ParserGrabPass() : ParserBasePass(kGrabPass) {}
};

struct ParserSubShader
{
    std::vector<ParserBasePass*> m_Passes;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;

    ParserSubShader() = default;
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
    ~ParserSubShader();
};

// Created empty by PreParseShader and filled through g_ParserCurrentShader while the grammar runs.
// It is allocated under a memory label, so it goes back through DestroyParserShader and not
// through a plain delete.
struct ParserShader
{
    std::vector<ParserProperty> m_Properties;
    std::vector<ParserSubShader*> m_SubShaders;
    std::string m_Name;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    // An empty m_FallbackName alone could not tell a fallback turned off from one that was not
    // given.
    bool m_FallbackOff = false;

    ParserShader() = default;
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
    ~ParserShader();
};
}
