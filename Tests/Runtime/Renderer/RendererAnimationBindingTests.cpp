/*
 * Checks that animation curves reach a renderer's material slots and material properties through
 * two custom bindings held by the animation binding cache. A path is first turned into a
 * GenericBinding, whose attribute packs what the path names; BindValue then ties it to a renderer,
 * and the resulting BoundCurve reads and writes values. Property writes must end up in the
 * renderer's own property block, while the materials it shares stay as they are.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Runtime/Renderer/RendererTestSupport.h"

namespace
{
class RendererAnimationBindingTest : public RendererFixture
{
protected:
    // The base set-up starts the engine, so it runs before the binding cache is asked for
    // anything. A null binding is a fatal failure here, which makes the test framework skip the
    // test body instead of calling through the null pointer.
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_Slots = GetGenericAnimationBindingCache()->GetCustomBinding(kRendererMaterialPPtrBinding);
        m_Properties = GetGenericAnimationBindingCache()->GetCustomBinding(kRendererMaterialPropertyBinding);
        ASSERT_NE(m_Slots, nullptr);
        ASSERT_NE(m_Properties, nullptr);
    }

    // Generates and binds a material-property path on the renderer.
    BoundCurve BindProperty(Renderer& renderer, const char* path)
    {
        // Uses EXPECT because a fatal assertion needs a function that returns void; after a
        // failure the curve is still returned. The curve keeps the renderer's address, so the
        // renderer has to outlive it.
        GenericBinding binding;
        EXPECT_TRUE(m_Properties->GenerateBinding(QuarnStr(path), false, binding)) << path;
        BoundCurve bound;
        bound.target = &renderer;
        EXPECT_EQ(m_Properties->BindValue(renderer, binding, bound), int(ClassID_float));
        return bound;
    }

    // Shaders go first, while the device they were parsed on is still current. The device pointer
    // is then cleared, since m_Device is a member and dies with the fixture.
    void TearDown() override
    {
        CleanupShaders();
        SetGfxDevice(nullptr);
        RendererFixture::TearDown();
    }

    // A material of a shader declaring the property text (parsed on the recording device).
    Quarn::Material& NewMaterialOfShader(const std::string& properties)
    {
        SetGfxDevice(&m_Device);
        Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader.SetScript("Shader \"Test\" { Properties { " + properties + " } SubShader { Pass { } } }");
        return *Quarn::Material::CreateMaterial(shader, 0);
    }

    IAnimationBinding* m_Slots = nullptr;
    IAnimationBinding* m_Properties = nullptr;
    RecordingGfxDevice m_Device;
};
}

TEST_F(RendererAnimationBindingTest, MaterialPropertyPaths)
{
    struct Case
    {
        const char* path;
        bool pptrCurve;
        bool binds;
        // The last three fields are compared only for paths that are expected to bind; refused
        // rows hold filler.
        const char* name;
        int component;
        int kind;
    };
    // The letter decides the kind as well as the component: "_Main.y" is a vector with component
    // 1, and a path with no letter is a float with component 0. The refused rows cover an unknown
    // letter, two letters, a second dot within the name, an object-reference curve and a wrong
    // prefix.
    const Case cases[] = {
        // Every component letter: "rgba" of a colour, "xyzw" of a vector.
        {"material._Color.r", false, true, "_Color", 0, kMaterialPropertyColor},
        {"material._Color.g", false, true, "_Color", 1, kMaterialPropertyColor},
        {"material._Color.b", false, true, "_Color", 2, kMaterialPropertyColor},
        {"material._Color.a", false, true, "_Color", 3, kMaterialPropertyColor},
        {"material._Offset.x", false, true, "_Offset", 0, kMaterialPropertyVector},
        {"material._Offset.y", false, true, "_Offset", 1, kMaterialPropertyVector},
        {"material._Offset.z", false, true, "_Offset", 2, kMaterialPropertyVector},
        {"material._Offset.w", false, true, "_Offset", 3, kMaterialPropertyVector},
        {"material._Glossiness", false, true, "_Glossiness", 0, kMaterialPropertyFloat},
        {"material._Main.y", false, true, "_Main", 1, kMaterialPropertyVector},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.ab", false, false, "", 0, 0},
        {"material._Main.Tex.x", false, false, "", 0, 0},
        {"material._Color.a", true, false, "", 0, 0},
        {"materials._Color", false, false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        ASSERT_EQ(m_Properties->GenerateBinding(QuarnStr(c.path), c.pptrCurve, binding), c.binds) << c.path;
        if (!c.binds)
            continue;
        // The attribute holds the name hash in bits 0 to 27, the component in bits 28 and 29 and
        // the kind in bits 30 and 31. For "material._Offset.z" the two upper fields are 2 and
        // kMaterialPropertyVector.
        EXPECT_EQ(binding.attribute & 0x0FFFFFFFu, uint32_t(Lumaform::GenerateFastPropertyName28BitHash(c.name))) << c.path;
        EXPECT_EQ(int((binding.attribute >> 28) & 3u), c.component) << c.path;
        EXPECT_EQ(int(binding.attribute >> 30), c.kind) << c.path;
    }
}

TEST_F(RendererAnimationBindingTest, MaterialSlots)
{
    GenericBinding binding;
    ASSERT_TRUE(m_Slots->GenerateBinding(QuarnStr("m_Materials.Array.data[2]"), true, binding));
    EXPECT_EQ(binding.attribute, 2u);
    // Only the curve type differs from the accepted call above: a slot takes object references,
    // not floats. The failing calls reuse this binding, and the code below counts on its attribute
    // still being 2.
    EXPECT_FALSE(m_Slots->GenerateBinding(QuarnStr("m_Materials.Array.data[2]"), false, binding));
    EXPECT_FALSE(m_Slots->GenerateBinding(QuarnStr("m_Materials.Array.data[-1]"), true, binding));
    EXPECT_FALSE(m_Slots->GenerateBinding(QuarnStr("m_Materials.Array.data[-7]"), true, binding));
    EXPECT_FALSE(m_Slots->GenerateBinding(QuarnStr("m_Materials.Array.data"), true, binding));
    EXPECT_FALSE(m_Slots->GenerateBinding(QuarnStr("m_Other.Array.data[2]"), true, binding));

    TestRenderer& renderer = NewRenderer();
    // Two materials make slots 0 and 1, so the bound index 2 is one past the end until the count
    // becomes 3.
    renderer.SetMaterialCount(2);
    Quarn::Material& material = NewMaterial();
    BoundCurve bound;
    bound.target = &renderer;
    EXPECT_EQ(m_Slots->BindValue(renderer, binding, bound), int(ClassID_Material));

    // Slot 2 of two: nothing changes, nothing is read.
    m_Slots->SetPPtrValue(bound, material.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(m_Slots->GetPPtrValue(bound), 0);

    renderer.SetMaterialCount(3);
    m_Slots->SetPPtrValue(bound, material.GetInstanceID());
    EXPECT_EQ(m_Slots->GetPPtrValue(bound), material.GetInstanceID());
    EXPECT_EQ(m_Slots->GetFloatValue(bound), 0.0F);
}

TEST_F(RendererAnimationBindingTest, AnimatedPropertiesGoToTheRenderersOwnBlock)
{
    TestRenderer& renderer = NewRenderer();
    renderer.SetMaterialCount(2);
    Quarn::Material& plain = NewMaterial();
    Quarn::Material& tinted =
        NewMaterialOfShader("_Color (\"Tint\", Color) = (0.1, 0.2, 0.3, 0.4) _Glossiness (\"Gloss\", Float) = 0.75");
    // The material without a shader takes slot 0, so a lookup that stopped at the first material
    // would miss the properties declared in slot 1.
    renderer.SetMaterial(&plain, 0);
    renderer.SetMaterial(&tinted, 1);

    RegisterTestPropertyName("_Missing");
    const BoundCurve missing = BindProperty(renderer, "material._Missing");
    const BoundCurve alpha = BindProperty(renderer, "material._Color.a");
    const BoundCurve gloss = BindProperty(renderer, "material._Glossiness");

    // Without a block, the first material that has the property answers.
    EXPECT_EQ(m_Properties->GetFloatValue(missing), 0.0F);
    EXPECT_EQ(m_Properties->GetFloatValue(alpha), 0.4F);
    EXPECT_EQ(m_Properties->GetFloatValue(gloss), 0.75F);
    // Reading must not create a block; the first write below does.
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);

    m_Properties->SetFloatValue(alpha, 0.9F);
    ASSERT_NE(renderer.GetCustomProperties(), nullptr);
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), renderer.GetCustomProperties()->ComputeHash());
    EXPECT_EQ(m_Properties->GetFloatValue(alpha), 0.9F);
    // The shared material is untouched.
    EXPECT_EQ(tinted.GetColor(RegisterTestPropertyName("_Color")).a, 0.4F);

    m_Properties->SetFloatValue(gloss, 0.5F);
    EXPECT_EQ(m_Properties->GetFloatValue(gloss), 0.5F);
    EXPECT_EQ(m_Properties->GetPPtrValue(gloss), 0);
}

// A built-in name keeps its kind through the binding: an animated "_LightColor0" lands in the block
// under the built-in vector, not under a user property of some other number.
TEST_F(RendererAnimationBindingTest, AnimatedBuiltinPropertiesStayBuiltin)
{
    TestRenderer& renderer = NewRenderer();
    const Lumaform::FastPropertyName lightColor = RegisterTestPropertyName("_LightColor0");
    ASSERT_TRUE(lightColor.IsBuiltinVector());
    const Lumaform::FastPropertyName user = RegisterTestPropertyName("_Tint");
    ASSERT_FALSE(user.IsBuiltin());

    const BoundCurve red = BindProperty(renderer, "material._LightColor0.r");
    const BoundCurve tint = BindProperty(renderer, "material._Tint.g");
    // No material is assigned in this test, so the values read back below come from the block.
    // Each curve writes a single component: red sets component 0 of one colour, tint component 1
    // of the other.
    m_Properties->SetFloatValue(red, 0.25F);
    m_Properties->SetFloatValue(tint, 0.5F);
    ASSERT_NE(renderer.GetCustomProperties(), nullptr);
    ColorRGBAf color;
    ASSERT_TRUE(renderer.GetCustomProperties()->GetColor(lightColor, color));
    EXPECT_EQ(color.r, 0.25F);
    ASSERT_TRUE(renderer.GetCustomProperties()->GetColor(user, color));
    EXPECT_EQ(color.g, 0.5F);
    EXPECT_EQ(m_Properties->GetFloatValue(red), 0.25F);
    EXPECT_EQ(m_Properties->GetFloatValue(tint), 0.5F);
}
