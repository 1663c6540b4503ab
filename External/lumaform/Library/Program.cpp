/*
 * Compiles shader variants into sub-programs, keeps each usable one beside its keyword set and
 * picks the variant that best fits the keywords asked for. Variants enter through AddSubProgram,
 * which takes ownership. A match goes from the inline last-answer check to the variant map, then
 * to a scoring pass over the keyword sets. Answers stay in the map once stored, so variants belong
 * in before the first match. The map and the last answer only borrow sub-programs; the variant
 * list owns them.
 */
#include "External/lumaform/Library/Program.h"

#include "External/lumaform/Library/ShaderProps.h"

#include <bit>
#include <climits>
#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

// Folds the set's two words into 32 bits. Multiplying by 4097 adds v shifted left by 12, and the
// XOR with x >> 19 brings higher bits down, so keywords of word 1 also affect the low bits.
// Unsigned arithmetic keeps the wrap-around well defined.
size_t ShaderKeywordHashFunctor::operator()(const ShaderKeywordSet& keywords) const
{
    const uint64_t v = (uint64_t(keywords.GetWord(1)) << 32) | keywords.GetWord(0);
    const uint64_t x = v * 4097u + 0x7ED55D16u;
    const uint32_t y = uint32_t(x) ^ uint32_t(x >> 19) ^ 0xC761C23Cu;
    return size_t(uint32_t(y * 33u + 0x165667B1u));
}

namespace
{
// The cache's empty marker: every keyword on.
ShaderKeywordSet AllKeywords()
{
    ShaderKeywordSet all;
    for (int k = 0; k < kMaxShaderKeywords; ++k)
        all.Enable(k);
    return all;
}

const ShaderKeywordSet kAllKeywords = AllKeywords();

// Keyword ids, -1 until ComputeSupportsShadows first registers them.
int s_ShadowKeywords[3] = {-1, -1, -1};
} // namespace

namespace Lumaform
{
class Program::VariantCache
{
public:
    typedef google::dense_hash_map<ShaderKeywordSet, SubProgram*, ShaderKeywordHashFunctor,
                                   std::equal_to<ShaderKeywordSet>,
                                   stl_allocator<std::pair<const ShaderKeywordSet, SubProgram*>, kMemSTLId> > Map;

    // dense_hash_map must be given its empty key before the first insert or look-up.
    VariantCache() { map.set_empty_key(kAllKeywords); }

    Map map;
};


// m_Params starts as nulls because SetPerFogModeParamsEnabled frees the old tables before making
// new ones. Without a device nothing is compiled: the program stays null, yet the parameter tables
// exist.
SubProgram::SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
    : m_Params{}, m_GpuProgram(nullptr)
{
    CreateGpuProgramOutput output;
    output.SetPropertyNames(names);
    if (IsGfxDevice())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(source, output);
    // The tables must exist before the copy. Reflected parameters go into the fog-disabled slot;
    // with one shared table the other slots see them too.
    SetPerFogModeParamsEnabled(output.GetPerFogModeParamsEnabled());
    if (output.GetParams())
        *m_Params[kFogDisabled] = *output.GetParams();
    if (output.GetChannelAssigns())
        m_Channels = *output.GetChannelAssigns();
    if (output.GetShaderErrors() && !output.GetShaderErrors()->empty())
        errors.AddErrors(*output.GetShaderErrors());
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram)
    {
        // Shaders can outlive the device at shut-down; the program then goes with the process's memory.
        if (IsGfxDevice())
            GetUncheckedGfxDevice().DestroyGpuProgram(m_GpuProgram);
        else
            delete m_GpuProgram;
        m_GpuProgram = nullptr;
    }
    FreeParams();
}

// Running downwards keeps slot 0 intact for the comparison until last. With separate tables all
// four are deleted; before the first set-up the slots are null and the deletes do nothing.
void SubProgram::FreeParams()
{
    // Slots 1 to 3 may share slot 0's table: free that one once.
    for (int fog = kFogModeCount - 1; fog >= 0; --fog)
    {
        if (fog == 0 || m_Params[fog] != m_Params[0])
            delete m_Params[fog];
        m_Params[fog] = nullptr;
    }
}

// Drops the existing tables with their contents, and any reference from GetParams with them, so
// choose the mode before filling parameters.
void SubProgram::SetPerFogModeParamsEnabled(bool enabled)
{
    FreeParams();
    if (enabled)
    {
        for (GpuProgramParameters*& params : m_Params)
            params = new GpuProgramParameters();
        return;
    }
    GpuProgramParameters* shared = new GpuProgramParameters();
    for (GpuProgramParameters*& params : m_Params)
        params = shared;
}

// Adds the vertex inputs that fixed-function texturing needs for the textures in the fog-disabled
// table. Reflection modes need normals, object mode binds nothing here, and otherwise texture i
// reads the mesh's first UV set through coordinate i: the third texture (i = 2) binds
// kVertexCompTexCoord0 + 2. Textures beyond coordinate 7 get no binding.
void SubProgram::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const
{
    const GpuProgramParameters::TextureParameterList& textures = m_Params[kFogDisabled]->GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        TextureDimension dim = textures[i].m_Dim;
        TexGenMode texGen = kTexGenDisabled;
        shaderprops::GetTexEnvInfo(props, FastPropertyName(textures[i].m_Name), dim, texGen);
        switch (texGen)
        {
        case kTexGenSphereMap:
        case kTexGenCubeReflect:
        case kTexGenCubeNormal:
            channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            break;
        case kTexGenObject:
            break;
        default:
            if (kVertexCompTexCoord0 + int(i) <= kVertexCompTexCoord7)
                channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + int(i)));
            break;
        }
    }
}

