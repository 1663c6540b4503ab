/*
 * Turns Metal shading-language text into functions held in a program's slots, and copies parameter
 * values into the constant data staged for a draw. Creation goes from text to library to entry
 * function to slot, and a library built on the way is released once its function is stored. Fog
 * variants take the same compile path when GetShader first needs one. Applying a program walks a
 * packed buffer with one cursor, values first and texture records after, so the value walk has to
 * consume what was recorded even when nothing is written.
 */
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MetalLibrary.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FogPatchMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kEntry[] = "xlatMtlMain";
// "metal_vs" or another 8 characters, one separator.
const size_t kSourceStart = 9;

// Matrices and arrays travel as a float count and their floats, everything else as four floats.
bool IsCountedValue(const ValueParameter& param)
{
    // Array sizes 0 and 1 both mean a single value: a 1x4 vector with either is not counted, while
    // a 4x4 matrix or a 1x4 array of 3 is.
    return param.m_RowCount != 1 || param.m_ArraySize > 1;
}

int ValueFloats(const ValueParameter& param)
{
    // The max keeps an array size of 0 from making the product zero: a 4x4 matrix with size 0
    // gives 16, a 1x4 array of 3 gives 12.
    return int(param.m_RowCount) * int(param.m_ColCount) * std::max(1, param.m_ArraySize);
}

// Bytes WriteToCB stores for count values of the type.
int WrittenBytes(int type, int count)
{
    // These widths must stay in step with WriteToCB, because the range check in ApplyValueParams
    // relies on them. Three halves take 6 bytes, three bools 3.
    switch (type)
    {
    case kShaderParamBool: return count;
    case kShaderParamHalf:
    case kShaderParamShort: return 2 * count;
    default: return 4 * count;
    }
}

std::string CompiledPart(const std::string& source, size_t start)
{
    // substr throws when the start lies past the end, so a text too short to hold anything after
    // the prefix becomes an empty string instead.
    return source.size() > start ? source.substr(start) : std::string();
}
} // namespace

// Any stage other than vertex is stored as fragment, so later code needs to tell only two cases
// apart.
GpuProgramMetal::GpuProgramMetal(ShaderType stage) : m_Stage(stage == kShaderVertex ? kShaderVertex : kShaderFragment)
{
}

GpuProgramMetal::~GpuProgramMetal()
{
    for (MTLFunction*& function : m_Functions)
    {
        MTLRelease(function);
        function = nullptr;
    }
}

// The slot index is not checked and must be 0 to 3. Passing null empties the slot, which is how
// LoadBinary records a missing entry point.
void GpuProgramMetal::SetFunction(int slot, MTLFunction* function)
{
    MTLRelease(m_Functions[slot]);
    m_Functions[slot] = function;
}

MTLFunction* GpuProgramMetal::GetShader(int fogMode)
{
    // Modes outside 1 to 3 fall back to the unpatched function, which also keeps the array index
    // and the shift below in range.
    if (fogMode < 1 || fogMode >= kFunctionSlots)
        return m_Functions[0];
    if (m_Functions[fogMode] != nullptr)
        return m_Functions[fogMode];
    // Without this test a variant that cannot be built would be patched and compiled again on
    // every request.
    if (m_FailedFogModes & (1u << fogMode))
        return m_Functions[0];
    return CreatePatchedFogShader(fogMode);
}

MTLFunction* GpuProgramMetal::CreatePatchedFogShader(int fogMode)
{
    // The patch works on a copy, so m_Source stays as supplied for the other fog modes.
    std::string patched = m_Source;
    // Only the vertex patch is told the mode. A fragment program still compiles into a separate
    // slot for each mode requested.
    const bool ok = m_Stage == kShaderVertex ? PatchVertexShaderFogMetal(patched, fogMode) : PatchPixelShaderFogMetal(patched);
    if (ok && CompileSource(*this, CompiledPart(patched, kSourceStart), kEntry, fogMode))
        return m_Functions[fogMode];
    // A failure in mode 2 sets the bit with value 4 and leaves modes 1 and 3 free to be tried.
    m_FailedFogModes |= 1u << fogMode;
    return m_Functions[0];
}

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer)
{
    const unsigned char* cursor = buffer;
    // This has to run before the texture loop: it moves the cursor past the values to the first
    // texture record. A null buffer leaves the cursor null, and no textures are set.
    ApplyValueParams(params, nullptr, cursor);
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (device == nullptr || cursor == nullptr)
        return;
    for (const TextureParameter& param : params.GetTextureParams())
    {
        TexEnvData data;
        std::memcpy(static_cast<void*>(&data), cursor, sizeof(data));
        cursor += sizeof(data);
        const TextureDimension dim = TextureDimension(data.flags & TexEnvData::kFlagDimMask);
        const bool fragment = m_Stage == kShaderFragment;
        device->SetTexture(m_Stage, param.m_Index, param.m_SamplerIndex, data.textureID, dim, fragment ? data.mipBias : 0.0f);
        if (fragment && param.m_Index >= 0 && param.m_Index < 8)
            device->SetTextureTransform(param.m_Index, dim,
                                        TexGenMode((data.flags & TexEnvData::kFlagTexGenMask) >> TexEnvData::kFlagTexGenShift),
                                        (data.flags & TexEnvData::kFlagIdentityMatrix) != 0, data.matrix.m_Data);
    }
}

