// Whole shader texts through ParseShader and the builders: pruning, fallbacks, use passes, the
// warnings and errors the builders add.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/SubShader.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/ShaderAssetFixture.h"
#include "Tests/Runtime/Shaders/ShaderTextSamples.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// Adds helpers that call ParseShader directly and flatten its errors and pass names to strings for
// comparison. With render textures switched off, a sub-shader holding a GrabPass is a handy
// example of one that cannot run.
class ShaderLanguageTest : public ShaderAssetFixture
{
protected:
    void SetUp() override
    {
        // Must run first: it saves the graphics caps that TearDown restores, so the change below
        // does not leak into other tests.
        ShaderAssetFixture::SetUp();
        // Grab passes need render textures: without them a grab pass is unsupported.
        gGraphicsCaps.hasRenderToTexture = false;
    }

    // Owns the built shader and the syntax tree through raw pointers and frees both when it goes
    // out of scope, also when a failed ASSERT leaves the test early. It is filled by reference,
    // since a copy would free the same objects twice.
    struct Parsed
    {
        Lumaform::IntShader* shader = nullptr;
        Lumaform::ParserShader* tree = nullptr;
        std::vector<std::string> errors;

        ~Parsed()
        {
            // Called without a check because a syntax error leaves the tree null; only the shader
            // is tested first.
            DestroyParserShader(tree);
            if (shader)
                QUARN_DELETE(shader, kMemShader);
        }
    };

    // The error set is taken by value so a test can seed it with errors from an earlier parse. The
    // seeded entries then appear in out.errors along with the new ones.
    static void Parse(const std::string& text, Parsed& out, ShaderErrors errors = ShaderErrors())
    {
        std::vector<PPtr<Shader> > dependencies;
        // The shader and the tree are separate results: the tree can come back although no shader
        // was built.
        out.shader = ParseShader(text.data(), text.size(), dependencies, false, &out.tree, errors, kGfxRendererNull,
                                 nullptr);
        for (const ShaderErrors::ShaderError& e : errors)
            out.errors.push_back(std::to_string(e.line) + (e.warning ? " W " : " E ") + e.message);
    }

    // Gives one string per sub-shader, its pass names joined by commas. Pass names are stored in
    // upper case, so a pass written as "p" reads "P". An unnamed pass adds an empty name, which is
    // why a sub-shader with a single unnamed pass gives "".
    static std::vector<std::string> PassNames(const Lumaform::IntShader& shader)
    {
        std::vector<std::string> names;
        for (const Lumaform::SubShader* subShader : shader.GetSubShaders())
        {
            std::string line;
            for (const Lumaform::Pass* pass : subShader->m_Passes)
                line += (line.empty() ? "" : ",") + pass->m_Name;
            names.push_back(line);
        }
        return names;
    }
};
} // namespace

