// Collecting a draw's parameter values from property sheets, with the records a recorded display
// list patches. Apart from the parameter tables: only programs that draw from sheets need the
// shader language's look-ups.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
using Lumaform::shaderprops::PropertyLocation;
// An entry borrows its source: it points into storage owned by a sheet, the globals or the device,
// and is good only while IsResolvedFor holds.
typedef GpuProgramParameters::ResolvedValue ResolvedValue;

// Values read from the sheet itself never change under a recorded list; a missing one has no source.
void NotePatch(GfxPatchInfo* patchInfo, GfxPatchInfo::PatchType type, int name, PropertyLocation location,
               const void* source, const void* dst, const void* bufferStart)
{
    // Drawing passes no patchInfo and notes nothing. A missing property is noted with a null
    // source, since the reference its look-up returned is not storage of that property.
    if (patchInfo && Lumaform::shaderprops::IsPatchable(location))
        patchInfo->AddPatch(type, name, location == Lumaform::shaderprops::kPropNotFound ? nullptr : source, dst,
                            bufferStart);
}

unsigned char* WriteFloats(unsigned char* out, const float* values, int count)
{
    // FindValue may pair a null pointer with count 0, and memcpy must not be given null even for
    // zero bytes.
    if (count > 0)
        std::memcpy(out, values, sizeof(float) * size_t(count));
    return out + sizeof(float) * size_t(count);
}

// Markers stored in place of a count. They are negative so that they cannot meet a real count,
// which FindValue keeps at 0 or above.
enum
{
    kFloatValue = -1,
    kVectorValue = -2,
};

// Where a value parameter's value is: an array's or matrix's floats with their count (never more
// than the parameter holds), or a float or vector (count kFloatValue or kVectorValue).
ResolvedValue FindValue(const ValueParameter& param, const Lumaform::PropertySheet* sheet, PropertyLocation& location)
{
    namespace props = Lumaform::shaderprops;
    const Lumaform::FastPropertyName name(param.m_Name);
    // An array of plain floats has one row too, so the array size must be tested as well for it to
    // take the counted path.
    if (param.m_RowCount != 1 || param.m_ArraySize > 1)
    {
        // In floats, and at least one whole matrix: ten four-column vectors give 1 * 10 * 4 = 40,
        // while three plain floats give 3 and are raised to 16.
        const int maxCount = std::max(16, int(param.m_RowCount) * param.m_ArraySize * int(param.m_ColCount));
        int count = 0;
        const float* values = props::GetValueProp(sheet, name, maxCount, &count, location);
        // A negative count left as it is would be read by WriteValue as one of the markers. With 0
        // the parameter is written as a bare count.
        if (!values || count < 0)
            count = 0;
        return ResolvedValue{values, std::min(count, maxCount)};
    }
    // The address is kept rather than the value, so a float later changed in place is picked up by
    // the next draw without a new look-up.
    if (param.m_ColCount == 1)
        return ResolvedValue{&props::GetFloat(sheet, name, location), kFloatValue};
    // Vectors of two or three columns come here as well and are written as all four floats from x
    // on.
    return ResolvedValue{&props::GetVector(sheet, name, location).x, kVectorValue};
}

// An array or matrix as a count and its floats, a float as a float and three zeros, a vector as four
// floats. The start of the value itself (after the count) goes to valueStart.
// Inlined: the drawing loop is this and nothing else.
[[gnu::always_inline]] inline unsigned char* WriteValue(const ResolvedValue& value, unsigned char* out,
                                                       unsigned char** valueStart)
{
    if (value.count == kFloatValue)
    {
        // Padding to four floats makes a float take 16 bytes, as much as a vector.
        const float floats[4] = {*value.source, 0.0F, 0.0F, 0.0F};
        std::memcpy(out, floats, sizeof(floats));
        *valueStart = out;
        return out + sizeof(floats);
    }
    if (value.count == kVectorValue)
    {
        std::memcpy(out, value.source, 4 * sizeof(float));
        *valueStart = out;
        return out + 4 * sizeof(float);
    }
    // The count goes first, so the size varies with the value: 40 floats take 4 + 160 = 164 bytes,
    // and a missing array takes 4.
    std::memcpy(out, &value.count, sizeof(value.count));
    out += sizeof(value.count);
    *valueStart = out;
    // Whole matrices are the common case: a copy of known size stays inline.
    if (value.count == 16)
    {
        std::memcpy(out, value.source, 16 * sizeof(float));
        return out + 16 * sizeof(float);
    }
    return WriteFloats(out, value.source, value.count);
}