Program::Program(int reserveCount, ShaderType type)
    : m_Cache(new VariantCache())
    , m_PassProgramSlot(-1)
    , m_ShaderType(type)
    , m_HasSubPrograms(false)
    , m_HasUnsupported(false)
    , m_SupportsShadows(false)
{
    if (reserveCount > 0)
    {
        m_SubPrograms.reserve(size_t(reserveCount));
        m_KeywordSets.reserve(size_t(reserveCount));
    }
}

Program::~Program()
{
    for (SubProgram* sub : m_SubPrograms)
    {
        if (IsGfxDevice())
            GetGfxDevice().DestroySubProgram(sub);
        else
            delete sub;
    }
    delete m_Cache;
}

// m_SubPrograms and m_KeywordSets are parallel arrays, so both grow together. A rejected
// sub-program is deleted here, so the caller must not use the pointer afterwards.
void Program::AddSubProgram(SubProgram* sub, const ShaderKeywordSet& keywords)
{
    if (!sub)
        return;
    m_HasSubPrograms = true;
    m_HasLastAnswer = false;
    const GpuProgram* gpuProgram = sub->GetGpuProgram();
    // The null renderer keeps variants even when they have no GPU program.
    const bool nullRenderer = IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
    if ((gpuProgram && gpuProgram->IsSupported()) || nullRenderer)
    {
        m_SubPrograms.push_back(sub);
        m_KeywordSets.push_back(keywords);
        return;
    }
    m_HasUnsupported = true;
    delete sub;
}

// With A and B wanted, a variant for A scores 1, one for no keywords 0, and one for A, B and C 2 -
// 16 = -14, so A wins. The strict comparison leaves a tie with the variant added earlier.
SubProgram* Program::FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const
{
    SubProgram* best = nullptr;
    int bestScore = INT_MIN;
    const uint32_t wanted0 = wanted.GetWord(0), wanted1 = wanted.GetWord(1);
    for (size_t i = 0; i < m_KeywordSets.size(); ++i)
    {
        const uint32_t k0 = m_KeywordSets[i].GetWord(0), k1 = m_KeywordSets[i].GetWord(1);
        const int matches = std::popcount(k0 & wanted0) + std::popcount(k1 & wanted1);
        const int extras = std::popcount(k0 & ~wanted0) + std::popcount(k1 & ~wanted1);
        const int score = matches - 16 * extras;
        if (score > bestScore)
        {
            bestScore = score;
            best = m_SubPrograms[i];
        }
    }
    return best;
}

// The slow path behind GetMatchingSubProgram. Both a map hit and a fresh answer become the last
// answer, so the next ask with the same keywords ends inline.
SubProgram* Program::MatchSubProgram(const ShaderKeywordSet& keywords)
{
    if (m_PassProgramSlot == -1 && m_SubPrograms.empty())
        return nullptr;
    // The all-ones set is the table's empty marker and cannot be a key: answer it uncached.
    if (keywords == kAllKeywords)
        return FindBestMatchingSubProgram(keywords);
    VariantCache::Map::const_iterator found = m_Cache->map.find(keywords);
    if (found != m_Cache->map.end())
    {
        m_LastKeywords = keywords;
        m_LastAnswer = found->second;
        m_HasLastAnswer = true;
        return found->second;
    }
    SubProgram* answer = FindBestMatchingSubProgram(keywords);
    m_Cache->map.resize(m_Cache->map.size() + 1);
    m_Cache->map.insert(VariantCache::Map::value_type(keywords, answer));
    m_LastKeywords = keywords;
    m_LastAnswer = answer;
    m_HasLastAnswer = true;
    return answer;
}

size_t Program::GetCachedVariantCount() const
{
    return m_Cache->map.size();
}

// One rejected variant is enough to make the whole program unsupported, even if others were kept.
bool Program::IsSupported(const Shader*) const
{
    return (m_HasSubPrograms || m_PassProgramSlot != -1) && !m_HasUnsupported;
}

void Program::ComputeSupportsShadows()
{
    // The first slot stands for all three: they are registered together, once.
    if (s_ShadowKeywords[0] == -1)
    {
        s_ShadowKeywords[0] = keywords::Create("SHADOWS_DEPTH");
        s_ShadowKeywords[1] = keywords::Create("SHADOWS_CUBE");
        s_ShadowKeywords[2] = keywords::Create("SHADOWS_SCREEN");
    }
    m_SupportsShadows = false;
    for (const ShaderKeywordSet& set : m_KeywordSets)
    {
        for (int keyword : s_ShadowKeywords)
            m_SupportsShadows = m_SupportsShadows || set.IsEnabled(keyword);
    }
}

// Also refreshes m_SupportsShadows. The result is the union of the variants' source channels, 0
// without variants.
uint32_t Program::ComputeMeshComponentsAndShadows()
{
    ComputeSupportsShadows();
    uint32_t mask = 0;
    for (const SubProgram* sub : m_SubPrograms)
        mask |= sub->GetChannels().GetSourceMap();
    return mask;
}

void Program::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const
{
    for (const SubProgram* sub : m_SubPrograms)
        sub->CollectFragmentChannels(channels, props);
}
} // namespace Lumaform