TEST_F(ShaderLanguageTest, WhatABuiltShaderKeepsAndReports)
{
    struct Case
    {
        const char* what;
        const char* text;
        // Kept apart from `tree` because a text can parse well and still build nothing, as when no
        // sub-shader can run; a syntax error leaves neither.
        bool built;
        bool tree;
        std::vector<std::string> passes; // per sub-shader
        std::vector<std::string> errors;
    };
    // A use pass that cannot be resolved takes its whole sub-shader with it, including passes
    // written there directly. Those rows therefore add a second sub-shader, whose pass KEPT shows
    // what survives. Messages from the builders carry line -1 or 0 instead of a place in the text.
    // Fallback Off suppresses the warning that nothing can run, but the shader is still not built.
    const Case cases[] = {
        {"an unsupported first sub-shader is pruned",
         "Shader \"S\" { SubShader { GrabPass { } } SubShader { Pass { Name \"p\" } } }", true, true, {"P"}, {}},
        {"nothing runs", "Shader \"S\" { SubShader { GrabPass { } } }", false, true, {},
         {"-1 W No subshaders can run on this graphics card"}},
        {"nothing runs, without a fallback on purpose", "Shader \"S\" { SubShader { GrabPass { } } Fallback Off }",
         false, true, {}, {}},
        {"a fallback to itself", "Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", true, true, {""},
         {"0 W can't fallback to the same shader name 'Self'"}},
        {"a syntax error", "Shader \"S\" { SubShader { Pass { ZWrite Sideways } } }", false, false, {}, {}},
        {"a use pass without a shader part",
         "Shader \"S\" { SubShader { UsePass \"SomeShader\" } SubShader { Pass { Name \"Kept\" } } }", true, true,
         {"KEPT"}, {"-1 E UsePass: unable to separate shader/passname part in 'SomeShader'"}},
        {"a use pass starting with its slash",
         "Shader \"S\" { SubShader { UsePass \"/PASS\" } SubShader { Pass { Name \"Kept\" } } }", true, true, {"KEPT"},
         {"-1 E UsePass: unable to separate shader/passname part in '/PASS'"}},
        {"a use pass of a shader nobody has: dropped silently",
         "Shader \"S\" { SubShader { Pass { } UsePass \"Nobody/P\" } SubShader { Pass { Name \"Kept\" } } }", true,
         true, {"KEPT"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Parsed parsed;
        Parse(c.text, parsed);
        EXPECT_EQ(parsed.shader != nullptr, c.built);
        EXPECT_EQ(parsed.tree != nullptr, c.tree);
        // Only the presence of an error is checked here, so the empty error list in that row is
        // not an expectation.
        if (c.what == std::string("a syntax error"))
        {
            EXPECT_FALSE(parsed.errors.empty());
        }
        else
        {
            EXPECT_THAT(parsed.errors, ElementsAreArray(c.errors));
        }
        if (parsed.shader)
        {
            EXPECT_THAT(PassNames(*parsed.shader), ElementsAreArray(c.passes));
        }
    }

    // A program error kept from an earlier parse of the same asset builds nothing.
    ShaderErrors earlier;
    earlier.AddShaderError("compile failed", 3, false, true);
    Parsed parsed;
    Parse("Shader \"S\" { SubShader { Pass { } } }", parsed, earlier);
    EXPECT_EQ(parsed.shader, nullptr);
    // The text itself is valid, so the tree is made; the earlier program error stops only the
    // building.
    EXPECT_NE(parsed.tree, nullptr);
}

TEST_F(ShaderLanguageTest, DefaultPropertiesAndTheirTextureEnvironments)
{
    Parsed parsed;
    // _Gloss is declared twice, first as a Range with 0.5 and then as a Float with 0.25, to show
    // which value stays in the sheet.
    Parse("Shader \"P\" { Properties { _Tint (\"Tint\", Color) = (1, 0, 0, 1) _Gloss (\"Gloss\", Range(0, 1)) = 0.5"
          " _Dir (\"Dir\", Vector) = (1, 2, 3, 4) _MainTex (\"Base\", 2D) = \"white\" { TexGen SphereMap }"
          " _Gloss (\"Again\", Float) = 0.25 } SubShader { Pass { } } }",
          parsed);
    ASSERT_NE(parsed.shader, nullptr);
    const Lumaform::PropertySheet& sheet = *parsed.shader->GetProperties();
    // Colors and vectors are both read back through GetVector; the color tag is what tells _Tint
    // from _Dir.
    EXPECT_TRUE(sheet.GetColorTag(InternName("_Tint")));
    EXPECT_EQ(sheet.GetVector(InternName("_Tint")), Vector4f(1, 0, 0, 1));
    EXPECT_FALSE(sheet.GetColorTag(InternName("_Dir")));
    EXPECT_EQ(sheet.GetVector(InternName("_Dir")), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(sheet.GetFloat(InternName("_Gloss")), 0.25F) << "the later declaration wins";
    const Lumaform::TexEnv* env = sheet.GetTexEnv(InternName("_MainTex"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetDeclaredDim(), kTexDim2D);
    EXPECT_EQ(env->GetTexGen(), int(kTexGenSphereMap));
    // The sheet holds the interned index of the default texture's name, so the check compares
    // indices and needs no texture.
    EXPECT_EQ(env->GetDefaultTextureName(), InternName("white").index);
}

TEST_F(ShaderLanguageTest, PassesRecordThePropertiesTheyReadOnce)
{
    Parsed parsed;
    Parse("Shader \"R\" { SubShader { Pass { Color [_Tint] Material { Diffuse [_Tint] Shininess [_Shine] }"
          " SetTexture [_MainTex] { ConstantColor [_Tint] Matrix [_Rotation] Combine texture * constant }"
          " SetTexture [_MainTex] { Combine previous } } } }",
          parsed);
    ASSERT_NE(parsed.shader, nullptr);
    const Lumaform::SubShader& subShader = *parsed.shader->GetSubShaders()[0];
    std::vector<int> ids(subShader.m_PassProperties.begin(), subShader.m_PassProperties.end());
    // _Tint is read three times and _MainTex twice, yet each is listed once. The order is by kind
    // of value and not by place in the text: float, vector, texture, then matrix. In the text
    // _Tint comes before _Shine.
    EXPECT_THAT(ids, ElementsAre(InternName("_Shine").index, InternName("_Tint").index,
                                 InternName("_MainTex").index, InternName("_Rotation").index));
    const Lumaform::Pass& pass = *subShader.m_Passes[0];
    // The terms follow the same order: 4 bytes for the float _Shine, 16 for the vector _Tint, 80
    // for the texture _MainTex and 64 for the matrix _Rotation, 164 in all. Counting a repeated
    // read again would make the sum larger.
    EXPECT_EQ(pass.m_PropertyNames.valueSize, 4 + 16 + 80 + 64);
    // Bindings are kept per SetTexture and not merged by texture, so the same _MainTex gives two,
    // each with its own constant color state.
    ASSERT_EQ(pass.m_TextureBindings.size(), 2u);
    EXPECT_TRUE(pass.m_TextureBindings[0].m_HasConstantColor);
    EXPECT_EQ(pass.m_TextureBindings[0].m_ConstantColor.m_Name, InternName("_Tint"));
    EXPECT_FALSE(pass.m_TextureBindings[1].m_HasConstantColor);
}

TEST_F(ShaderLanguageTest, UsePassesShareThePassesOfTheOtherShadersFirstSubShader)
{
    // The shader name holds a slash itself, so "A/B/PASS" has to be split at its last slash.
    // "Pass" and "pass" are both stored as PASS.
    Shader& other = NewShader("Shader \"A/B\" { SubShader { Pass { Name \"Pass\" } Pass { Name \"Other\" }"
                              " Pass { Name \"pass\" } } SubShader { Pass { Name \"Pass\" } } }",
                              "A/B");
    Shader& user = NewShader("Shader \"User\" { SubShader { Pass { Name \"Own\" } UsePass \"A/B/PASS\" }"
                             " SubShader { UsePass \"A/B/pass\" } }");
    ASSERT_TRUE(user.IsSupported());
    const std::vector<Lumaform::SubShader*>& subShaders = user.GetLumaformShader()->GetSubShaders();
    ASSERT_EQ(subShaders.size(), 1u) << "names differing in case find nothing: that sub-shader goes";
    // One pass of its own and two borrowed ones, since every pass with the name is taken. The
    // second sub-shader of A/B also has a PASS; were it searched too, the count would be 4.
    EXPECT_EQ(subShaders[0]->m_ValidPassCount, 3);
    const Lumaform::SubShader& theirs = *other.GetLumaformShader()->GetSubShaders()[0];
    EXPECT_THAT(PassNames(*user.GetLumaformShader()), ElementsAre("OWN,PASS,PASS"));
    // Comparing pointers proves the borrowed passes are the same objects and not copies.
    EXPECT_EQ(subShaders[0]->m_Passes[1], theirs.m_Passes[0]);
    EXPECT_EQ(subShaders[0]->m_Passes[2], theirs.m_Passes[2]);

    // The shader part is used whole, however long.
    const std::string longName(300, 'L');
    NewShader("Shader \"" + longName + "\" { SubShader { Pass { Name \"Deep\" } } }", longName.c_str());
    Shader& deep = NewShader("Shader \"Deep\" { SubShader { UsePass \"" + longName + "/DEEP\" } }");
    ASSERT_TRUE(deep.IsSupported());
    EXPECT_THAT(PassNames(*deep.GetLumaformShader()), ElementsAre("DEEP"));
}

TEST_F(ShaderLanguageTest, AUsePassCycleFindsTheShaderBeingParsedMissing)
{
    const char* textA = "Shader \"A\" { SubShader { UsePass \"B/P\" } SubShader { Pass { Name \"P\" } } }";
    const char* textB = "Shader \"B\" { SubShader { UsePass \"A/P\" } SubShader { Pass { Name \"P\" } } }";
    Shader& b = NewUnparsedShader(textB);
    // Leaves B loaded but not yet parsed, so its parse happens in the middle of building A, when A
    // asks for B/P.
    b.AwakeFromLoadThreaded();
    ASSERT_TRUE(b.IsParsePending());
    Shader& a = NewUnparsedShader(textA);
    // Both names must be registered before A gets its script. Otherwise the lookups would fail for
    // lack of a name, and the cycle would never be reached.
    m_Mapper->AddShader(&a, "A");
    m_Mapper->AddShader(&b, "B");
    a.SetScript(textA);
    // B could not borrow from A, which was being built; A borrowed B's own pass.
    ASSERT_TRUE(b.IsSupported());
    ASSERT_EQ(b.GetLumaformShader()->GetSubShaders().size(), 1u);
    const std::vector<Lumaform::SubShader*>& subShaders = a.GetLumaformShader()->GetSubShaders();
    // B/P was found, so A keeps both sub-shaders, while B lost the one that asked for A/P.
    ASSERT_EQ(subShaders.size(), 2u);
    EXPECT_EQ(subShaders[0]->m_Passes[0], b.GetLumaformShader()->GetSubShaders()[0]->m_Passes[0]);
}

TEST_F(ShaderLanguageTest, FallbackCopiesShareTheirPassesAndEitherShaderMayGoFirst)
{
    for (bool baseFirst : {true, false})
    {
        SCOPED_TRACE(baseFirst ? "the fallback destroyed first" : "the user destroyed first");
        Shader& base = NewShader("Shader \"Base\" { SubShader { Pass { Name \"B\" } } }", "Base");
        // The shader's own sub-shader has only a GrabPass and is pruned, so what remains can only
        // come from the fallback.
        Shader& top = NewShader("Shader \"Top\" { SubShader { GrabPass { } } Fallback \"Base\" }");
        ASSERT_TRUE(top.IsSupported());
        const std::vector<Lumaform::SubShader*>& subShaders = top.GetLumaformShader()->GetSubShaders();
        ASSERT_EQ(subShaders.size(), 1u);
        Lumaform::Pass* shared = subShaders[0]->m_Passes[0];
        EXPECT_EQ(shared, base.GetLumaformShader()->GetSubShaders()[0]->m_Passes[0]);
        // One reference for each of the two shaders. Destroying either must drop only its own, or
        // the other would be left with a freed pass.
        EXPECT_EQ(shared->m_RefCount, 2);
        Shader* first = baseFirst ? &base : &top;
        Shader* second = baseFirst ? &top : &base;
        DestroySingleObject(first);
        // The survivor's pass is intact (ASan reports a use after free otherwise).
        EXPECT_EQ(second->GetLumaformShader()->GetSubShaders()[0]->m_Passes[0]->m_Name, "B");
        DestroySingleObject(second);
    }
}

TEST_F(ShaderLanguageTest, TheDamagedCorpusBuildsOrFailsCleanly)
{
    // Every text that parses goes through the builders too (ASan checks them).
    size_t built = 0;
    for (const std::string& text : CutAndFlippedShaderTexts(7, 0x20))
    {
        // Declared inside the loop so that each result is freed before the next text is parsed.
        Parsed parsed;
        Parse(text, parsed);
        built += parsed.shader ? 1 : 0;
    }
    // Keeps the test from passing emptily: if no damaged text built a shader, the builders'
    // success path would not have run.
    EXPECT_GT(built, 0u);
}