// The recording path's look-up and write in one. It needs the location, which cached entries do
// not keep, and writes through the same WriteValue, so both paths lay the buffer out alike.
unsigned char* PrepareValue(const ValueParameter& param, const Lumaform::PropertySheet* sheet, unsigned char* out,
                            const unsigned char* bufferStart, GfxPatchInfo* patchInfo)
{
    PropertyLocation location = Lumaform::shaderprops::kPropNotFound;
    const ResolvedValue value = FindValue(param, sheet, location);
    unsigned char* valueStart = out;
    out = WriteValue(value, out, &valueStart);
    const GfxPatchInfo::PatchType type = value.count == kFloatValue    ? GfxPatchInfo::kTypeFloat
                                         : value.count == kVectorValue ? GfxPatchInfo::kTypeVector
                                                                       : GfxPatchInfo::kTypeValue;
    // The patch aims at valueStart, not at the parameter's first byte: for an array or matrix that
    // is the first float, four bytes after the count.
    NotePatch(patchInfo, type, param.m_Name, location, value.source, valueStart, bufferStart);
    return out;
}
} // namespace

// Tells whether the cached pointers still hold: same sheet, same globals, neither with a new
// layout stamp, and the same device if a builtin was among the values. The remembered sheet
// pointers are only compared; stamps are read through the current ones, so a remembered sheet that
// is gone is not touched.
inline bool GpuProgramParameters::IsResolvedFor(const Lumaform::PropertySheet* sheet) const
{
    const ResolvedFor& r = m_ResolvedFor;
    const Lumaform::PropertySheet* globals = Lumaform::g_GlobalProperties;
    return r.valid && r.sheet == sheet && (!sheet || r.sheetStamp == sheet->GetLayoutStamp()) && r.globals == globals &&
           (!globals || r.globalsStamp == globals->GetLayoutStamp()) && (!r.device || r.device == &GetGfxDevice());
}

// Looks up every value once and remembers what the result depends on. It is const because it
// changes only the cache. Entries carry no names: their order, plain values first and then block
// by block, is the buffer's layout and must match the recording loop in PrepareValues.
void GpuProgramParameters::ResolveValues(const Lumaform::PropertySheet* sheet) const
{
    // Keeps the room made when the parameters were readied.
    m_ResolvedValues.resize_uninitialized(0);
    bool builtins = false;
    const auto resolve = [&](const ValueParameter& param) {
        // One builtin among the values is enough to tie the whole cache to the current device.
        builtins = builtins || Lumaform::FastPropertyName(param.m_Name).IsBuiltin();
        PropertyLocation location = Lumaform::shaderprops::kPropNotFound;
        m_ResolvedValues.push_back(FindValue(param, sheet, location));
    };
    for (const ValueParameter& param : m_ValueParams)
        resolve(param);
    for (const ConstantBuffer& block : m_ConstantBuffers)
    {
        for (const ValueParameter& param : block.m_ValueParams)
            resolve(param);
    }
    ResolvedFor& r = m_ResolvedFor;
    r.sheet = sheet;
    // The 0 for a null sheet is only a filler; IsResolvedFor skips the stamp when there is no
    // sheet.
    r.sheetStamp = sheet ? sheet->GetLayoutStamp() : 0;
    r.globals = Lumaform::g_GlobalProperties;
    r.globalsStamp = r.globals ? r.globals->GetLayoutStamp() : 0;
    // Without builtins the device stays null, which IsResolvedFor takes as good for whichever
    // device is current.
    r.device = builtins ? &GetGfxDevice() : nullptr;
    r.valid = true;
}

