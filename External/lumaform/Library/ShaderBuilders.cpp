// Building run-time shaders from the parse tree: the shader with its default properties, passes
// with their programs and texture stages, programs with their keyword variants.
#include <map>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/SubShader.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
namespace
{
// Holds -1 until the first Program::CreateFromParsedProgram call registers the keyword; later
// calls reuse the index it got then.
int gShadowsNativeKeyword = -1;

// Orders keyword sets so they can key a std::map. Word 1 forms the high half of a 64-bit number
// and word 0 the low half, so two sets count as equal only when both words match. Word 1 = 1 with
// word 0 = 0 gives 4294967296 and sorts after word 1 = 0 with any word 0.
struct KeywordSetLess
{
    bool operator()(const ShaderKeywordSet& a, const ShaderKeywordSet& b) const
    {
        const uint64_t x = (uint64_t(a.GetWord(1)) << 32) | a.GetWord(0);
        const uint64_t y = (uint64_t(b.GetWord(1)) << 32) | b.GetWord(0);
        return x < y;
    }
};

// The variants built for one keyword set, split by whether this device can run them.
// Program::CreateFromParsedProgram keeps one of the two lists and destroys the other.
struct SortedSubPrograms
{
    dynamic_array<SubProgram*> lists[2]; // 0: no supported GPU program, 1: supported
};

// With a device present the destruction goes through it, since it may hold state for the program;
// a plain delete serves only when there is none.
void DestroySubProgram(SubProgram* sub)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(sub);
    else
        delete sub;
}

// Adds one group of vectors and matrices to params and records their names in names. A cbIndex of
// -1 marks parameters outside a constant buffer; otherwise it is the buffer's position in the
// params' buffer array. Matrices take their row count from the text but always have 4 columns.
void AddGpuProgramParameters(GpuProgramParameters& params,
                             const std::vector<ParserSubProgram::MatrixParameter>& matrices,
                             const std::vector<ParserSubProgram::VectorParameter>& vectors, int cbIndex,
                             PropertyNamesSet& names)
{
    for (const ParserSubProgram::VectorParameter& v : vectors)
        params.AddVectorParam(v.m_Index, v.m_Type, v.m_Dim, v.m_Name.c_str(), cbIndex, &names);
    for (const ParserSubProgram::MatrixParameter& m : matrices)
        params.AddMatrixParam(m.m_Index, m.m_Type, m.m_Name.c_str(), m.m_RowCount, 4, cbIndex, &names);
}
} // namespace

