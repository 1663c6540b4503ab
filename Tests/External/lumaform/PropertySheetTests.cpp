/*
 * Exercises a property sheet that stores floats, vectors, float arrays and textures under interned
 * names. The tests write through the setters, then read back through the getters, the map sizes
 * and the shared float buffer. A texture entry holds pointers to its scale/offset and texel size
 * vectors in the same sheet, so several tests compare addresses as well as values. Sheets are
 * reference counted: most tests keep one on the stack, while the copy test allocates two on the
 * heap and frees them through Release.
 */
#include <gtest/gtest.h>

#include <string>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Tests/Runtime/Shaders/InternName.h"

using Lumaform::PropertySheet;

namespace
{
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

// Adds up the five maps so that a getter which inserts an entry on a miss shows as a total above
// zero, whichever map it touched.
size_t EntryCount(const PropertySheet& sheet)
{
    return sheet.GetFloatsMap().size() + sheet.GetVectorMap().size() + sheet.GetValuesMap().size() +
           sheet.GetTexEnvsMap().size() + sheet.GetComputeBuffersMap().size();
}
} // namespace

TEST(PropertySheet, AbsentNamesReadDefaultsAndInsertNothing)
{
    PropertySheet sheet;
    const Lumaform::FastPropertyName name = InternName("_Absent");
    EXPECT_EQ(sheet.GetFloat(name), 0.0F);
    ExpectVector(sheet.GetVector(name), 0, 0, 0, 0);
    EXPECT_EQ(sheet.GetComputeBuffer(name), 0u);
    // 77 is a marker: on a miss the call returns null and leaves the caller's count as it was, so
    // a caller must test the pointer and not the count.
    int count = 77;
    EXPECT_EQ(sheet.GetValueProp(name, &count), nullptr);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(sheet.GetTexEnv(name), nullptr);
    EXPECT_EQ(sheet.GetTextureProperty(name), nullptr);
    EXPECT_FALSE(sheet.HasProperty(name));
    EXPECT_EQ(EntryCount(sheet), 0u);

    // A colour tag alone is no property.
    sheet.SetColorTag(name);
    EXPECT_TRUE(sheet.GetColorTag(name));
    EXPECT_FALSE(sheet.HasProperty(name));

    // Setting one component of an absent vector creates it with zeros elsewhere. The second write,
    // to index 0, must keep the 5 already at index 2.
    sheet.SetVectorIndexed(InternName("_Indexed"), 2, 5.0F);
    ExpectVector(sheet.GetVector(InternName("_Indexed")), 0, 0, 5, 0);
    sheet.SetVectorIndexed(InternName("_Indexed"), 0, 1.0F);
    ExpectVector(sheet.GetVector(InternName("_Indexed")), 1, 0, 5, 0);
    // A new sheet starts with one reference, and none of the reads and writes above changes that.
    EXPECT_EQ(sheet.GetRefCount(), 1);
}

TEST(PropertySheet, ValuePropertiesGrowByMovingToTheEnd)
{
    PropertySheet sheet;
    EXPECT_EQ(sheet.GetValueBuffer().get_memory_label().label, kMemDynamicArray.label);
    const Lumaform::FastPropertyName name = InternName("_Matrix");
    float values[20];
    for (int i = 0; i < 20; ++i)
        values[i] = float(i + 1);

    // One row per write to the same name. The rows run in order on one sheet, so each offset and
    // size depends on the writes before it. The last row asks for 20 floats where the entry holds
    // fewer, so they are appended at offset 16. The old 16 floats stay behind unused, which makes
    // the buffer 16 + 20 = 36 long.
    struct Step
    {
        int count;
        int offset;
        size_t bufferSize;
    };
    // The same count again, or fewer floats, stays where it is; more floats move.
    const Step steps[] = {{16, 0, 16}, {16, 0, 16}, {4, 0, 16}, {20, 16, 36}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.count);
        sheet.SetValueProp(name, step.count, values);
        int count = 0;
        const float* stored = sheet.GetValueProp(name, &count);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(count, step.count);
        // Compares the distance from the buffer's start, with both pointers fetched after the
        // write, because a growing buffer may move to another address.
        EXPECT_EQ(stored - sheet.GetValueBuffer().data(), step.offset);
        EXPECT_EQ(sheet.GetValueBuffer().size(), step.bufferSize);
        for (int i = 0; i < step.count; ++i)
            EXPECT_EQ(stored[i], values[i]);
    }
}