// Writes values, then textures, then buffer ids, and returns the end of what it wrote. The caller
// provides the room, and bufferStart is the origin that patch offsets count from, which may lie
// before buffer.
unsigned char* GpuProgramParameters::PrepareValues(const Lumaform::PropertySheet* sheet, unsigned char* buffer,
                                                   const unsigned char* bufferStart, GfxPatchInfo* patchInfo,
                                                   bool* outMissingTexture) const
{
    namespace props = Lumaform::shaderprops;
    // Has to come before the parameter lists and the cache are used, as both loops below rely on
    // them being ready.
    if (m_Status == kStatusChanged)
        MakeReadyIfChanged();
    if (patchInfo)
    {
        // Recording notes where each value came from: looked up every time.
        for (const ValueParameter& param : m_ValueParams)
            buffer = PrepareValue(param, sheet, buffer, bufferStart, patchInfo);
        for (const ConstantBuffer& block : m_ConstantBuffers)
        {
            for (const ValueParameter& param : block.m_ValueParams)
                buffer = PrepareValue(param, sheet, buffer, bufferStart, patchInfo);
        }
    }
    else
    {
        // Only the places are cached. WriteValue reads the floats themselves on each call, so
        // values changed in place need no new resolve.
        if (!IsResolvedFor(sheet))
            ResolveValues(sheet);
        unsigned char* valueStart;
        for (const ResolvedValue& value : m_ResolvedValues)
            buffer = WriteValue(value, buffer, &valueStart);
    }

    const Lumaform::FastPropertyName noMatrix;
    for (const TextureParameter& param : m_TextureParams)
    {
        TexEnvData* slot = reinterpret_cast<TexEnvData*>(buffer);
        const Lumaform::FastPropertyName name(param.m_Name);
        if (patchInfo)
        {
            // The flag is only ever raised, never cleared, so the caller sets it to false first
            // and can gather several calls in it. Plain drawing does not report missing textures.
            if (!patchInfo->AddPatchableTexEnv(name, noMatrix, param.m_Dim, slot, bufferStart, sheet) &&
                outMissingTexture)
                *outMissingTexture = true;
        }
        else
        {
            PropertyLocation location = props::kPropNotFound;
            const Lumaform::TexEnv* texEnv = props::GetTexEnv(sheet, name, param.m_Dim, location);
            // A missing texture still fills its slot with a default record, so that the parameters
            // after it keep their offsets.
            if (texEnv)
                texEnv->PrepareData(param.m_Name, -1, sheet, slot);
            else
                *slot = TexEnvData();
        }
        buffer += sizeof(TexEnvData);
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        PropertyLocation location = props::kPropNotFound;
        // Held by reference because its address becomes the patch's source; a copy would leave the
        // patch pointing at a dead local.
        const uint32_t& id = props::GetComputeBuffer(sheet, Lumaform::FastPropertyName(param.m_Name), location);
        std::memcpy(buffer, &id, sizeof(id));
        NotePatch(patchInfo, GfxPatchInfo::kTypeBuffer, param.m_Name, location, &id, buffer, bufferStart);
        buffer += sizeof(id);
    }
    return buffer;
}

void GfxPatchInfo::AddPatch(PatchType type, int nameIndex, const void* source, const void* dst, const void* bufferStart)
{
    // An offset stays right when the recorded bytes are copied elsewhere, which a pointer to dst
    // would not.
    const int offset = int(static_cast<const unsigned char*>(dst) - static_cast<const unsigned char*>(bufferStart));
    m_Patches[type].push_back(GfxPatch{nameIndex, source, offset});
}

void GfxPatchInfo::AddPatchableFloat(const Lumaform::FloatVal& value, float& dst, const void* bufferStart,
                                     const Lumaform::PropertySheet* sheet)
{
    namespace props = Lumaform::shaderprops;
    // No valid name means a literal: it is written once and needs no patch.
    if (!value.name.IsValid())
    {
        dst = value.val;
        return;
    }
    PropertyLocation location = props::kPropNotFound;
    const float& source = props::GetFloat(sheet, value.name, location);
    dst = source;
    NotePatch(this, kTypeFloat, value.name.index, location, &source, &dst, bufferStart);
}