// Builds one variant in a fixed order: channels, loose parameters, constant buffers with their
// members, then textures and buffers. The caller receives the raw pointer and must either add it
// to a program or pass it to DestroySubProgram.
SubProgram* SubProgram::CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                                                   PropertyNamesSet& names)
{
    SubProgram* sub = new SubProgram(parsed.m_Source, errors, &names);
    ChannelAssigns& channels = sub->GetChannels();
    // Channels already present after construction win; the parsed list is used only when the
    // target map is still empty.
    if (channels.GetTargetMap() == 0)
        channels.FromParsedChannels(parsed.m_Channels);
    // With no channels from either source, the vertex position is still bound, so the variant
    // never ends up with an empty channel map.
    if (channels.GetTargetMap() == 0)
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    GpuProgramParameters& params = sub->GetParams(kFogDisabled);
    AddGpuProgramParameters(params, parsed.m_MatrixParams, parsed.m_VectorParams, -1, names);
    if (!parsed.m_ConstantBuffers.empty())
    {
        // The count has to be set before the loop, which writes into existing entries by index.
        params.SetConstantBufferCount(parsed.m_ConstantBuffers.size());
        for (size_t i = 0; i < parsed.m_ConstantBuffers.size(); ++i)
        {
            const ParserSubProgram::ConstantBuffer& buffer = parsed.m_ConstantBuffers[i];
            ConstantBuffer& entry = params.GetConstantBuffers()[i];
            FastPropertyName name;
            name.Init(buffer.m_Name.c_str());
            entry.m_Name = name.index;
            // Sizes from the text are outside data: a negative size is no size.
            const int size = buffer.m_Size > 0 ? int((int64_t(buffer.m_Size) + 15) & ~int64_t(15)) : 0;
            // The size is rounded up to a multiple of 16: 20 becomes 35 & ~15 = 32, and 32 stays
            // 32. The sum is done in 64 bits, so a size near the int limit cannot overflow while
            // rounding; 2147483647 rounds to 2147483648, turns negative as an int and ends here as
            // 0.
            entry.m_Size = size >= 0 ? size : 0;
            entry.m_BindIndex = -1;
            // Bindings are matched by name. The loop runs to its end, so the last of several equal
            // names wins, and a buffer without a binding keeps -1.
            for (const ParserSubProgram::BufferBinding& binding : parsed.m_ConstantBufferBindings)
            {
                if (binding.m_Name == buffer.m_Name)
                    entry.m_BindIndex = binding.m_Index;
            }
            if (IsGfxDevice())
                GetGfxDevice().SetConstantBufferInfo(name.index, entry.m_Size);
            // Members carry the index i of their buffer, which must stay in step with the entry
            // filled above.
            AddGpuProgramParameters(params, buffer.m_MatrixParams, buffer.m_VectorParams, int(i), names);
        }
    }
    params.MakeReady();
    for (const ParserSubProgram::TextureParameter& texture : parsed.m_TextureParams)
        params.AddTextureParam(texture.m_Index, texture.m_SamplerIndex, texture.m_Name.c_str(), texture.m_Dim, &names);
    // A variant using more textures than the hardware has units is marked unsupported rather than
    // dropped. The caller then sorts it into the unsupported list, where it survives only if its
    // keyword set has nothing better.
    if (sub->GetGpuProgram() && int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        sub->GetGpuProgram()->SetNotSupported();
    for (const ParserSubProgram::BufferBinding& buffer : parsed.m_BufferParams)
        params.AddBufferParam(buffer.m_Index, buffer.m_Name.c_str(), &names);
    return sub;
}

// Builds every usable variant, groups the variants by keyword set and keeps the supported ones of
// each group. If a group has none, its unsupported variants are kept instead, so the keyword set
// is still represented. For sets A, B, A where only the second A is supported, the first A is
// destroyed and the second A and B are added.
Program* Program::CreateFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID,
                                          ShaderErrors& errors, PropertyNamesSet& names)
{
    if (gShadowsNativeKeyword == -1)
        gShadowsNativeKeyword = keywords::Create("SHADOWS_NATIVE");
    // Without a device the renderer counts as null, which switches off the shadow filter below and
    // keeps native-shadow variants.
    const GfxDeviceRenderer renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;

    std::map<ShaderKeywordSet, int, KeywordSetLess> index;
    dynamic_array<ShaderKeywordSet> sets(kMemTempAlloc);
    std::map<int, SortedSubPrograms> sorted;
    for (const ParserSubProgram* parsedSub : parsed.m_SubPrograms)
    {
        // Each distinct keyword set gets a number in order of first appearance, and sets maps that
        // number back to the set. Because sorted is keyed by the number, variants are added in
        // text order, not in KeywordSetLess order.
        std::map<ShaderKeywordSet, int, KeywordSetLess>::iterator found = index.find(parsedSub->m_Keywords);
        if (found == index.end())
        {
            found = index.insert(std::make_pair(parsedSub->m_Keywords, int(sets.size()))).first;
            sets.push_back(parsedSub->m_Keywords);
        }
        // Variants for native shadows are of no use where the hardware cannot compare shadow
        // depths. Skipping before the build leaves no entry in sorted, so a keyword set with only
        // such variants disappears from the program.
        if (renderer != kGfxRendererNull && !gGraphicsCaps.hasShadowCompare &&
            parsedSub->m_Keywords.IsEnabled(gShadowsNativeKeyword))
            continue;
        if (!CheckGpuProgramUsable(parsedSub->m_Source.c_str()))
            continue;
        SubProgram* sub = SubProgram::CreateFromParsedSubProgram(*parsedSub, errors, names);
        // A variant that has no GPU program at all also counts as unsupported.
        const bool supported = sub->GetGpuProgram() && sub->GetGpuProgram()->IsSupported();
        sorted[found->second].lists[supported ? 1 : 0].push_back(sub);
    }

    // The constructor takes the number of variants, so it is counted first, by the same choice of
    // list as the loop below. The two must stay in agreement.
    size_t count = 0;
    for (const std::pair<const int, SortedSubPrograms>& entry : sorted)
        count += entry.second.lists[entry.second.lists[1].empty() ? 0 : 1].size();
    Program* program = new Program(int(count), type);
    program->m_GpuProgramID = gpuProgramID;
    for (std::pair<const int, SortedSubPrograms>& entry : sorted)
    {
        const int chosen = entry.second.lists[1].empty() ? 0 : 1;
        // When the unsupported list is chosen, the other one is empty and nothing is destroyed;
        // otherwise this frees the unsupported variants.
        for (SubProgram* sub : entry.second.lists[1 - chosen])
            DestroySubProgram(sub);
        for (SubProgram* sub : entry.second.lists[chosen])
            program->AddSubProgram(sub, sets[size_t(entry.first)]);
    }
    return program;
}