TEST(PropertySheet, TexturePropertiesAddTheirScaleOffsetAndTexelSizeVectors)
{
    PropertySheet sheet;
    PropertySheet::TextureProperty& mainTex = sheet.GetOrCreateTextureProperty(InternName("_MainTex"));
    // Creating a texture property also creates both vectors: scale 1 and offset 0 in "_ST", and
    // ones throughout in "_TexelSize".
    ExpectVector(sheet.GetVector(InternName("_MainTex_ST")), 1, 1, 0, 0);
    ExpectVector(sheet.GetVector(InternName("_MainTex_TexelSize")), 1, 1, 1, 1);
    // The entry points at the very vectors a lookup by name returns, so a write through either
    // route is seen by the other.
    EXPECT_EQ(mainTex.scaleOffsetValue, &sheet.GetVector(InternName("_MainTex_ST")));
    EXPECT_EQ(mainTex.texelSizeValue, &sheet.GetVector(InternName("_MainTex_TexelSize")));
    ASSERT_NE(mainTex.texEnv, nullptr);
    EXPECT_EQ(mainTex.texEnv->GetOwnerSheet(), &sheet);
    // The declared dimension and the bound one are separate: nothing was declared, so it accepts
    // any, and nothing is bound yet, so it has none.
    EXPECT_EQ(mainTex.texEnv->GetDeclaredDim(), kTexDimAny);
    EXPECT_EQ(mainTex.texEnv->GetTexDim(), kTexDimNone);
    // Asking again must find the existing entry at the same address, or references handed out
    // earlier would describe a different one.
    EXPECT_EQ(&sheet.GetOrCreateTextureProperty(InternName("_MainTex")), &mainTex);

    // An existing "_ST" keeps its value.
    sheet.SetVector(InternName("_Detail_ST"), 2, 3, 4, 5);
    sheet.GetOrCreateTextureProperty(InternName("_Detail"));
    ExpectVector(sheet.GetVector(InternName("_Detail_ST")), 2, 3, 4, 5);
    EXPECT_TRUE(sheet.HasProperty(InternName("_Detail")));
}

TEST(PropertySheet, ScaleAndOffsetFollowTheUVScale)
{
    PropertySheet sheet;
    const Lumaform::FastPropertyName name = InternName("_MainTex");
    // The last two arguments are the UV scale. The texel size vector is ordered 1/width, 1/height,
    // width, height, and the default scale (1, 1) becomes (0.5, 1) once multiplied by the UV
    // scale.
    sheet.SetRectTextureID(name, TextureID(7), 64, 32, 1.0F / 64, 1.0F / 32, 0.5F, 1.0F);
    EXPECT_EQ(sheet.GetTexEnv(name)->GetTextureID().m_ID, 7u);
    EXPECT_EQ(sheet.GetTexEnv(name)->GetTexDim(), kTexDim2D);
    ExpectVector(sheet.GetVector(InternName("_MainTex_TexelSize")), 1.0F / 64, 1.0F / 32, 64, 32);
    ExpectVector(sheet.GetVector(InternName("_MainTex_ST")), 0.5F, 1, 0, 0);

    // The given scale is multiplied by the remembered UV scale: 2 * 0.5 = 1 and 3 * 1 = 3. The
    // offset set next is stored unscaled.
    sheet.SetTextureScale(name, 2, 3);
    ExpectVector(sheet.GetVector(InternName("_MainTex_ST")), 1, 3, 0, 0);
    sheet.SetTextureOffset(name, 0.25F, 0.75F);
    ExpectVector(sheet.GetVector(InternName("_MainTex_ST")), 1, 3, 0.25F, 0.75F);

    // Indices 0 and 1 are scaled by the UV scale of the same index, 2 and 3 stored as given.
    const float expected[4] = {4 * 0.5F, 4, 4, 4};
    for (int index = 0; index < 4; ++index)
    {
        sheet.SetTextureScaleAndOffsetIndexed(name, index, 4);
        // Indexes from x through w, which relies on the four floats lying next to each other in
        // the vector.
        EXPECT_FLOAT_EQ((&sheet.GetVector(InternName("_MainTex_ST")).x)[index], expected[index]) << index;
    }

    // Unbinding leaves texel size (1, 1, 1, 1) and id 0.
    sheet.SetRectTextureID(name, TextureID(), 0, 0, 0, 0, 0.5F, 0.5F);
    EXPECT_EQ(sheet.GetTexEnv(name)->GetTextureID().m_ID, 0u);
    ExpectVector(sheet.GetVector(InternName("_MainTex_TexelSize")), 1, 1, 1, 1);
}

