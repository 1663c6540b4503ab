// The light component on the recording device: its stored form, the consistency clamps, the
// attenuation curve, keyword and lookup matrix per type and cookie, and the light manager's list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Copies into a std::vector because gtest compares those element by element and prints the bytes
// of both sides when they differ.
std::vector<uint8_t> StoredVec(const dynamic_array<uint8_t>& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

class LightTest : public LightEngineTest
{
protected:
    // A light with no game object. Nothing here enables it or lists it, so the light manager sees
    // it only if a test passes it to AddLight. Fields have no agreed values until the caller runs
    // Reset or reads stored bytes into it.
    static Light& NewLightObject()
    {
        return *static_cast<Light*>(Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked));
    }
    // T has to be the class that classID names: the static_cast is unchecked. Reset comes before
    // InitTexture so that the texture has its default settings when the pixels are set up.
    template<class T> static T& NewTexture(int classID, int width, int height)
    {
        T& texture = *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
        texture.Reset();
        texture.InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }
};

// The defaults by hand in transfer order.
dynamic_array<uint8_t> DefaultLightBytes()
{
    // Order and width matter here, not just the values: the result is compared byte for byte with
    // what the light writes. A field added to the light's transfer needs an entry at the same
    // place here and in the type tree list of the test below.
    StoredBytes b;
    b.Int32(0).Int32(0);                                       // m_GameObject
    b.Byte(1).Align();                                         // m_Enabled
    b.Int32(2);                                                // m_Type: point
    b.Float(1).Float(1).Float(1).Float(1);                     // m_Color
    b.Float(1).Float(10).Float(30).Float(10);                  // intensity, range, spot angle, cookie size
    // Six 4-byte values, which add up to the 24 bytes the type tree gives ShadowSettings.
    b.Int32(0).Int32(-1).Float(1).Float(0.05f).Float(4).Float(1); // m_Shadows
    b.Int32(0).Int32(0);                                       // m_Cookie
    // The two bools share one padding: only the second carries the align flag in the type tree, so
    // an Align between them would shift everything after it.
    b.Byte(0).Byte(0).Align();                                 // m_DrawHalo, m_ActuallyLightmapped
    b.Int32(0).Int32(0);                                       // m_Flare
    b.Int32(0).UInt32(0xFFFFFFFFu).Int32(1);                   // render mode, culling mask, lightmapping
    return b.Bytes();
}

// Works in three steps: defaults against the handmade bytes, then write, read and write again with
// changed values, then the type tree that describes the same layout.
TEST_F(LightTest, StoredFormIsExactAndReadsBackByteIdentical)
{
    Light& light = NewLightObject();
    light.Reset();
    EXPECT_EQ(StoredVec(WrittenBytes(light)), StoredVec(DefaultLightBytes()));

    // The values from here on differ from the defaults, so a field that is skipped when reading or
    // writing cannot pass by happening to hold its default.
    light.SetType(kLightSpot);
    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    light.SetRange(3.5f);
    light.GetShadowSettingsForEdit().m_Type = kShadowSoft;
    light.GetShadowSettingsForEdit().m_SoftnessFade = 2.5f;
    light.SetActuallyLightmapped(true);
    light.SetRenderMode(kLightRenderModeForceVertex);
    light.SetCullingMask(0x00F0F00Fu);
    light.SetLightmapping(2);
    const dynamic_array<uint8_t> written = WrittenBytes(light);
    // Deliberately not Reset: what the copy holds afterwards has to come from the bytes.
    Light& copy = NewLightObject();
    ReadObjectFromVector(&copy, written);
    EXPECT_EQ(copy.GetType(), kLightSpot);
    EXPECT_EQ(copy.GetColor().b, 0.75f);
    EXPECT_EQ(copy.GetShadowSettings().m_SoftnessFade, 2.5f);
    EXPECT_TRUE(copy.GetActuallyLightmapped());
    EXPECT_EQ(copy.GetCullingMask(), 0x00F0F00Fu);
    EXPECT_EQ(copy.GetLightmappingForBake(), 2);
    // Covers the fields without a getter check above, such as range and render mode: if one were
    // lost on reading, the second writing would differ.
    EXPECT_EQ(StoredVec(WrittenBytes(copy)), StoredVec(written));

    TypeTree tree;
    GenerateTypeTree(light, &tree);
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    // Flattens each child to "name type size vVersion", plus " align" when padding follows, so
    // that one comparison covers order, types, sizes and versions together.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str() + " " +
                         std::to_string(child.m_ByteSize) + " v" + std::to_string(child.m_Version) +
                         ((child.m_MetaFlag & kAlignBytesFlag) != 0 ? " align" : ""));
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "m_GameObject PPtr<GameObject> 8 v1", "m_Enabled UInt8 1 v1 align", "m_Type int 4 v1",
                          "m_Color ColorRGBA 16 v1", "m_Intensity float 4 v1", "m_Range float 4 v1",
                          "m_SpotAngle float 4 v1", "m_CookieSize float 4 v1", "m_Shadows ShadowSettings 24 v1",
                          "m_Cookie PPtr<Texture> 8 v1", "m_DrawHalo bool 1 v1",
                          "m_ActuallyLightmapped bool 1 v1 align", "m_Flare PPtr<Flare> 8 v1",
                          "m_RenderMode int 4 v1", "m_CullingMask BitField 4 v2", "m_Lightmapping int 4 v1"}));
}

