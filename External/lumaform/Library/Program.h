#pragma once
// One program stage of a pass: the compiled variants of its source, one sub-program per keyword
// combination the author declared, and the choice of the variant that best fits a keyword set
// (cached per set, since passes ask on every application).

#include <cstdint>
#include <string>

#include "External/lumaform/Library/ThreadSharedObject.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Utilities/dynamic_array.h"

class GpuProgram;
class GpuProgramParameters;
struct PropertyNamesSet;
class ShaderErrors;
class Shader;

enum ShaderSnippetResult
{
    kShaderSnippetSuccess = 0,
};

// The hash of a keyword set for the variant cache.
struct ShaderKeywordHashFunctor
{
    size_t operator()(const ShaderKeywordSet& keywords) const;
};

namespace Lumaform
{
class PropertySheet;
struct FastPropertyName;

class SubProgram
{
public:
    // Compiles the text through the current device, adding its errors to `errors`; the parameters it
    // reflects record their names in `names` when given.
    SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names = nullptr);
    // Declares the tree's parameters, constant buffers, textures and buffers after compiling.
    static SubProgram* CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                                                  PropertyNamesSet& names);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Four tables, one per fog mode, or one table shared by all four slots.
    void SetPerFogModeParamsEnabled(bool enabled);
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParameters& GetParams(FogMode fogMode) const { return *m_Params[fogMode]; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    ChannelAssigns& GetChannels() { return m_Channels; }

private:
    void FreeParams();

    GpuProgramParameters* m_Params[kFogModeCount];
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram;
};

class Program : public ThreadSharedObject
{
public:
    Program(int reserveCount, ShaderType type);
    ~Program() override;

    // The usable variants of a parsed program in order of their keyword sets' first appearance;
    // never null, one reference for the caller.
    static Program* CreateFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID,
                                            ShaderErrors& errors, PropertyNamesSet& names);

    // Keeps a usable variant with its keyword set; destroys an unusable one and remembers that.
    void AddSubProgram(SubProgram* sub, const ShaderKeywordSet& keywords);
    // The cached best variant for the set, computing it on the first ask. The repeat ask of every
    // drawn pass stays inline.
    SubProgram* GetMatchingSubProgram(const Shader*, const ShaderKeywordSet& keywords, ShaderSnippetResult& result)
    {
        result = kShaderSnippetSuccess;
        if (m_HasLastAnswer && keywords == m_LastKeywords) [[likely]]
            return m_LastAnswer;
        return MatchSubProgram(keywords);
    }
    // The first variant with the highest score: +1 per wanted keyword it has, -16 per keyword it
    // needs that is not wanted. Null only without variants.
    SubProgram* FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const;
    bool IsSupported(const Shader* shader) const;
    void ComputeSupportsShadows();
    // The vertex channels any variant reads.
    uint32_t ComputeMeshComponentsAndShadows();
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const;

    int GetSubProgramCount() const { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[size_t(index)]; }
    const ShaderKeywordSet& GetKeywords(int index) const { return m_KeywordSets[size_t(index)]; }
    size_t GetCachedVariantCount() const;
    ShaderType GetShaderType() const { return m_ShaderType; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    int GetPassProgramSlot() const { return m_PassProgramSlot; }
    void SetPassProgramSlot(int slot) { m_PassProgramSlot = slot; }
    bool GetSupportsShadows() const { return m_SupportsShadows; }

private:
    class VariantCache;

    SubProgram* MatchSubProgram(const ShaderKeywordSet& keywords);

    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordSet> m_KeywordSets;
    VariantCache* m_Cache;
    // The last answer, asked again for every pass drawn with unchanged keywords.
    ShaderKeywordSet m_LastKeywords;
    SubProgram* m_LastAnswer = nullptr;
    bool m_HasLastAnswer = false;
    int m_PassProgramSlot;
    int m_GpuProgramID = -1;
    ShaderType m_ShaderType;
    bool m_HasSubPrograms;
    bool m_HasUnsupported;
    bool m_SupportsShadows;
};
} // namespace Lumaform