void GpuProgramMetal::ApplyFFPGpuProgram(const GpuProgramParameters& params, const BuiltinShaderParamValues& builtins)
{
    // A null cursor is what makes ApplyValueParams look values up by name in the built-ins instead
    // of reading a buffer.
    const unsigned char* cursor = nullptr;
    ApplyValueParams(params, &builtins, cursor);
}

void GpuProgramMetal::ApplyValueParams(const GpuProgramParameters& params, const BuiltinShaderParamValues* builtins,
                                       const unsigned char*& cursor)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    const GpuProgramParameters::ConstantBufferList& blocks = params.GetConstantBuffers();
    uint8_t* destination = nullptr;
    // With no destination the walk below still runs, because the caller needs the cursor's final
    // position.
    if (device != nullptr && !blocks.empty() && device->GetConstantBuffers().GetCurrentBuffer() != nullptr)
        destination = device->GetConstantBuffers().StageData(m_Stage);

    // The buffer holds the default block's values, then every block's: walk them all so the
    // texture slots after them are found, and write the first block's.
    const auto apply = [&](const ValueParameter& param, int block) {
        // Zeros are the fallback for a name that is not a built-in of the matching kind.
        float values[16] = {};
        const float* source = values;
        int count = 0;
        if (IsCountedValue(param))
        {
            int recorded = 0;
            if (cursor != nullptr)
            {
                std::memcpy(&recorded, cursor, sizeof(recorded));
                // A negative count becomes 0, so the cursor then moves past the count alone.
                recorded = std::clamp(recorded, 0, 1 << 20);
                source = reinterpret_cast<const float*>(cursor + sizeof(int));
                cursor += sizeof(int) + sizeof(float) * size_t(recorded);
            }
            else
            {
                const Lumaform::FastPropertyName name(param.m_Name);
                if (builtins != nullptr && name.IsBuiltinMatrix())
                    source = builtins->GetMatrixParam(name.BuiltinIndex()).m_Data;
                // One matrix is the most this path can supply, and both possible sources hold 16
                // floats. An array of three 4x4 matrices therefore gets 16 of its 48 floats
                // written.
                recorded = 16;
            }
            // The cursor moved by the recorded count, but only what the parameter holds is
            // written: with 32 recorded for a 4x4 matrix, the cursor advances 4 + 128 bytes and 16
            // floats are used.
            count = std::min(recorded, ValueFloats(param));
        }
        else
        {
            if (cursor != nullptr)
            {
                source = reinterpret_cast<const float*>(cursor);
                // The step is four floats whatever the column count: a three-component vector
                // advances 16 bytes and has three values written.
                cursor += 4 * sizeof(float);
            }
            else
            {
                const Lumaform::FastPropertyName name(param.m_Name);
                if (builtins != nullptr && name.IsBuiltinVector())
                    source = builtins->GetVectorParam(name.BuiltinIndex()).GetPtr();
            }
            count = std::min(int(param.m_ColCount), 4);
        }
        // This return must come after the cursor has moved. It also guards blocks[0] below, since
        // a destination exists only when there is at least one block.
        if (destination == nullptr || block != 0)
            return;
        // Offsets come from the shader's text: nothing lands outside the block's room.
        if (param.m_Index < 0 || int64_t(param.m_Index) + WrittenBytes(param.m_Type, count) > blocks[0].m_Size)
            return;
        // The range check before this adds in 64 bits, so a large offset cannot wrap. Three halves
        // at offset 12 end at byte 18 and need a block of at least 18 bytes.
        WriteToCB(destination, param.m_Type, param.m_Index, source, count);
    };
    for (const ValueParameter& param : params.GetValueParams())
        apply(param, -1);
    for (size_t b = 0; b < blocks.size(); ++b)
        for (const ValueParameter& param : blocks[b].m_ValueParams)
            apply(param, int(b));
}