// Three groups: single values just past a bound, then NaN and the infinities for each clamped
// float, then cookies whose kind has to suit the light type.
TEST_F(LightTest, CheckConsistencyKeepsValuesInRangeAndDropsCookiesOfTheWrongKind)
{
    const struct
    {
        const char* name;
        // Plain function pointers are enough because the lambdas in the table capture nothing.
        void (*change)(Light&);
        bool (*holds)(const Light&);
    } cases[] = {
        {"angle 0 -> 1", [](Light& l) { l.SetSpotAngle(0); }, [](const Light& l) { return l.GetSpotAngle() == 1.0f; }},
        {"angle 200 -> 179", [](Light& l) { l.SetSpotAngle(200); }, [](const Light& l) { return l.GetSpotAngle() == 179.0f; }},
        {"range -5 -> 0", [](Light& l) { l.SetRange(-5); }, [](const Light& l) { return l.GetRange() == 0.0f; }},
        {"cookie size -1 -> 0", [](Light& l) { l.SetCookieSize(-1); }, [](const Light& l) { return l.GetCookieSize() == 0.0f; }},
        {"bias 12 -> 10", [](Light& l) { l.GetShadowSettingsForEdit().m_Bias = 12; },
         [](const Light& l) { return l.GetShadowSettings().m_Bias == 10.0f; }},
        {"softness 0.5 -> 1", [](Light& l) { l.GetShadowSettingsForEdit().m_Softness = 0.5f; },
         [](const Light& l) { return l.GetShadowSettings().m_Softness == 1.0f; }},
        {"fade 0 -> 0.1", [](Light& l) { l.GetShadowSettingsForEdit().m_SoftnessFade = 0; },
         [](const Light& l) { return l.GetShadowSettings().m_SoftnessFade == 0.1f; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = NewLightObject();
        // Starts from the defaults, so the changed field is the only one out of range when
        // CheckConsistency runs.
        light.Reset();
        c.change(light);
        light.CheckConsistency();
        // Exact comparison is right here, since a clamp stores the bound itself and computes
        // nothing.
        EXPECT_TRUE(c.holds(light));
    }

    // NaN and the infinities: a clamp to two bounds keeps a NaN (it is neither below nor above
    // them); the lower bounds of range and cookie size take it to 0.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Field
    {
        const char* name;
        void (*set)(Light&, float);
        float (*get)(const Light&);
        // The value expected after CheckConsistency when the field was set to NaN, +infinity and
        // -infinity. A NaN here means that the NaN stays.
        float nan, plusInf, minusInf;
    };
    // Range and cookie size have no upper bound, so +infinity survives in them; the other four end
    // at their upper limit, for example 179 for the spot angle and 8 for the softness.
    const Field fields[] = {
        {"spot angle", [](Light& l, float v) { l.SetSpotAngle(v); }, [](const Light& l) { return l.GetSpotAngle(); }, nan, 179, 1},
        {"range", [](Light& l, float v) { l.SetRange(v); }, [](const Light& l) { return l.GetRange(); }, 0, inf, 0},
        {"cookie size", [](Light& l, float v) { l.SetCookieSize(v); }, [](const Light& l) { return l.GetCookieSize(); }, 0, inf, 0},
        {"bias", [](Light& l, float v) { l.GetShadowSettingsForEdit().m_Bias = v; },
         [](const Light& l) { return l.GetShadowSettings().m_Bias; }, nan, 10, 0},
        {"softness", [](Light& l, float v) { l.GetShadowSettingsForEdit().m_Softness = v; },
         [](const Light& l) { return l.GetShadowSettings().m_Softness; }, nan, 8, 1},
        {"softness fade", [](Light& l, float v) { l.GetShadowSettingsForEdit().m_SoftnessFade = v; },
         [](const Light& l) { return l.GetShadowSettings().m_SoftnessFade; }, nan, 5, 0.1f},
    };
    for (const Field& f : fields)
        for (const auto& [given, expected] : {std::pair{nan, f.nan}, std::pair{inf, f.plusInf}, std::pair{-inf, f.minusInf}})
        {
            SCOPED_TRACE(testing::Message() << f.name << " " << given);
            Light& light = NewLightObject();
            light.Reset();
            f.set(light, given);
            light.CheckConsistency();
            // NaN is unequal even to itself, so EXPECT_EQ could not confirm a NaN that was kept.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(f.get(light)));
            else
                EXPECT_EQ(f.get(light), expected);
        }

    // Started only now, before the textures and cookies, so the entry count below leaves out
    // whatever the numeric cases logged.
    LogCapture log;
    Texture2D& flat = NewTexture<Texture2D>(ClassID_Texture2D, 16, 16);
    Cubemap& cube = NewTexture<Cubemap>(ClassID_Cubemap, 16, 16);
    Texture2D& wide = NewTexture<Texture2D>(ClassID_Texture2D, 256, 128);
    // A point light keeps only a cube map. A spot light keeps a 2D texture if it is square, so 16
    // x 16 stays and 256 x 128 goes. A directional light accepts the 256 x 128 one as well.
    const struct
    {
        int type;
        Texture* cookie;
        bool kept;
    } cookies[] = {
        {kLightPoint, &flat, false}, {kLightPoint, &cube, true},       {kLightSpot, &cube, false},
        {kLightSpot, &flat, true},   {kLightDirectional, &wide, true}, {kLightSpot, &wide, false},
    };
    for (const auto& c : cookies)
    {
        Light& light = NewLightObject();
        light.Reset();
        light.SetType(c.type);
        light.SetCookie(c.cookie);
        // Type and cookie are both set by now; the verdict depends on the pair, not on the cookie
        // alone.
        light.CheckConsistency();
        EXPECT_EQ(light.GetCookie() != nullptr, c.kept) << "type " << c.type << " cookie " << c.cookie->GetDataWidth();
    }
    // Only the non-square spot cookie speaks.
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // ASSERT, because entries[0] below would be out of bounds on an empty list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Spotlight cookies must be square (width and height must be equal)");
}

TEST_F(LightTest, AttenuationCurveKeywordAndLookupMatrixPerTypeAndCookie)
{
    EXPECT_EQ(Light::AttenuateNormalized(0.0f), 1.0f);
    // The curve is 1 / (1 + 25x) up to x = 0.64, where it gives 1 / (1 + 16) = 1 / 17. From there
    // a linear fade brings it to exactly 0 at x = 1, so the light ends at its range without a
    // visible edge.
    EXPECT_FLOAT_EQ(Light::AttenuateNormalized(0.64f), 1.0f / 17.0f);
    EXPECT_EQ(Light::AttenuateNormalized(1.0f), 0.0f);
    EXPECT_EQ(Light::AttenuateNormalized(1.5f), 0.0f);
    // Halfway through the fade: half of 1 / (1 + 25 × 0.82).
    EXPECT_NEAR(Light::AttenuateNormalized(0.82f), 0.5f / 21.5f, 1e-6f);

    Texture2D& flat = NewTexture<Texture2D>(ClassID_Texture2D, 16, 16);
    Cubemap& cube = NewTexture<Cubemap>(ClassID_Cubemap, 16, 16);
    const struct
    {
        int type;
        Texture* cookie;
        int keyword, kind;
        // The texture expected from GetAttenuationTexture: the cookie itself whenever there is
        // one.
        Texture* texture;
    } cases[] = {
        // Without render settings a spot light has no default cookie.
        {kLightSpot, nullptr, kLightKeywordSpot, kLightMatrixSpot, nullptr},
        {kLightSpot, &flat, kLightKeywordSpot, kLightMatrixSpot, &flat},
        {kLightDirectional, nullptr, kLightKeywordDirectional, kLightMatrixNone, nullptr},
        {kLightDirectional, &flat, kLightKeywordDirectionalCookie, kLightMatrixDirectionalCookie, &flat},
        {kLightPoint, &cube, kLightKeywordPointCookie, kLightMatrixPoint, &cube},
        // Without a cookie: the built-in attenuation texture (none on a device that made no built-ins).
        {kLightPoint, nullptr, kLightKeywordPoint, kLightMatrixPoint, builtintex::GetAttenuationTexture()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.cookie ? " with cookie" : ""));
        Light& light = NewLight(c.type, Vector3f(1, 2, 3));
        light.SetCookie(c.cookie);
        EXPECT_EQ(light.GetLightKeyword(), c.keyword);
        EXPECT_EQ(light.GetTextureMatrixKind(), c.kind);
        EXPECT_EQ(light.GetAttenuationTexture(), c.texture);
        g_ShaderKeywords.Reset();
        // Leaves a different keyword on beforehand: bit 4 if the case expects keyword 0, otherwise
        // bit 0. SetLightKeyword therefore has to clear the old one as well as set its own.
        g_ShaderKeywords.Enable(c.keyword == 0 ? 4 : 0);
        light.SetLightKeyword();
        // Compares the whole masked group with a single bit, so a leftover light keyword fails the
        // check while keywords outside the mask are ignored.
        EXPECT_EQ(g_ShaderKeywords.GetWord(0) & kLightKeywordMask, 1u << c.keyword);
    }
    // The keyword state is global, so it is cleared here to keep the last case from reaching later
    // code.
    g_ShaderKeywords.Reset();

    // A point light's matrix scales world-to-light by 1 / range; a directional light without a
    // cookie leaves the output alone.
    Light& point = NewLight(kLightPoint, Vector3f(1, 2, 3));
    point.SetRange(4);
    Matrix4x4f out;
    point.GetMatrix(point.GetWorldToLocalMatrix(), out);
    // The point (3, 2, 3) lies 2 from the light along x, and 2 / 4 = 0.5.
    EXPECT_NEAR(out.MultiplyPoint3(Vector3f(3, 2, 3)).x, 0.5f, 1e-6f);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    Matrix4x4f untouched;
    // A scale of 7 serves as a marker: an identity or zero matrix written by GetMatrix would show.
    untouched.SetScale(Vector3f(7, 7, 7));
    sun.GetMatrix(sun.GetWorldToLocalMatrix(), untouched);
    EXPECT_EQ(untouched.Get(0, 0), 7.0f);
    // A spot light's projection: a point on the axis at the range lands at w = 2 / cot(15°) · 1.
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 0));
    Matrix4x4f spotMatrix;
    spot.GetMatrix(spot.GetWorldToLocalMatrix(), spotMatrix);
    // The bottom row times (0, 0, 10, 1). 10 is the default range and 15° is half the default spot
    // angle of 30°, so changing either default changes the expected w of about 0.536.
    const float w = spotMatrix.Get(3, 0) * 0 + spotMatrix.Get(3, 1) * 0 + spotMatrix.Get(3, 2) * 10 + spotMatrix.Get(3, 3);
    EXPECT_NEAR(w, 2.0f / 3.7320507f, 1e-5f);
}

