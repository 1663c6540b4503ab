/*
 * Checks how MaterialPropertyBlock packs values into one float buffer, beside a list of records
 * that hold each value's name, shape and offset. The tests add, replace and find values by name,
 * then compare the raw buffer with the floats expected, so a changed layout shows as well as a
 * wrong value. Refused replacements are recognised by the captured log message together with an
 * unchanged buffer. The colour test switches the process-wide colour space source through a scoped
 * guard, and its gamma part has to run before that guard is made. The last test lays a block over
 * arrays of the caller and follows when it moves to storage of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Support/LogCapture.h"

using Lumaform::FastPropertyName;

namespace
{
// Returns a copy, so a snapshot taken before a replacement still holds the old values afterwards.
std::vector<float> Values(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetBuffer().begin(), block.GetBuffer().end());
}

// A null pointer gives an empty vector, so a failed Find shows as an unequal comparison instead of
// a crash.
std::vector<float> Values(const float* values, int count)
{
    return values != nullptr ? std::vector<float>(values, values + count) : std::vector<float>();
}

int LinearColorSpace() { return kLinearColorSpace; }

// The destructor resets the source even when a failed ASSERT leaves the test early, so later tests
// do not run in linear space.
struct ScopedLinearColorSpace
{
    ScopedLinearColorSpace() { SetValidatedColorSpaceSource(LinearColorSpace); }
    ~ScopedLinearColorSpace() { SetValidatedColorSpaceSource(nullptr); }
};

const char kShapeMessage[] = "The material property is different from already stored property.";
}

TEST(MaterialPropertyBlock, FindAndReplaceTakeTheFirstRecordOfTheName)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(InternName("_Cutoff"), 0.5F);
    block.AddPropertyVector(InternName("_Offset"), Vector4f(1, 2, 3, 4));
    block.AddPropertyVector(InternName("_Offset"), Vector4f(5, 6, 7, 8));
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(9, 10, 11));
    block.AddPropertyMatrix(InternName("_Projector"), matrix);

    ASSERT_NE(block.FindFloat(InternName("_Cutoff")), nullptr);
    EXPECT_EQ(*block.FindFloat(InternName("_Cutoff")), 0.5F);
    // The name is stored, but as a single float, so asking for a vector finds nothing.
    EXPECT_EQ(block.FindVector(InternName("_Cutoff")), nullptr);
    EXPECT_EQ(block.FindFloat(InternName("_Absent")), nullptr);
    EXPECT_EQ(*block.FindVector(InternName("_Offset")), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(Values(block.Find(InternName("_Projector"), 4, 4, 1), 16), Values(matrix.GetPtr(), 16));
    // Values are packed in the order added: the float at 0, the two vectors at 1 and 5, the matrix
    // at 9. The total is 1 + 4 + 4 + 16 = 25 floats.
    EXPECT_EQ(block.GetProperties()[3].offset, 9);
    EXPECT_EQ(block.GetBuffer().size(), 25u);

    block.ReplacePropertyVector(InternName("_Offset"), Vector4f(-1, -2, -3, -4));
    block.ReplacePropertyFloat(InternName("_Cutoff"), 0.25F);
    EXPECT_EQ(Values(block.Find(InternName("_Offset"), 1, 4, 1), 4), (std::vector<float>{-1, -2, -3, -4}));
    // Index 5 is the first component of the second "_Offset" record (1 float, then 4 of the first
    // record).
    EXPECT_EQ(Values(block).at(5), 5.0F); // the second record is untouched
    EXPECT_EQ(*block.FindFloat(InternName("_Cutoff")), 0.25F);
    EXPECT_EQ(block.GetProperties().size(), 4u);

    // The renderer's hash covers the values.
    EXPECT_EQ(block.ComputeHash(), MurmurHash2A(block.GetBuffer().data(), 25 * 4, 0x9747b28cu));

    // Values found in the block itself survive the growth that copying them causes.
    for (int i = 0; i < 20; ++i)
        block.AddPropertyVector(InternName("_Copy"), *block.FindVector(InternName("_Offset")));
    EXPECT_EQ(Values(block.Find(InternName("_Copy"), 1, 4, 1), 4), (std::vector<float>{-1, -2, -3, -4}));
    // Find above returned the first of the twenty copies; the end of the buffer belongs to the
    // last one, which was made after the buffer had grown to 101 floats.
    EXPECT_EQ(Values(block).back(), -4.0F);

    block.Clear();
    EXPECT_EQ(block.FindFloat(InternName("_Cutoff")), nullptr);
    EXPECT_EQ(block.GetBuffer().size(), 0u);
}

TEST(MaterialPropertyBlock, ReplaceOfAnotherShapeLogsAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(MaterialPropertyBlock&)> replace;
    };
    const FastPropertyName vector = InternName("_Vector");
    const FastPropertyName scalar = InternName("_Scalar");
    const FastPropertyName matrix = InternName("_Matrix");
    // The lambdas hold the three names by reference, so the names must be declared before this
    // table and outlive it.
    const Case cases[] = {
        {"float over vector", [&](MaterialPropertyBlock& b) { b.ReplacePropertyFloat(vector, 9.0F); }},
        {"vector over float", [&](MaterialPropertyBlock& b) { b.ReplacePropertyVector(scalar, Vector4f(9, 9, 9, 9)); }},
        {"texture over vector", [&](MaterialPropertyBlock& b) { b.ReplacePropertyTexture(vector, kTexDim2D, TextureID(12)); }},
        {"partial 4 over float", [&](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(scalar, 9.0F, 4, 1); }},
        {"partial 2 over vector", [&](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(vector, 9.0F, 2, 1); }},
        {"colour over matrix", [&](MaterialPropertyBlock& b) { b.ReplacePartialFloatColorProperty(matrix, 9.0F, 4, 0); }},
        {"vector over matrix", [&](MaterialPropertyBlock& b) { b.ReplacePropertyVector(matrix, Vector4f(9, 9, 9, 9)); }},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new block, so a value changed by one case cannot hide or cause a
        // failure in the next.
        MaterialPropertyBlock block;
        block.AddPropertyVector(vector, Vector4f(1, 2, 3, 4));
        block.AddPropertyFloat(scalar, 5.0F);
        block.AddPropertyMatrix(matrix, Matrix4x4f());
        // A later record of the right shape does not count: the first record decides.
        block.AddPropertyFloat(vector, 6.0F);
        const std::vector<float> before = Values(block);

        // The capture starts after the block is filled, so the single message expected can only
        // come from the replacement.
        LogCapture log;
        c.replace(block);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kShapeMessage}) << c.what;
        EXPECT_TRUE(log.HasEntry(kShapeMessage, kError)) << c.what;
        EXPECT_EQ(Values(block), before) << c.what;
        EXPECT_EQ(block.GetProperties().size(), 4u) << c.what;
    }
}

TEST(MaterialPropertyBlock, PartialReplaceAndTextureSlots)
{
    MaterialPropertyBlock block;
    // The name is absent, so a record of four zeros is added and component 2 set. The next call
    // finds that record and changes component 0 alone.
    block.ReplacePartialFloatProperty(InternName("_Tint"), 0.5F, 4, 2);
    EXPECT_EQ(Values(block.FindVector(InternName("_Tint"))->GetPtr(), 4), (std::vector<float>{0, 0, 0.5F, 0}));
    block.ReplacePartialFloatProperty(InternName("_Tint"), 0.25F, 4, 0);
    EXPECT_EQ(Values(block.FindVector(InternName("_Tint"))->GetPtr(), 4), (std::vector<float>{0.25F, 0, 0.5F, 0}));
    block.ReplacePropertyFloat(InternName("_Shininess"), 0.75F);
    EXPECT_EQ(*block.FindFloat(InternName("_Shininess")), 0.75F);

    // The slot holds the id's bits, including patterns that are not ordinary numbers.
    const uint32_t ids[] = {11u, 0x7FC00001u, 0xFF800000u, 0xFFFFFFFFu};
    for (uint32_t id : ids)
    {
        MaterialPropertyBlock textures;
        textures.AddPropertyFloat(InternName("_Before"), 1.0F);
        textures.AddPropertyTexture(InternName("_MainTex"), kTexDim2D, TextureID(id));
        const MaterialPropertyBlock::Property& record = textures.GetProperties()[1];
        EXPECT_EQ(record.texDim, kTexDim2D);
        // One comparison checks both sizes: 1 row and 1 column give 11, while 1 row and 2 columns
        // would give 12.
        EXPECT_EQ(int(record.rows) * 10 + int(record.cols), 11);
        uint32_t stored;
        // The bits are copied out and compared as integers because 0x7FC00001 and 0xFFFFFFFF are
        // NaN patterns, which compare unequal even to themselves as floats.
        std::memcpy(&stored, textures.FindFloat(InternName("_MainTex")), sizeof(stored));
        EXPECT_EQ(stored, id);

        // The XOR gives an id that differs from the first for each entry. The dimension may change
        // from 2D to cube, since the stored shape stays one float.
        textures.ReplacePropertyTexture(InternName("_MainTex"), kTexDimCube, TextureID(id ^ 0x5A5A5A5Au));
        std::memcpy(&stored, textures.FindFloat(InternName("_MainTex")), sizeof(stored));
        EXPECT_EQ(stored, id ^ 0x5A5A5A5Au);
        EXPECT_EQ(textures.GetProperties()[1].texDim, kTexDimCube);
        // Replacing an absent name adds a record, here the third, at index 2.
        textures.ReplacePropertyTexture(InternName("_Other"), kTexDim3D, TextureID(id));
        EXPECT_EQ(textures.GetProperties()[2].texDim, kTexDim3D);
    }
}

TEST(MaterialPropertyBlock, ColoursAreStoredInTheSpaceOfDrawing)
{
    // The sevens show that a failed GetColor leaves the caller's colour alone.
    ColorRGBAf untouched(7, 7, 7, 7);
    {
        MaterialPropertyBlock gamma;
        gamma.AddPropertyColor(InternName("_Color"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
        EXPECT_EQ(Values(gamma), (std::vector<float>{0.5F, 0.5F, 0.5F, 1.0F}));
        EXPECT_FALSE(gamma.GetColor(InternName("_Absent"), untouched));
        EXPECT_EQ(untouched.r, 7.0F);
    }

    ScopedLinearColorSpace linear;
    MaterialPropertyBlock block;
    block.AddPropertyColor(InternName("_Color"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
    const std::vector<float> stored = Values(block);
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is not
    // converted.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(stored[size_t(i)], 0.214F, 0.0005F);
    EXPECT_EQ(stored[3], 1.0F);

    ColorRGBAf color;
    ASSERT_TRUE(block.GetColor(InternName("_Color"), color));
    EXPECT_NEAR(color.r, 0.5F, 1e-5F);
    EXPECT_NEAR(color.b, 0.5F, 1e-5F);
    EXPECT_EQ(color.a, 1.0F);
    EXPECT_FALSE(block.GetColor(InternName("_Absent"), untouched));
    EXPECT_EQ(untouched.a, 7.0F);

    // An animated component: r, g, b convert, alpha reads back as written.
    block.ReplacePartialFloatColorProperty(InternName("_Color"), 0.5F, 4, 3);
    // Red 1 stays 1 on the curve, so the checks below also show that green still reads 0.5 from
    // the first write.
    block.ReplacePartialFloatColorProperty(InternName("_Color"), 1.0F, 4, 0);
    EXPECT_EQ(Values(block)[3], 0.5F);
    ASSERT_TRUE(block.GetColor(InternName("_Color"), color));
    EXPECT_EQ(color.a, 0.5F);
    EXPECT_NEAR(color.r, 1.0F, 1e-5F);
    EXPECT_NEAR(color.g, 0.5F, 1e-5F);
}

TEST(MaterialPropertyBlock, CallerArraysAreUsedInPlaceUntilTheFirstGrowth)
{
    MaterialPropertyBlock::Property properties[1] = {{InternName("_Color"), 1, 4, 0, 1, 0}};
    float values[4] = {1, 2, 3, 4};
    {
        MaterialPropertyBlock block(properties, 1, values, 4);
        EXPECT_EQ(block.FindVector(InternName("_Color")), reinterpret_cast<const Vector4f*>(values));
        block.ReplacePropertyVector(InternName("_Color"), Vector4f(5, 6, 7, 8));
        EXPECT_EQ(values[0], 5.0F); // in place

        // The caller's arrays have room for one record and four floats, and both are full, so this
        // addition moves records and values into the block's own storage.
        block.AddPropertyFloat(InternName("_Cutoff"), 0.5F);
        EXPECT_NE(block.GetBuffer().data(), values);
        EXPECT_NE(block.GetProperties().data(), properties);
        EXPECT_TRUE(block.GetBuffer().owns_data());
        // From here on writes reach the block's copy; the caller's array keeps 5, 6, 7, 8, as
        // checked after the scope.
        block.ReplacePropertyVector(InternName("_Color"), Vector4f(9, 9, 9, 9));
        EXPECT_EQ(Values(block), (std::vector<float>{9, 9, 9, 9, 0.5F}));
        block.Clear();
        // Leaving scope frees only the block's own storage.
    }
    EXPECT_EQ(Values(values, 4), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(properties[0].offset, 0);
}
