// Saved material properties: their stored bytes and type tree, reading a file with a repeated
// name, and how they meet a shader's default sheet and a run-time sheet.
#include "Runtime/Shaders/QuarnPropertySheet.h"

#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Serialize/TestCacheSources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Lumaform::FastPropertyName;

// Interning gives one id per text, so a name built again here finds the map entry stored under an
// earlier one.
FastPropertyName Name(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name;
}

// Little-endian words and strings as the stream stores them.
struct Bytes
{
    std::vector<uint8_t> data;
    // Copies the bytes in host order, which matches the stream on a little-endian machine; returns
    // itself so that a record can be chained.
    Bytes& Int(int32_t v)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), p, p + 4);
        return *this;
    }
    Bytes& Float(float v)
    {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return Int(bits);
    }
    // Stores the length, the characters and zero padding up to a multiple of four. "_Cutoff" takes
    // 4 + 7 bytes and one zero; "_MainTex" takes 4 + 8 and none. The padding is counted from the
    // start of data, so it relies on the string starting aligned.
    Bytes& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
};

// Saves the sheet through the same Transfer that Read uses. CompleteWriting comes before the bytes
// are taken, as it ends the cached write.
std::vector<uint8_t> Write(QuarnPropertySheet& sheet)
{
    TestBlockWriter sink(64);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    sheet.Transfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return sink.bytes;
}

// Loads into the given sheet without clearing it first, so dropping old entries is left to
// Transfer.
void Read(const std::vector<uint8_t>& bytes, QuarnPropertySheet& sheet)
{
    TestBlockReader source(bytes, 64);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    sheet.Transfer(reader);
}

// Searches depth first, the node itself before its children, and returns the first match or null.
// A name that occurs in several maps therefore gives the node of the earliest one.
const TypeTree* Find(const TypeTree& node, const char* name)
{
    if (node.m_Name == name)
        return &node;
    for (const TypeTree& child : node.m_Children)
        if (const TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}

TEST(QuarnPropertySheet, WritesEachMapInNameOrderAndReadsTheFirstOfRepeatedNames)
{
    // Interned in the opposite order of their text.
    const FastPropertyName mainTex = Name("_MainTex");
    const FastPropertyName grab = Name("_GrabTexture");
    QuarnPropertySheet sheet;
    sheet.m_TexEnvs[mainTex].m_Scale = Vector2f(2, 3);
    sheet.m_TexEnvs[mainTex].m_Texture.SetInstanceID(42);
    // Only the offset is set; the scale keeps its default of 1, 1, which the expected bytes show.
    sheet.m_TexEnvs[grab].m_Offset = Vector2f(0.5f, 0.25f);
    sheet.m_Floats[Name("_Shininess")] = 0.75f;
    sheet.m_Floats[Name("_Cutoff")] = 0.5f;
    sheet.m_Colors[Name("_Color")] = ColorRGBAf(1, 0.5f, 0.25f, 1);

    Bytes expected;
    // Each map starts with its entry count. A texture entry is its name, two words for the
    // reference, then scale and offset.
    expected.Int(2);
    expected.String("_GrabTexture").Int(0).Int(0).Float(1).Float(1).Float(0.5f).Float(0.25f);
    expected.String("_MainTex").Int(42).Int(0).Float(2).Float(3).Float(0).Float(0);
    expected.Int(2).String("_Cutoff").Float(0.5f).String("_Shininess").Float(0.75f);
    expected.Int(1).String("_Color").Float(1).Float(0.5f).Float(0.25f).Float(1);
    EXPECT_EQ(Write(sheet), expected.data);

    // A file naming "_Color" twice: the first value stays; earlier contents are dropped.
    Bytes file;
    // No textures, no floats, two colours.
    file.Int(0).Int(0).Int(2);
    file.String("_Color").Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f);
    file.String("_Color").Float(0.9f).Float(0.9f).Float(0.9f).Float(0.9f);
    Read(file.data, sheet);
    EXPECT_TRUE(sheet.m_TexEnvs.empty());
    EXPECT_TRUE(sheet.m_Floats.empty());
    ASSERT_EQ(sheet.m_Colors.size(), 1u);
    EXPECT_EQ(sheet.m_Colors.begin()->second, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(QuarnPropertySheet, TheTypeTreeHasVersionTwoAndFlowStyleVectors)
{
    QuarnPropertySheet sheet;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &sheet, int(sizeof(sheet)));
    // Opens the root node that the sheet's own fields are hung under; EndTransfer closes it before
    // the tree is read.
    proxy.BeginTransfer("m_SavedProperties", QuarnPropertySheet::GetTypeString(), reinterpret_cast<char*>(&sheet),
                        kNoTransferFlags);
    sheet.Transfer(proxy);
    proxy.EndTransfer();
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 3u);
    const char* maps[] = {"m_TexEnvs", "m_Floats", "m_Colors"};
    int i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, maps[i++]);
        EXPECT_EQ(child.m_Type, "map");
    }
    // This is the value node of m_TexEnvs, since that map comes first in the tree.
    const TypeTree* texEnv = Find(tree, "second");
    ASSERT_NE(texEnv, nullptr);
    EXPECT_EQ(texEnv->m_Type, "QuarnTexEnv");
    std::vector<std::string> fields;
    for (const TypeTree& field : texEnv->m_Children)
    {
        fields.push_back(std::string(field.m_Name.c_str()) + ":" + field.m_Type.c_str());
        if (field.m_Type == "Vector2f")
        {
            EXPECT_EQ(field.m_MetaFlag & 0x200000, 0x200000) << field.m_Name.c_str();
        }
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Texture:PPtr<Texture>", "m_Scale:Vector2f", "m_Offset:Vector2f"}));
    const TypeTree* key = Find(tree, "first");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_Type, "FastPropertyName");
    ASSERT_EQ(key->m_Children.size(), 1u);
    // The key is stored as a struct around one string, not as a bare string.
    EXPECT_EQ(key->m_Children.front().m_Name, "name");
    EXPECT_EQ(key->m_Children.front().m_Type, "string");
}