void WriteToCB(uint8_t* destination, int type, int offset, const float* values, int count)
{
    uint8_t* out = destination + offset;
    switch (type)
    {
    case kShaderParamFloat:
        std::memcpy(out, values, sizeof(float) * size_t(count));
        break;
    case kShaderParamBool:
        // Any nonzero value counts as true, so 0.25 is stored as 1.
        for (int i = 0; i < count; ++i)
            out[i] = values[i] != 0.0f ? 1 : 0;
        break;
    case kShaderParamHalf:
        for (int i = 0; i < count; ++i)
        {
            unsigned short half;
            g_FloatToHalf.Convert(values[i], half);
            // Copying bytes avoids assuming that the offset is aligned for the type.
            std::memcpy(out + 2 * i, &half, sizeof(half));
        }
        break;
    case kShaderParamShort:
        for (int i = 0; i < count; ++i)
        {
            // Fractions are cut toward zero, then the low 16 bits are kept: -2.7 becomes -2 and
            // 70000 becomes 4464.
            const int16_t value = int16_t(int32_t(values[i]));
            std::memcpy(out + 2 * i, &value, sizeof(value));
        }
        break;
    default:
        for (int i = 0; i < count; ++i)
        {
            const int32_t value = int32_t(values[i]);
            std::memcpy(out + 4 * i, &value, sizeof(value));
        }
        break;
    }
}

MTLLibrary* CreateMTLLibraryFromSource(const std::string& source)
{
    if (metal::g_Device == nullptr)
        return nullptr;
    MTLCompileError* error = nullptr;
    MTLLibrary* library = metal::g_Device->NewLibraryWithSource(source, &error);
    // An error object can accompany a usable library, for instance for warnings, so it is reported
    // without discarding the library.
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription;
        printf_console("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(),
                       error->localizedFailureReason.c_str());
        DebugTextLineByLine(source.c_str());
        // The release comes last because description refers to a string inside the error object.
        MTLRelease(error);
    }
    return library;
}

void ReleaseMTLLibrary(MTLLibrary* library)
{
    MTLRelease(library);
}

// The library's reference stays with the caller. On failure the slot's earlier function is gone
// too, since null is stored before the test.
bool LoadBinary(GpuProgramMetal& program, MTLLibrary* library, const char* entry, int slot)
{
    MTLFunction* function = library != nullptr ? library->NewFunctionWithName(entry) : nullptr;
    program.SetFunction(slot, function);
    if (function == nullptr)
    {
        printf_console("Metal: Failed to get shader entry point '%s'\n", entry);
        return false;
    }
    return true;
}

bool CompileSource(GpuProgramMetal& program, const std::string& source, const char* entry, int slot)
{
    MTLLibrary* library = CreateMTLLibraryFromSource(source);
    if (library == nullptr)
        return false;
    const bool loaded = LoadBinary(program, library, entry, slot);
    // The library is released whether or not the entry was found; the slot holds its own reference
    // to the function.
    MTLRelease(library);
    return loaded;
}

GpuProgramMetal* CreateMetalShaderLumaform(const std::string& source)
{
    // Only the exact prefix "metal_vs" selects the vertex stage; any other text is treated as
    // fragment.
    const ShaderType stage = source.compare(0, 8, "metal_vs") == 0 ? kShaderVertex : kShaderFragment;
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    program->SetSource(source);
    if (!CompileSource(*program, CompiledPart(source, kSourceStart), kEntry, 0))
        program->SetNotSupported();
    return program;
}

// Unlike CreateMetalShaderLumaform, this compiles the text from its first character and deletes
// the program on failure, so callers must handle null.
GpuProgramMetal* CreateMetalShaderSource(ShaderType stage, const std::string& source, const char* entry)
{
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    program->SetSource(source);
    if (CompileSource(*program, source, entry, 0))
        return program;
    delete program;
    return nullptr;
}

GpuProgramMetal* CreateMetalShaderFromLibrary(ShaderType stage, MTLLibrary* library, const char* entry)
{
    GpuProgramMetal* program = new GpuProgramMetal(stage);
    // A null library is tolerated here: the source becomes empty, LoadBinary reports the missing
    // entry, and the result is null.
    program->SetSource(library != nullptr ? library->source : std::string());
    if (LoadBinary(*program, library, entry, 0))
        return program;
    delete program;
    return nullptr;
}

void RegisterMetalGpuProgramCreator()
{
    SetMetalGpuProgramCreator([](const std::string& source, CreateGpuProgramOutput&) -> GpuProgram* {
        return CreateMetalShaderLumaform(source);
    });
}
