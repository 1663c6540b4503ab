/*
 * Checks how shader parameter values are laid out in a byte buffer, and which of them get patch
 * records so that a recorded command list can refresh them later. Each test declares parameters on
 * a GpuProgramParameters, puts values in a local sheet, the global sheet or the device's built-in
 * values, calls PrepareValues or an AddPatchable method, and then reads the bytes back at fixed
 * offsets. A value is looked up in the local sheet first, then in the globals. Passing a
 * GfxPatchInfo means recording; passing null means drawing at once, where only the bytes matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/RecordingGfxDevice.h"

using Lumaform::PropertySheet;

namespace
{
// Installs a device and a global sheet for each test through process-wide pointers. Both pointers
// refer to members of the fixture, so a test that swaps the device must outlive neither its
// replacement nor the swap: it puts this device back before its own local one goes out of scope.
struct PrepareFixture : ::testing::Test
{
    void SetUp() override
    {
        SetGfxDevice(&device);
        Lumaform::g_GlobalProperties = &globals;
    }
    void TearDown() override
    {
        // The pointers are cleared here because the fixture's members are destroyed right after
        // TearDown, which would leave them dangling for the next test.
        Lumaform::g_GlobalProperties = nullptr;
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    PropertySheet globals;
    PropertySheet sheet;
};

// Copies the bytes out with memcpy, since reading a float through a cast byte pointer would break
// the aliasing rules. The offset is in bytes and is not checked, so offset + 4 must lie within the
// buffer.
float FloatAt(const std::vector<unsigned char>& buffer, size_t offset)
{
    float value;
    std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

int32_t IntAt(const std::vector<unsigned char>& buffer, size_t offset)
{
    int32_t value;
    std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

// Compares the source by address, not by value: a record has to point at the live storage that a
// later refresh will read. A null source stands for a name that was found nowhere when the record
// was made.
void ExpectPatch(const GfxPatch& patch, const char* name, const void* source, int offset)
{
    EXPECT_EQ(patch.nameIndex, InternName(name).index) << name;
    EXPECT_EQ(patch.source, source) << name;
    EXPECT_EQ(patch.patchOffset, offset) << name;
}
} // namespace

// Runs the same parameters once recording and once drawing, and expects identical bytes from both.
// MakeReady is not called here, so the sorted layout has to come out of PrepareValues itself.
TEST_F(PrepareFixture, WritesEveryKindOfParameterAndPatchesOnlyWhatMayChange)
{
    // Interned in this order, the ordinary names sort as listed; the built-in vector sorts last.
    for (const char* name : {"_Float", "_Vec", "_Mat", "_MissingMat", "_Tex", "_Buf"})
        InternName(name);
    const char* builtinName = GetBuiltinVectorParamName(kShaderVecLightColor0);

    // The parameters are added in an order unlike the sorted one, so a writer that merely followed
    // the order of addition would put the built-in vector at offset 0 and fail.
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, builtinName, -1, nullptr);
    params.AddMatrixParam(1, kShaderParamFloat, "_MissingMat", 4, 4, -1, nullptr);
    params.AddMatrixParam(2, kShaderParamFloat, "_Mat", 4, 4, -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 4, "_Vec", -1, nullptr);
    params.AddVectorParam(4, kShaderParamFloat, 1, "_Float", -1, nullptr);
    params.AddTextureParam(5, 0, "_Tex", kTexDim2D, nullptr);
    params.AddBufferParam(6, "_Buf", nullptr);
    // A vector slot takes 16 bytes even when it holds one float, a matrix 4 for its count plus 16
    // * 4 for its floats, a texture record 80 and a buffer id 4. The sum is 268.
    ASSERT_EQ(params.GetValuesSize(), 16 + 68 + 68 + 16 + 16 + 80 + 4);

    // The values are spread on purpose: _Float, _Mat and _Tex are local, _Vec is global, and
    // _MissingMat and _Buf are set nowhere. Which records are expected further down follows from
    // this split.
    sheet.SetFloat(InternName("_Float"), 2.5F);
    globals.SetVector(InternName("_Vec"), 1, 2, 3, 4);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) * 0.5F;
    sheet.SetValueProp(InternName("_Mat"), 16, matrix);
    sheet.SetRectTextureID(InternName("_Tex"), TextureID(7), 4, 4, 0.25F, 0.25F, 1, 1);
    const Vector4f builtinValue{0.1F, 0.2F, 0.3F, 0.4F};
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0, builtinValue);

    // Bytes: float and three zeros, the vector, the matrix's count and floats, the missing matrix
    // as the identity, the built-in vector, one texture record, the buffer id.
    const size_t kVec = 16, kMat = 32, kMissing = 100, kBuiltin = 168, kTex = 184, kBuf = 264, kEnd = 268;
    for (bool recording : {true, false})
    {
        SCOPED_TRACE(recording ? "recording" : "drawing");
        // Sixteen bytes beyond the declared size are filled with 0xEE, so a write past the end
        // shows up at buffer[268] instead of corrupting the heap unnoticed.
        std::vector<unsigned char> buffer(size_t(params.GetValuesSize()) + 16, 0xEE);
        GfxPatchInfo patches;
        bool missingTexture = false;
        unsigned char* end = params.PrepareValues(&sheet, buffer.data(), buffer.data(), recording ? &patches : nullptr,
                                                  &missingTexture);
        EXPECT_EQ(size_t(end - buffer.data()), kEnd);
        EXPECT_FALSE(missingTexture);

        const float expectedFloats[] = {2.5F, 0, 0, 0, 1, 2, 3, 4};
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(FloatAt(buffer, 4 * i), expectedFloats[i]) << i;
        EXPECT_EQ(IntAt(buffer, kMat), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(FloatAt(buffer, kMat + 4 + 4 * size_t(i)), matrix[i]);
        EXPECT_EQ(IntAt(buffer, kMissing), 16);
        // In a 4x4 matrix the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5, so
        // this holds for row and column order alike.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(FloatAt(buffer, kMissing + 4 + 4 * size_t(i)), i % 5 == 0 ? 1.0F : 0.0F) << i;
        EXPECT_EQ(FloatAt(buffer, kBuiltin + 8), 0.3F);
        TexEnvData texEnv;
        std::memcpy(&texEnv, buffer.data() + kTex, sizeof(texEnv));
        EXPECT_EQ(texEnv.textureID.m_ID, 7u);
        EXPECT_EQ(texEnv.textureName, InternName("_Tex").index);
        // The sheet was given a texture without a matrix, so the identity flag must be set next to
        // the dimension.
        EXPECT_EQ(texEnv.flags, int(kTexDim2D) | int(TexEnvData::kFlagIdentityMatrix));
        EXPECT_EQ(IntAt(buffer, kBuf), 0);
        EXPECT_EQ(buffer[kEnd], 0xEE);

        if (!recording)
            continue;
        // The sheet's own values never change under a recorded list; global, built-in and missing do.
        EXPECT_TRUE(patches.GetPatches(GfxPatchInfo::kTypeFloat).empty());
        const dynamic_array<GfxPatch>& vectors = patches.GetPatches(GfxPatchInfo::kTypeVector);
        ASSERT_EQ(vectors.size(), 2u);
        // The record must point into the global sheet itself. The globals are not touched between
        // PrepareValues and this comparison, because adding a property could move the stored
        // values and change the address.
        ExpectPatch(vectors[0], "_Vec", &globals.GetVector(InternName("_Vec")), int(kVec));
        // A built-in record's name index is a tag combined with the parameter's enum value, not an
        // interned id, and its source lies in the current device.
        EXPECT_EQ(vectors[1].nameIndex, int(uint32_t(Lumaform::FastPropertyName::kTagBuiltinVector) | uint32_t(kShaderVecLightColor0)));
        EXPECT_EQ(vectors[1].source, &device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0));
        EXPECT_EQ(vectors[1].patchOffset, int(kBuiltin));
        const dynamic_array<GfxPatch>& values = patches.GetPatches(GfxPatchInfo::kTypeValue);
        ASSERT_EQ(values.size(), 1u);
        // The offset is 104, not 100: the record covers the floats and skips the count in front of
        // them.
        ExpectPatch(values[0], "_MissingMat", nullptr, int(kMissing + 4));
        const dynamic_array<GfxPatch>& buffers = patches.GetPatches(GfxPatchInfo::kTypeBuffer);
        ASSERT_EQ(buffers.size(), 1u);
        ExpectPatch(buffers[0], "_Buf", nullptr, int(kBuf));
        // _Tex came from the local sheet, so it gets no record.
        EXPECT_TRUE(patches.GetTexEnvPatches().empty());

        patches.Reset();
        EXPECT_TRUE(patches.GetPatches(GfxPatchInfo::kTypeVector).empty());
    }
}

// Calls AddPatchableTexEnv directly for each mix of local, global, built-in and missing names,
// then checks the missing-texture flag through PrepareValues.
TEST_F(PrepareFixture, TexturesFromGlobalsArePatchedAndMissingOnesFlagged)
{
    sheet.SetRectTextureID(InternName("_Local"), TextureID(1), 2, 2, 0.5F, 0.5F, 1, 1);
    globals.SetRectTextureID(InternName("_Global"), TextureID(2), 2, 2, 0.5F, 0.5F, 1, 1);
    globals.SetValueProp(InternName("_GlobalMatrix"), 16, Matrix4x4f().GetPtr());

    struct Case
    {
        const char* texture;
        const char* matrix; // nullptr: none
        bool found;
        int flags; // 0: no record
    };
    // The return value tells only whether the texture was found; a matrix that exists nowhere does
    // not turn it false. Such a matrix still gets kPatchMatrix, since it may be set globally
    // later, while a missing texture gets no record at all. One record carries both flags when
    // texture and matrix are both global.
    const Case cases[] = {
        {"_Local", nullptr, true, 0},
        {"_Global", nullptr, true, GfxTexEnvPatch::kPatchTexture},
        {"_Nowhere", nullptr, false, 0},
        {"_Local", "_GlobalMatrix", true, GfxTexEnvPatch::kPatchMatrix},
        {"_Local", "_NoMatrix", true, GfxTexEnvPatch::kPatchMatrix},
        {"_Global", "_GlobalMatrix", true, GfxTexEnvPatch::kPatchTexture | GfxTexEnvPatch::kPatchMatrix},
        {GetBuiltinTexEnvParamName(0), nullptr, true, GfxTexEnvPatch::kPatchTexture},
    };
    // A built-in environment counts once it has a texture.
    device.GetBuiltinParamValues().GetTexEnvParam(0).SetTextureInfo(TextureID(3), kTexDim2D, nullptr, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.texture) + " " + (c.matrix ? c.matrix : "-"));
        GfxPatchInfo patches;
        unsigned char buffer[32 + sizeof(TexEnvData)];
        // The slot starts 32 bytes into the buffer so that the recorded offset, the distance from
        // the base pointer to the slot, differs from zero and can be checked.
        TexEnvData* slot = reinterpret_cast<TexEnvData*>(buffer + 32);
        const Lumaform::FastPropertyName matrixName = c.matrix ? InternName(c.matrix) : Lumaform::FastPropertyName();
        EXPECT_EQ(patches.AddPatchableTexEnv(InternName(c.texture), matrixName, kTexDim2D, slot, buffer, &sheet),
                  c.found);
        if (c.flags == 0)
        {
            EXPECT_TRUE(patches.GetTexEnvPatches().empty());
            continue;
        }
        ASSERT_EQ(patches.GetTexEnvPatches().size(), 1u);
        const GfxTexEnvPatch& patch = patches.GetTexEnvPatches()[0];
        EXPECT_EQ(patch.nameIndex, InternName(c.texture).index);
        EXPECT_EQ(patch.matrixName, matrixName.index);
        EXPECT_EQ(patch.patchOffset, 32);
        EXPECT_EQ(patch.patchFlags, c.flags);
        EXPECT_EQ(patch.dim, kTexDim2D);
        // Built-in names read the device's own environments.
        if (InternName(c.texture).IsBuiltinTexEnv())
        {
            EXPECT_EQ(patch.texEnv, &device.GetBuiltinParamValues().GetTexEnvParam(0));
        }
    }

    // Through the program's parameters: the missing-texture flag, and no record for it.
    GpuProgramParameters params;
    params.AddTextureParam(0, 0, "_Nowhere", kTexDim2D, nullptr);
    std::vector<unsigned char> buffer(size_t(params.GetValuesSize()));
    GfxPatchInfo patches;
    bool missing = false;
    params.PrepareValues(&sheet, buffer.data(), buffer.data(), &patches, &missing);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(patches.GetTexEnvPatches().empty());
}

// Covers vectors whose four components are each a literal or a name, and vectors named as a whole.
// Records are made per float in the first case and per vector in the second.
TEST_F(PrepareFixture, LiteralValuesAreWrittenWithoutRecords)
{
    globals.SetFloat(InternName("_GlobalFloat"), 6);
    sheet.SetVector(InternName("_LocalVector"), 1, 2, 3, 4);
    // Two vectors side by side give the records a common base: mixed.y lies at byte 4 and mixed.z
    // at byte 8 from the start of the struct.
    struct Values
    {
        Vector4f mixed;
        Vector4f whole;
    } values;
    GfxPatchInfo patches;

    Lumaform::ParserVectorValue mixed;
    mixed.m_Components[0].val = 9;
    mixed.m_Components[1].name = InternName("_GlobalFloat");
    // An absent name writes 0 yet still gets a record with a null source, so a global set later
    // can fill it in. The literals 9 and -1 get none.
    mixed.m_Components[2].name = InternName("_AbsentFloat");
    mixed.m_Components[3].val = -1;
    patches.AddPatchableVector(mixed, values.mixed, &values, &sheet);
    EXPECT_EQ(values.mixed.x, 9);
    EXPECT_EQ(values.mixed.y, 6);
    EXPECT_EQ(values.mixed.z, 0);
    EXPECT_EQ(values.mixed.w, -1);
    const dynamic_array<GfxPatch>& floats = patches.GetPatches(GfxPatchInfo::kTypeFloat);
    ASSERT_EQ(floats.size(), 2u);
    ExpectPatch(floats[0], "_GlobalFloat", &globals.GetFloat(InternName("_GlobalFloat")), 4);
    ExpectPatch(floats[1], "_AbsentFloat", nullptr, 8);

    Lumaform::ParserVectorValue whole;
    // A name on the whole vector replaces its components. This one is found in the local sheet, so
    // all four floats are copied and nothing is recorded.
    whole.m_Name = InternName("_LocalVector");
    patches.AddPatchableVector(whole, values.whole, &values, &sheet);
    EXPECT_EQ(values.whole.w, 4);
    EXPECT_TRUE(patches.GetPatches(GfxPatchInfo::kTypeVector).empty());
}

namespace
{
// Bytes live in every allocator of the memory manager.
size_t LiveBytes()
{
    MemoryManager& manager = GetMemoryManager();
    size_t total = manager.GetFallbackAllocator()->GetAllocatedMemorySize();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        total += manager.GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
    return total;
}
} // namespace

// Draws repeatedly with the same parameters while the values behind them change, so a lookup kept
// from an earlier draw and not refreshed would show up as an old value. Null is passed for both
// the patch info and the missing-texture flag.
TEST_F(PrepareFixture, DrawingAgainReadsWhatChangedSinceTheLastDraw)
{
    for (const char* name : {"_Float", "_Vec", "_Mat", "_Added"})
        InternName(name);
    const char* builtinName = GetBuiltinVectorParamName(kShaderVecLightColor0);
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_Float", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_Vec", -1, nullptr);
    params.AddMatrixParam(2, kShaderParamFloat, "_Mat", 4, 4, -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 4, builtinName, -1, nullptr);
    params.MakeReady();
    globals.SetFloat(InternName("_Float"), 1);
    float matrix[16] = {};
    std::vector<unsigned char> buffer(size_t(params.GetValuesSize()));
    const auto draw = [&](const PropertySheet* drawn) {
        params.PrepareValues(drawn, buffer.data(), buffer.data(), nullptr, nullptr);
    };

    // The bytes: the parameters in name order, the built-in vector last; a matrix takes its count and
    // as many floats as it has.
    const size_t kFloat = 0, kVec = 16, kMat = 32;
    // Finds the end of the matrix from the count stored in the buffer. With 16 floats that is 32 +
    // 4 + 64 = 100. It must be called after a draw, as it reads what the draw wrote.
    const auto builtinAt = [&] { return kMat + 4 + 4 * size_t(std::max(IntAt(buffer, kMat), 0)); };
    draw(&sheet);
    EXPECT_EQ(FloatAt(buffer, kFloat), 1) << "from the globals";
    EXPECT_EQ(IntAt(buffer, kMat), 16) << "missing: the identity";

    struct Case
    {
        const char* what;
        void (*change)(PrepareFixture& f, float* matrix);
        int matrixCount;
        float expectedFloat;
        float expectedVectorY;
        float expectedLastMatrixFloat;
        float expectedBuiltinY;
    };
    // The rows build on each other: every change stays in place for the rows after it, so they
    // can't be reordered or dropped alone. The _Float set to 3 in the second row, for example, is
    // still expected in the last. The matrix array is shared too, so m[3] = 9 is still there when
    // 16 floats are stored.
    const Case cases[] = {
        {"a local value hides the global one", [](PrepareFixture& f, float*) { f.sheet.SetFloat(InternName("_Float"), 2); }, 16, 2, 0, 1, 0},
        {"a changed value", [](PrepareFixture& f, float*) { f.sheet.SetFloat(InternName("_Float"), 3); }, 16, 3, 0, 1, 0},
        {"a vector added to the globals", [](PrepareFixture& f, float*) { f.globals.SetVector(InternName("_Vec"), 5, 6, 7, 8); }, 16, 3, 6, 1, 0},
        // Fewer floats than a matrix: the identity instead.
        {"a matrix of 4 floats", [](PrepareFixture& f, float* m) { m[3] = 9; f.sheet.SetValueProp(InternName("_Mat"), 4, m); }, 16, 3, 6, 1, 0},
        {"grown to 16, moved in the sheet", [](PrepareFixture& f, float* m) { m[15] = 10; f.sheet.SetValueProp(InternName("_Mat"), 16, m); }, 16, 3, 6, 10, 0},
        {"shrunk to 2", [](PrepareFixture& f, float* m) { m[1] = 4; f.sheet.SetValueProp(InternName("_Mat"), 2, m); }, 16, 3, 6, 1, 0},
        {"the device's built-in value", [](PrepareFixture& f, float*) { f.device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0, Vector4f{0, 11, 0, 0}); }, 16, 3, 6, 1, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change(*this, matrix);
        draw(&sheet);
        ASSERT_EQ(IntAt(buffer, kMat), c.matrixCount);
        EXPECT_EQ(FloatAt(buffer, kFloat), c.expectedFloat);
        EXPECT_EQ(FloatAt(buffer, kVec + 4), c.expectedVectorY);
        if (c.matrixCount > 0)
        {
            // For 16 floats this reads byte 32 + 64 = 96, the last float: 1 for the identity and
            // 10 for the sheet's own matrix.
            EXPECT_EQ(FloatAt(buffer, kMat + 4 * size_t(c.matrixCount)), c.expectedLastMatrixFloat);
        }
        EXPECT_EQ(FloatAt(buffer, builtinAt() + 4), c.expectedBuiltinY);
    }

    // Another sheet, another device, no sheet.
    PropertySheet other;
    other.SetFloat(InternName("_Float"), 12);
    draw(&other);
    EXPECT_EQ(FloatAt(buffer, kFloat), 12);
    RecordingGfxDevice second;
    second.GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0, Vector4f{0, 13, 0, 0});
    // The built-in value has to come from whichever device is current at the time of the draw, so
    // switching devices must change it although sheet and parameters stay the same.
    SetGfxDevice(&second);
    draw(&other);
    EXPECT_EQ(FloatAt(buffer, builtinAt() + 4), 13);
    SetGfxDevice(&device);
    draw(nullptr);
    EXPECT_EQ(FloatAt(buffer, kFloat), 1) << "the globals again";

    // A parameter added to the program.
    params.AddVectorParam(4, kShaderParamFloat, 1, "_Added", -1, nullptr);
    sheet.SetFloat(InternName("_Added"), 14);
    // The new parameter raises the declared size from 116 to 132 bytes, so the buffer must grow
    // before the next draw.
    buffer.assign(size_t(params.GetValuesSize()), 0);
    draw(&sheet);
    // _Added was interned after _Mat, so it takes byte 100, where the built-in vector was. The
    // built-in moves to 116, and its y component to 120.
    const size_t added = builtinAt();
    EXPECT_EQ(FloatAt(buffer, added), 14) << "after the matrix";
    EXPECT_EQ(FloatAt(buffer, added + 16 + 4), 11) << "the built-in moved behind it";
}

TEST_F(PrepareFixture, DrawingAllocatesNothingRecordingDoes)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_Global", -1, nullptr);
    params.AddMatrixParam(1, kShaderParamFloat, "_Missing", 4, 4, -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 1, "_Local", -1, nullptr);
    params.AddTextureParam(3, 0, "_Tex", kTexDim2D, nullptr);
    params.AddBufferParam(4, "_Buf", nullptr);
    // Readying the parameters, setting the values and allocating the buffer all come before the
    // first measurement, so that only the draws themselves are counted.
    params.MakeReady();
    globals.SetVector(InternName("_Global"), 1, 2, 3, 4);
    sheet.SetFloat(InternName("_Local"), 1);
    std::vector<unsigned char> buffer(size_t(params.GetValuesSize()));

    const size_t before = LiveBytes();
    for (int i = 0; i < 3; ++i)
        params.PrepareValues(&sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    EXPECT_EQ(LiveBytes(), before);

    GfxPatchInfo patches;
    // _Global, _Missing and _Buf need records here. The patch info is still alive when the bytes
    // are counted again, so its storage is part of the total.
    params.PrepareValues(&sheet, buffer.data(), buffer.data(), &patches, nullptr);
    EXPECT_GT(LiveBytes(), before) << "the patch records are kept";
}