// Builds a normal pass. State, programs and texture stages all add to the same two collections:
// passProperties, which the caller owns, and the pass's own name set.
Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& passProperties,
                                 Shader* shader)
{
    Pass* pass = QUARN_NEW(Pass, kMemShader)(kPassNormal);
    pass->m_PropertyNames = PropertyNamesSet();
    pass->m_State.FromParsedShaderState(parsed.m_State, passProperties, pass->m_PropertyNames);
    pass->m_Channels.FromParsedChannels(parsed.m_State.m_Channels);
    pass->m_Tags.insert(parsed.m_State.m_Tags.begin(), parsed.m_State.m_Tags.end());
    pass->m_Name.assign(parsed.m_State.m_Name.c_str(), parsed.m_State.m_Name.size());
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        const ParserProgram* parsedProgram = parsed.m_Programs[kind];
        // A pass need not have a program of every shader type; an empty slot leaves that type
        // unset in the state.
        if (!parsedProgram)
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsedProgram, ShaderType(kind),
                                                            parsed.m_State.m_GpuProgramID, errors,
                                                            pass->m_PropertyNames);
        // Each program may ask for further vertex channels, so the results are combined with OR;
        // plain assignment would keep only the last program's.
        pass->m_ExtraSourceChannels |= pass->m_State.SetProgram(ShaderType(kind), program, shader);
        // Gives up the reference held since creation, after the state has been handed the program.
        program->Release();
    }
    pass->m_TextureBindings.resize(parsed.m_TextureStages.size());
    for (size_t i = 0; i < parsed.m_TextureStages.size(); ++i)
    {
        const ParserSetTexture& stage = parsed.m_TextureStages[i];
        TextureBinding& binding = pass->m_TextureBindings[i];
        binding.m_TextureProperty = stage.m_TextureProperty;
        AddPropertyToArray(passProperties, pass->m_PropertyNames, stage.m_TextureProperty, kGpuTextureValueSize);
        binding.m_MatrixProperty = stage.m_MatrixProperty;
        // 64 bytes is a 4x4 matrix of 4-byte floats.
        AddPropertyToArray(passProperties, pass->m_PropertyNames, stage.m_MatrixProperty, 64);
        binding.m_ColorCombine = stage.m_ColorCombine;
        binding.m_AlphaCombine = stage.m_AlphaCombine;
        if (stage.m_HasConstantColor)
        {
            binding.m_ConstantColor = ConvertParserVecVal(stage.m_ConstantColor);
            binding.m_HasConstantColor = true;
            AddVectorPropertyToArray(passProperties, pass->m_PropertyNames, stage.m_ConstantColor);
        }
    }
    return pass;
}

Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    Pass* pass = QUARN_NEW(Pass, kMemShader)(kPassGrab);
    pass->m_Name.assign(parsed.m_Name.c_str(), parsed.m_Name.size());
    pass->m_Tags.insert(parsed.m_Tags.begin(), parsed.m_Tags.end());
    // An unnamed grab leaves m_GrabTextureName as constructed instead of initialising it from an
    // empty string.
    if (!parsed.m_TextureName.empty())
        pass->m_GrabTextureName.Init(parsed.m_TextureName.c_str());
    return pass;
}