namespace
{
// A vector value of either form: one vector property, or four components each a literal or a
// float property.
void AddPatchableVectorOf(GfxPatchInfo& info, const Lumaform::FastPropertyName& name,
                          const Lumaform::FloatVal* components, Vector4f& dst, const void* bufferStart,
                          const Lumaform::PropertySheet* sheet)
{
    namespace props = Lumaform::shaderprops;
    if (!name.IsValid())
    {
        // The components are written as an array over x, y, z and w. Each may be a literal or a
        // property, so one vector yields anywhere from no patches to four float patches.
        float* out = &dst.x;
        for (int i = 0; i < 4; ++i)
            info.AddPatchableFloat(components[i], out[i], bufferStart, sheet);
        return;
    }
    PropertyLocation location = props::kPropNotFound;
    const Vector4f& source = props::GetVector(sheet, name, location);
    dst = source;
    NotePatch(&info, GfxPatchInfo::kTypeVector, name.index, location, &source, &dst, bufferStart);
}
} // namespace

void GfxPatchInfo::AddPatchableVector(const Lumaform::ParserVectorValue& value, Vector4f& dst,
                                      const void* bufferStart, const Lumaform::PropertySheet* sheet)
{
    AddPatchableVectorOf(*this, value.m_Name, value.m_Components, dst, bufferStart, sheet);
}

void GfxPatchInfo::AddPatchableVector(const Lumaform::VectorVal& value, Vector4f& dst, const void* bufferStart,
                                      const Lumaform::PropertySheet* sheet)
{
    // The four components lie one after another from x, so its address serves as the array.
    AddPatchableVectorOf(*this, value.m_Name, &value.x, dst, bufferStart, sheet);
}

// Fills dst in every case and returns whether the texture was really found. True does not mean
// that a patch was added.
bool GfxPatchInfo::AddPatchableTexEnv(const Lumaform::FastPropertyName& textureName,
                                      const Lumaform::FastPropertyName& matrixName, TextureDimension dim,
                                      TexEnvData* dst, const void* bufferStart, const Lumaform::PropertySheet* sheet)
{
    namespace props = Lumaform::shaderprops;
    PropertyLocation location = props::kPropNotFound;
    Lumaform::TexEnv* texEnv = props::GetTexEnv(sheet, textureName, dim, location);
    if (!texEnv)
    {
        *dst = TexEnvData();
        return false;
    }
    texEnv->PrepareData(textureName.index, matrixName.index, sheet, dst);
    // The look-up can give a texture and still report the property as not found. The slot is
    // filled from that texture, but the caller is told that it is missing.
    if (location == props::kPropNotFound)
        return false;

    uint8_t flags = 0;
    if (location == props::kPropGlobal || location == props::kPropBuiltin)
        flags |= GfxTexEnvPatch::kPatchTexture;
    // The caller's matrix name wins; otherwise the one the texture itself names is used.
    const Lumaform::FastPropertyName usedMatrix(matrixName.IsValid() ? matrixName.index : texEnv->GetMatrixName());
    if (usedMatrix.IsValid())
    {
        PropertyLocation matrixLocation = props::kPropNotFound;
        int count = 0;
        // Called only for the location it reports; the matrix values are not needed here.
        props::GetValueProp(sheet, usedMatrix, 16, &count, matrixLocation);
        if (props::IsPatchable(matrixLocation))
            flags |= GfxTexEnvPatch::kPatchMatrix;
    }
    // Texture and matrix both come from places that do not change under the list, so what
    // PrepareData wrote is final.
    if (flags == 0)
        return true;
    const int offset = int(reinterpret_cast<const unsigned char*>(dst) - static_cast<const unsigned char*>(bufferStart));
    m_TexEnvPatches.push_back(GfxTexEnvPatch{textureName.index, matrixName.index, texEnv, dim, offset, flags});
    return true;
}

