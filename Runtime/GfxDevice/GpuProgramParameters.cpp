/*
 * Gathers the parameters of a GPU program, turns their names into integer ids and adds up the
 * bytes their values take in the value buffer. Vectors and matrices first go to the built-in
 * check; those it does not take land in the default block or a constant buffer. Adding one marks
 * the name index out of date, and MakeReady or GetValueParams then sorts the blocks and rebuilds
 * it. FindParam only reads that index, so MakeReady has to run between the last addition and the
 * first lookup.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Material properties are user names; -1 (no name) is kept as well, as programs report it.
bool IsOrdinaryPropertyName(int nameID)
{
    // The cast turns negative ids into large numbers, -2 into 4294967294, so one comparison
    // refuses them along with the built-in ids; -1 then needs its own test.
    return uint32_t(nameID) < Lumaform::FastPropertyName::kTagBuiltinVector || nameID == -1;
}

int InternName(const char* name)
{
    Lumaform::FastPropertyName fastName;
    fastName.Init(name);
    return fastName.index;
}

void NoteName(PropertyNamesSet* names, int nameID, int bytes)
{
    if (names && IsOrdinaryPropertyName(nameID))
        names->Add(nameID, bytes);
}

bool NameLess(const ValueParameter& a, const ValueParameter& b) { return a.m_Name < b.m_Name; }

// Entries hold positions, not pointers, so a block must already be sorted here and keep its order
// afterwards. The 16-bit fields have room for positions up to 65535 and buffer indices up to
// 32767.
void AppendNameIndex(dynamic_array<NameToValueIndex>& index, const dynamic_array<ValueParameter>& block, int cbIndex)
{
    for (size_t i = 0; i < block.size(); ++i)
        index.push_back(NameToValueIndex{block[i].m_Name, int16_t(cbIndex), uint16_t(i)});
}
} // namespace

void PropertyNamesSet::Add(int nameID, int bytes)
{
    // Finds the place that keeps the list sorted for Contains: adding 5 to {3, 7} inserts it
    // before 7. A name already there returns before valueSize grows, so one read by several
    // programs counts once, with the bytes of its first addition.
    std::vector<int>::iterator it = std::lower_bound(names.begin(), names.end(), nameID);
    if (it != names.end() && *it == nameID)
        return;
    names.insert(it, nameID);
    valueSize += bytes;
}

bool PropertyNamesSet::Contains(int nameID) const
{
    return std::binary_search(names.begin(), names.end(), nameID);
}

dynamic_array<ValueParameter>& GpuProgramParameters::BlockFor(int cbIndex)
{
    // The index is not checked here; callers run HasBlock first.
    if (cbIndex < 0)
        return m_ValueParams;
    return m_ConstantBuffers[size_t(cbIndex)].m_ValueParams;
}

bool GpuProgramParameters::HasBlock(int cbIndex, const char* name) const
{
    // The size is cast to int so that the comparison is signed: -1, the default block, then passes
    // even with no constant buffers.
    const bool known = cbIndex < int(m_ConstantBuffers.size());
    AssertMsg(known, "Parameter '%s' names constant buffer %d of %d", name, cbIndex, int(m_ConstantBuffers.size()));
    return known;
}

int GpuProgramParameters::ConstantBufferName(int cbIndex) const
{
    return cbIndex < 0 ? -1 : m_ConstantBuffers[size_t(cbIndex)].m_Name;
}

void GpuProgramParameters::AddVectorParam(int index, ShaderParamType type, int dim, const char* name, int cbIndex,
                                          PropertyNamesSet* names)
{
    if (!HasBlock(cbIndex, name))
        return;
    InitializeBuiltinShaderParamNames();
    // A parameter taken here is left to m_BuiltinParams: it gets no block entry, no room in
    // m_ValuesSize and no place in the material names.
    if (m_BuiltinParams.CheckVectorParam(name, index, dim, ConstantBufferName(cbIndex)))
        return;
    const int nameID = InternName(name);
    BlockFor(cbIndex).push_back(ValueParameter{nameID, index, 1, type, 1, uint8_t(dim)});
    // The room is the same for every dim, so a single float also takes 16 bytes. One vector, one
    // matrix and one texture together make 16 + 68 + 80 = 164.
    m_ValuesSize += kGpuVectorValueSize;
    m_Status = kStatusChanged;
    NoteName(names, nameID, kGpuVectorValueSize);
}

void GpuProgramParameters::AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount,
                                          int cbIndex, PropertyNamesSet* names)
{
    if (!HasBlock(cbIndex, name))
        return;
    InitializeBuiltinShaderParamNames();
    if (m_BuiltinParams.CheckMatrixParam(name, index, rowCount, colCount, ConstantBufferName(cbIndex)))
        return;
    const int nameID = InternName(name);
    BlockFor(cbIndex).push_back(ValueParameter{nameID, index, 1, type, uint8_t(rowCount), uint8_t(colCount)});
    m_ValuesSize += kGpuMatrixValueSize;
    m_Status = kStatusChanged;
    NoteName(names, nameID, kGpuMatrixValueSize);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dim,
                                           PropertyNamesSet* names)
{
    const int nameID = InternName(name);
    m_TextureParams.push_back(TextureParameter{nameID, index, samplerIndex, dim});
    m_ValuesSize += kGpuTextureValueSize;
    m_Status = kStatusChanged;
    NoteName(names, nameID, kGpuTextureValueSize);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* names)
{
    const int nameID = InternName(name);
    m_BufferParams.push_back(BufferParameter{nameID, index});
    m_ValuesSize += kGpuBufferValueSize;
    NoteName(names, nameID, kGpuBufferValueSize);
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size)
{
    ConstantBuffer buffer;
    buffer.m_Name = InternName(name);
    buffer.m_Size = size;
    m_ConstantBuffers.push_back(buffer);
    // Value addresses found for the earlier set of blocks no longer count. The vector and matrix
    // additions need no such line, since the rebuild they trigger clears the flag.
    m_ResolvedFor.valid = false;
    return int(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParameters::SetConstantBufferCount(size_t count)
{
    m_ConstantBuffers.resize(count);
    m_ResolvedFor.valid = false;
}

void GpuProgramParameters::MakeReady()
{
    MakeReadyIfChanged();
}

// The blocks are sorted and indexed lazily on first read, hence the mutable members.
void GpuProgramParameters::MakeReadyIfChanged() const
{
    if (m_Status != kStatusChanged)
        return;
    m_NamedParams.clear();
    // Each block is sorted before it is indexed, because the index records positions in the sorted
    // order.
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), NameLess);
    AppendNameIndex(m_NamedParams, m_ValueParams, -1);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        dynamic_array<ValueParameter>& block = m_ConstantBuffers[i].m_ValueParams;
        std::sort(block.begin(), block.end(), NameLess);
        AppendNameIndex(m_NamedParams, block, int(i));
    }
    // Entries were appended with the default block first and the buffers in rising order, and a
    // stable sort keeps that order among equal names. If id 12 is in the default block and in
    // buffer 1, FindParam meets the default one first.
    std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(),
                     [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.m_Name < b.m_Name; });
    m_ResolvedFor.valid = false;
    // Drawing then resolves into room made here: it allocates nothing.
    size_t valueCount = m_ValueParams.size();
    for (const ConstantBuffer& block : m_ConstantBuffers)
        valueCount += block.m_ValueParams.size();
    m_ResolvedValues.reserve(valueCount);
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameterArray& GpuProgramParameters::GetValueParams() const
{
    MakeReadyIfChanged();
    return m_ValueParams;
}

// Returns the first match in the index and leaves outCBIndex untouched when there is none. The
// pointer leads into the block itself, so adding to that block or sorting it again can make it
// stale.
const ValueParameter* GpuProgramParameters::FindParam(const Lumaform::FastPropertyName& name, int* outCBIndex) const
{
    for (const NameToValueIndex& entry : m_NamedParams)
    {
        if (entry.m_Name != name.index)
            continue;
        if (outCBIndex)
            *outCBIndex = entry.m_CBIndex;
        if (entry.m_CBIndex < 0)
            return &m_ValueParams[entry.m_ValueIndex];
        return &m_ConstantBuffers[size_t(entry.m_CBIndex)].m_ValueParams[entry.m_ValueIndex];
    }
    return nullptr;
}

// The dimension must match exactly, so one name can stand for both a 2D and a cube texture;
// kTexDimAny gets no special treatment. Textures are not in the name index, hence the scan in
// order of addition.
const TextureParameter* GpuProgramParameters::FindTextureParam(const Lumaform::FastPropertyName& name,
                                                                TextureDimension dim) const
{
    for (const TextureParameter& param : m_TextureParams)
    {
        if (param.m_Name == name.index && param.m_Dim == dim)
            return &param;
    }
    return nullptr;
}

void GfxPatchInfo::Reset()
{
    for (dynamic_array<GfxPatch>& patches : m_Patches)
        patches.clear();
    m_TexEnvPatches.clear();
}