TEST_F(LightTest, EnabledLightsAreListedInOrderAndFollowTheirTransform)
{
    Light& a = NewLight(kLightPoint, Vector3f(1, 0, 0));
    Light& b = NewLight(kLightSpot, Vector3f(2, 0, 0));
    Light& c = NewLight(kLightPoint, Vector3f(3, 0, 0));
    c.SetCullingMask(1u << 4);
    LightManager& manager = GetLightManager();
    EXPECT_EQ(manager.GetLightCount(), 3);
    // b drops out by type and c by mask: 1 << 4 holds layer 4 only, so c appears in the next query
    // but not in this one.
    EXPECT_EQ(manager.GetLights(kLightPoint, 0), (std::vector<Light*>{&a}));
    EXPECT_EQ(manager.GetLights(kLightPoint, 4), (std::vector<Light*>{&a, &c}));

    // Disabled: unlisted, and its cached position no longer follows the transform.
    a.SetEnabled(false);
    // a was the head of the list, so its removal has to move the head on to b.
    EXPECT_EQ(manager.GetFirstLight(), &b);
    a.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5, 5, 5));
    EXPECT_EQ(a.GetWorldPosition(), Vector3f(1, 0, 0));
    a.SetEnabled(true);
    // Enabling reads the transform again, which picks up the move made while the light was
    // disabled.
    EXPECT_EQ(a.GetWorldPosition(), Vector3f(5, 5, 5));
    EXPECT_EQ(manager.GetLights(kLightPoint, 0), (std::vector<Light*>{&a})) << "re-added at the end";
    // c stayed enabled throughout, so its cached position has to follow the move without any
    // further call.
    c.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(c.GetWorldPosition(), Vector3f(0, 9, 0));

    // Destroying a listed light unlinks it.
    Light& loose = NewLightObject();
    // Listed by hand, since this light has no game object. If destruction did not unlink it, the
    // list would keep a pointer to a dead object.
    manager.AddLight(loose);
    EXPECT_EQ(manager.GetLightCount(), 4);
    DestroySingleObject(&loose);
    EXPECT_EQ(manager.GetLightCount(), 3);
}

TEST_F(LightTest, VertexLightRecordAndValidityToRender)
{
    Light& light = NewLight(kLightPoint, Vector3f(1, 2, 3));
    light.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    GfxVertexLight expected;
    light.ComputeGfxLight(expected);
    // w = 1 marks a position.
    EXPECT_EQ(expected.position, Vector4f(1, 2, 3, 1));
    // 25 / range², with the default range of 10: 25 / 100 = 0.25. This is the same factor 25 as in
    // the attenuation curve.
    EXPECT_FLOAT_EQ(expected.quadAtten, 0.25f);
    EXPECT_EQ(expected.color.g, 0.5f);

    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 0));
    // The same tiny range gives different answers: it rules out a spot light, while the point
    // light below still counts as valid.
    spot.SetRange(0.0005f);
    EXPECT_FALSE(spot.IsValidToRender());
    Light& point = NewLight(kLightPoint, Vector3f(0, 0, 0));
    point.SetRange(0.0005f);
    EXPECT_TRUE(point.IsValidToRender());
}
} // namespace