int LinearColorSpace() { return kLinearColorSpace; }

TEST(QuarnPropertySheet, DefaultsAreSavedOnceAndSavedValuesReachTheRunTimeSheet)
{
    // The shader's defaults: a texture with its companion vectors, a float, a colour and a vector.
    Lumaform::PropertySheet defaults;
    defaults.GetOrCreateTextureProperty(Name("_MainTex"));
    defaults.SetFloat(Name("_Glossiness"), 0.5f);
    defaults.SetVector(Name("_Color"), 1, 1, 1, 1);
    // Only _Color is tagged as a colour; _Wind stays a plain vector, which decides the conversion
    // below.
    defaults.SetColorTag(Name("_Color"));
    defaults.SetVector(Name("_Wind"), 1, 2, 3, 4);
    ASSERT_EQ(defaults.GetVectorMap().size(), 4u) << "the texture's scale-and-offset and texel size";

    QuarnPropertySheet saved;
    saved.m_Colors[Name("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    saved.m_Floats[Name("_Undeclared")] = 7;
    // Adds what the shader declares and the sheet lacks: _MainTex, _Glossiness and _Wind. Saved
    // entries stay, even _Undeclared, which the shader does not have.
    saved.AddNewLumaformProps(defaults);
    ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
    EXPECT_EQ(saved.m_TexEnvs.begin()->second.m_Scale, Vector2f(1, 1));
    EXPECT_EQ(saved.m_TexEnvs.begin()->second.m_Offset, Vector2f(0, 0));
    EXPECT_EQ(saved.m_TexEnvs.begin()->second.m_Texture.GetInstanceID(), 0);
    // The size is checked before the lookup, as indexing would add a missing name.
    EXPECT_EQ(saved.m_Floats.size(), 2u);
    EXPECT_EQ(saved.m_Floats[Name("_Glossiness")], 0.5f);
    // The saved colour stays; _MainTex_ST and _MainTex_TexelSize are not colours.
    EXPECT_EQ(saved.m_Colors.size(), 2u);
    EXPECT_EQ(saved.m_Colors[Name("_Color")], ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(saved.m_Colors[Name("_Wind")], ColorRGBAf(1, 2, 3, 4));

    // The same value as _Color, so the colour tag alone accounts for a difference after
    // conversion.
    saved.m_Colors[Name("_Wind")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    for (bool linear : {false, true})
    {
        SetValidatedColorSpaceSource(linear ? LinearColorSpace : nullptr);
        // A new copy for each colour space keeps the values of one round out of the next.
        Lumaform::PropertySheet sheet(defaults);
        saved.AssignDefinedPropertiesTo(sheet);
        const Vector4f& color = sheet.GetVector(Name("_Color"));
        // In linear space 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Alpha is not
        // converted.
        EXPECT_NEAR(color.x, linear ? 0.214f : 0.5f, 0.001f) << linear;
        EXPECT_EQ(color.w, 0.5f);
        EXPECT_EQ(sheet.GetVector(Name("_Wind")), Vector4f(0.5f, 0.5f, 0.5f, 0.5f)) << "no colour tag";
        EXPECT_FALSE(sheet.HasProperty(Name("_Undeclared")));
    }
    // The source outlives this test, so it is set back to null for later ones.
    SetValidatedColorSpaceSource(nullptr);

    // Another sheet's entries come in only under names not saved here.
    QuarnPropertySheet other;
    other.m_Floats[Name("_Glossiness")] = 0.9f;
    other.m_Floats[Name("_Extra")] = 3;
    saved.AddNewSerializedProps(other);
    EXPECT_EQ(saved.m_Floats[Name("_Glossiness")], 0.5f);
    EXPECT_EQ(saved.m_Floats[Name("_Extra")], 3.0f);
}
} // namespace