TEST(PropertySheet, VectorsAddedLaterKeepTextureVectorsInPlace)
{
    PropertySheet sheet;
    const Lumaform::FastPropertyName name = InternName("_Stable");
    PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(name);
    // Kept to compare after the insertions: the texture property caches this address, so the
    // vector storage must not move its entries when it grows.
    const Vector4f* scaleOffset = property.scaleOffsetValue;
    for (int i = 0; i < 1000; ++i)
        sheet.SetVector(InternName(("_Many" + std::to_string(i)).c_str()), float(i), 0, 0, 0);
    // Writes through the cached pointer. Had the vector moved, the lookup by name below would
    // still read (1, 1, 0, 0).
    sheet.SetTextureScale(name, 2, 5);
    EXPECT_EQ(property.scaleOffsetValue, scaleOffset);
    ExpectVector(sheet.GetVector(InternName("_Stable_ST")), 2, 5, 0, 0);
    ExpectVector(sheet.GetVector(InternName("_Many999")), 999, 0, 0, 0);
}

TEST(PropertySheet, ACopyOwnsItsTextureEnvironments)
{
    // On the heap because the last Release destroys the sheet, which must not happen to a stack
    // object.
    PropertySheet* source = new PropertySheet();
    const Lumaform::FastPropertyName name = InternName("_MainTex");
    source->SetFloat(InternName("_Shininess"), 0.5F);
    source->SetColorTag(InternName("_Color"));
    const float values[3] = {1, 2, 3};
    source->SetValueProp(InternName("_Array"), 3, values);
    source->SetRectTextureID(name, TextureID(9), 16, 16, 1.0F / 16, 1.0F / 16, 1.0F, 1.0F);
    source->SetTextureScale(name, 2, 2);

    PropertySheet* copy = new PropertySheet(*source);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetFloat(InternName("_Shininess")), 0.5F);
    EXPECT_TRUE(copy->GetColorTag(InternName("_Color")));
    int count = 0;
    ASSERT_NE(copy->GetValueProp(InternName("_Array"), &count), nullptr);
    EXPECT_EQ(count, 3);
    ASSERT_NE(copy->GetTexEnv(name), nullptr);
    // A shared environment would let a texture change on one sheet show on the other, so the copy
    // needs its own, with itself as owner and the same texture id.
    EXPECT_NE(copy->GetTexEnv(name), source->GetTexEnv(name));
    EXPECT_EQ(copy->GetTexEnv(name)->GetOwnerSheet(), copy);
    EXPECT_EQ(copy->GetTexEnv(name)->GetTextureID().m_ID, 9u);
    // The cached vector pointers must be aimed at the copy's vectors. Left on the source's, they
    // would dangle once the source is destroyed below.
    EXPECT_EQ(copy->GetTextureProperty(name)->scaleOffsetValue, &copy->GetVector(InternName("_MainTex_ST")));
    ExpectVector(copy->GetVector(InternName("_MainTex_ST")), 2, 2, 0, 0);
    ExpectVector(copy->GetVector(InternName("_MainTex_TexelSize")), 1.0F / 16, 1.0F / 16, 16, 16);

    // Changing the copy to id 10 and scale 3 must leave the source at id 9 and scale 2.
    copy->SetRectTextureID(name, TextureID(10), 8, 8, 0.125F, 0.125F, 1.0F, 1.0F);
    copy->SetTextureScale(name, 3, 3);
    EXPECT_EQ(source->GetTexEnv(name)->GetTextureID().m_ID, 9u);
    ExpectVector(source->GetVector(InternName("_MainTex_ST")), 2, 2, 0, 0);

    // The last release destroys; the copy outlives its source.
    source->AddRef();
    source->Release();
    EXPECT_EQ(source->GetRefCount(), 1);
    source->Release();
    ExpectVector(copy->GetVector(InternName("_MainTex_ST")), 3, 3, 0, 0);
    copy->Release();
}

TEST(PropertySheet, MemoryUsageCountsEntriesAndBufferFloats)
{
    PropertySheet sheet;
    const int empty = sheet.GetMemoryUsage();
    EXPECT_EQ(empty, int(sizeof(PropertySheet)));
    sheet.SetFloat(InternName("_A"), 1);
    sheet.SetColorTag(InternName("_B"));
    const float values[5] = {};
    sheet.SetValueProp(InternName("_C"), 5, values);
    sheet.GetOrCreateTextureProperty(InternName("_D")); // two vectors with it
    // The float and the colour tag cost 8 bytes each, the two texture vectors 20 each, the value
    // and texture entries 12 and 16, and the five stored floats 4 each: 104 bytes above an empty
    // sheet.
    EXPECT_EQ(sheet.GetMemoryUsage(), empty + 8 * 2 + 20 * 2 + 12 + 4 * 5 + 16);
}

TEST(PropertySheet, DimensionNames)
{
    // Indexed by the enumerator itself, so the names must stay in enumerator order and a new
    // dimension needs a new string here.
    const char* const expected[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    for (int dim = kTexDimNone; dim <= kTexDimAny; ++dim)
        EXPECT_STREQ(Lumaform::GetTextureDimensionName(TextureDimension(dim)), expected[dim]);
}