// Builds names and default properties first, then the sub-shaders, and resolves the fallback and
// links last, when the shader's own sub-shaders are in place. The result may have no sub-shaders;
// ParseShader tests for that.
IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, ShaderDependencies& dependencies, bool baked,
                                             ShaderErrors& errors, Shader* shader)
{
    // An unbaked parse collects its dependencies anew, while a baked one relies on the list the
    // caller passes in.
    if (!baked)
        dependencies.clear();
    IntShader* result = QUARN_NEW(IntShader, kMemShader)();
    // A shader naming itself as fallback would refer to itself without end. The error is recorded,
    // the fallback name stays unset and the build goes on.
    if (!parsed.m_FallbackName.empty() && parsed.m_FallbackName == parsed.m_Name)
        errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.m_Name.c_str()), 0, true,
                              false);
    else
        result->m_FallbackName = parsed.m_FallbackName;
    result->m_CustomEditorName = parsed.m_CustomEditorName;
    result->m_Dependencies = parsed.m_Dependencies;

    PropertySheet* sheet = new PropertySheet();
    for (const ParserProperty& property : parsed.m_Properties)
    {
        FastPropertyName name;
        name.Init(property.m_Name.c_str());
        switch (property.m_Type)
        {
        case ParserProperty::kColor:
            // Colours are stored as vectors like kVector; the tag is what tells the two apart in
            // the sheet.
            sheet->SetColorTag(name);
            sheet->SetVector(name, property.m_DefValue);
            break;
        case ParserProperty::kVector: sheet->SetVector(name, property.m_DefValue); break;
        case ParserProperty::kFloat:
        // A range is stored as a plain float from the first default component; its limits do not
        // go into the sheet.
        case ParserProperty::kRange: sheet->SetFloat(name, property.m_DefValue[0]); break;
        case ParserProperty::kTexture: sheet->AddTextureProperty(name, new TexEnv(property.m_DefTexture)); break;
        default: break;
        }
    }
    result->SetProperties(sheet);

    result->m_SubShaders.reserve(parsed.m_SubShaders.size());
    for (const ParserSubShader* parsedSubShader : parsed.m_SubShaders)
    {
        // A null result means the sub-shader is left out, so m_SubShaders may be shorter than the
        // parsed list and its indices need not match.
        if (SubShader* subShader =
                SubShader::CreateFromParsedSubShader(*parsedSubShader, dependencies, baked, errors, shader))
            result->m_SubShaders.push_back(subShader);
    }
    result->ResolveFallback(parsed, shader, dependencies, baked, errors);
    result->LinkShader(dependencies, baked, errors);
    return result;
}
} // namespace Lumaform

// Returns a shader only if the text parsed without errors and at least one sub-shader remains
// after fallback and linking. The tree is stored in outParsed before the first return, so the
// caller must destroy it even when the result is null.
Lumaform::IntShader* ParseShader(const char* text, size_t length, std::vector<PPtr<Shader> >& dependencies, bool baked,
                                 Lumaform::ParserShader** outParsed, ShaderErrors& errors, int renderer, Shader* shader)
{
    // Errors left from an earlier parse would otherwise make the HasErrors test below reject a
    // good text.
    errors.ClearNonProgramErrors();
    Lumaform::ParserShader* parsed = PreParseShader(text, length, renderer, errors);
    *outParsed = parsed;
    if (!parsed || errors.HasErrors())
        return nullptr;
    Lumaform::IntShader* result =
        Lumaform::IntShader::CreateFromParsedShader(*parsed, dependencies, baked, errors, shader);
    if (!result->GetSubShaders().empty())
        return result;
    // A shader that switches its fallback off may end up with nothing to run without an error
    // being recorded, but the result is still null.
    if (!parsed->m_FallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    // Only the shader is destroyed here; the parsed tree remains the caller's.
    QUARN_DELETE(result, kMemShader);
    return nullptr;
}
