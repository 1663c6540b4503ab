// The light manager's per-object forward choice (main, additive, vertex and SH lights, the two
// fades) and the uploads that hand a choice to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"

namespace
{
// Only the layer matters to the light choice; the other overrides are there so the class can be
// instantiated, and they draw nothing.
class LayerRenderer : public BaseRenderer
{
public:
    LayerRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return PPtr<Quarn::Material>(); }
    int layer = 0;
};

// One light of the scene as light culling would list it.
struct LightSpec
{
    int type;
    float intensity;
    // The tests give type and intensity and let the rest default to a light that is not forced,
    // not lightmapped and shines on all layers.
    int renderMode = kLightRenderModeAuto;
    int lightmapping = 0;
    uint32_t cullingMask = ~0u;
};

// Scene fills the light list, Choose runs the choice for the one node at the origin, and Chosen
// turns the record's pointers back into scene positions. The record lives in m_Records, so a block
// from Choose is valid only until the next call.
class ForwardLightChoice : public LightEngineTest
{
protected:
    void SetUp() override
    {
        LightEngineTest::SetUp();
        // Builtin looks parameters up by name, so the name table has to be filled before any
        // upload is checked.
        InitializeBuiltinShaderParamNames();
        m_Node.renderer = &m_Renderer;
        m_Node.worldMatrix.SetIdentity();
        // Centre at the origin and half size 0.5. The world matrix is the identity, so the local
        // box is the same.
        m_Node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_Node.localAABB = m_Node.worldAABB;
        m_Node.invScale = 1.0f;
        m_Node.lodFade = 0.0f;
    }
    void TearDown() override
    {
        // Keywords are global and the upload test leaves some enabled, so they are reset before
        // the next test sees them.
        g_ShaderKeywords.Reset();
        LightEngineTest::TearDown();
    }

    // Point and spot lights sit on the object's centre, so their importance is intensity (white).
    void Scene(const std::vector<LightSpec>& specs, bool hasMainLight = false)
    {
        m_Active.lights.clear();
        m_Indices.clear();
        for (const LightSpec& spec : specs)
        {
            Light& light = NewLight(spec.type, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            light.SetIntensity(spec.intensity);
            light.SetRenderMode(spec.renderMode);
            light.SetActuallyLightmapped(spec.lightmapping != 0);
            light.SetLightmapping(spec.lightmapping);
            light.SetCullingMask(spec.cullingMask);
            // The new element is assigned a default light before the setup, so no field starts
            // from whatever the storage held. The reference is not kept beyond this turn, as the
            // next push may move the array.
            ActiveLight& active = m_Active.lights.push_back();
            active = ActiveLight();
            SetupActiveLightFromLight(active, light);
            // Full visibility, so no fade lowers the importance the tests work out from intensity.
            active.visibilityFade = 1.0f;
            // The list names every light in scene order, as if culling had rejected none of them.
            m_Indices.push_back(uint32_t(m_Indices.size()));
        }
        // When set, light 0 is the main light, so such a scene has to list it first.
        m_Active.hasMainLight = hasMainLight;
    }
    const ForwardLightsBlock& Choose(int pixelLightCount, bool lightmapped = false, bool vertexOnly = false,
                                     bool disableAdd = false)
    {
        // The choice appends to the buffer, so it is emptied to keep the one record at its start,
        // where the cast below reads it.
        m_Records.clear();
        LightManager::FindForwardLightsForObject(m_Records, m_Indices.data(), int(m_Indices.size()), &m_Active, m_Node,
                                                 lightmapped, false, vertexOnly, pixelLightCount, disableAdd,
                                                 ColorRGBAf(0.5f, 0.25f, 0, 1));
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Records.data());
        EXPECT_EQ(m_Records.size(), block.GetRecordSize()) << "the record holds exactly its pointers";
        return block;
    }
    // Positions in the scene of the record's additive, then vertex lights.
    std::vector<int> Chosen(const ForwardLightsBlock& block) const
    {
        // The pointers lie in one array, additive lights first and vertex lights after them. A
        // light that fades between the two groups therefore appears twice.
        std::vector<int> out;
        for (int i = 0; i < block.addLightCount + block.vertexLightCount; ++i)
            out.push_back(int(block.GetLights()[i] - m_Active.lights.data()));
        return out;
    }
    static bool HasLightSH(const ForwardLightsBlock& block)
    {
        // Starts at 1 because coefficient 0 also holds the ambient colour, which would hide
        // whether a light was added.
        for (int k = 1; k < 9; ++k)
            for (int ch = 0; ch < 3; ++ch)
                if (block.sh[k][ch] != 0.0f)
                    return true;
        return false;
    }
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        // An unknown name fails the test without ending it; the index then stays -1 and a default
        // vector is returned in place of a read outside the table.
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index >= 0 ? m_Device.GetBuiltinParamValues().GetVectorParam(index) : Vector4f();
    }

    LayerRenderer m_Renderer;
    VisibleNode m_Node;
    ActiveLights m_Active;
    std::vector<uint32_t> m_Indices;
    dynamic_array<uint8_t> m_Records{kMemTempAlloc};
};

TEST_F(ForwardLightChoice, MainAdditiveVertexAndSHLights)
{
    // About 3.545, the inverse of the 0.2820948 that SetSHConstants applies to coefficient 0.
    // Ambient 0.5 is stored as 1.772 and comes out of the shader constants as 0.5 again.
    const float ambientScale = 2.0f * std::sqrt(3.14159265f);
    {
        SCOPED_TRACE("pixel light count 0: only the forced per-pixel light is additive");
        Scene({{kLightPoint, 3}, {kLightPoint, 2, kLightRenderModeForcePixel}});
        const ForwardLightsBlock& block = Choose(0);
        EXPECT_EQ(block.addLightCount, 1);
        EXPECT_EQ(block.vertexLightCount, 1);
        // Light 1 leads although it is dimmer, because additive lights come before vertex lights
        // in the record.
        EXPECT_EQ(Chosen(block), (std::vector<int>{1, 0}));
        EXPECT_EQ(block.mainLight, nullptr);
        EXPECT_NEAR(block.sh[0][0], 0.5f * ambientScale, 1e-5f);
        EXPECT_NEAR(block.sh[0][1], 0.25f * ambientScale, 1e-5f);
    }
    {
        SCOPED_TRACE("the main light comes first in the list and is skipped in the loop");
        // With room for four pixel lights both remaining ones are additive, ordered by intensity:
        // 2 for the point light, then 0.5 for the directional one.
        Scene({{kLightDirectional, 1}, {kLightDirectional, 0.5f}, {kLightPoint, 2}}, true);
        const ForwardLightsBlock& block = Choose(4);
        EXPECT_EQ(block.mainLight, &m_Active.lights[0]);
        EXPECT_EQ(block.addLightCount, 2) << "a second directional light is additive";
        EXPECT_EQ(Chosen(block), (std::vector<int>{2, 1}));
    }
    {
        SCOPED_TRACE("a main light outside the object's layer is not taken before the loop");
        // The light shines on layer 3 only and the object is on layer 2. The loop takes the index
        // list as already culled and does not test the layer again, so the light still becomes
        // main.
        Scene({{kLightDirectional, 1, kLightRenderModeAuto, 0, 1u << 3}}, true);
        m_Renderer.layer = 2;
        EXPECT_EQ(Choose(0).mainLight, &m_Active.lights[0]) << "the loop still makes it main";
        // The renderer is shared by the blocks below, whose lists assume layer 0.
        m_Renderer.layer = 0;
    }
    {
        SCOPED_TRACE("a lightmapped object keeps no vertex or SH lights");
        Scene({{kLightPoint, 3}, {kLightDirectional, 1, kLightRenderModeForceVertex}});
        const ForwardLightsBlock& block = Choose(0, true);
        EXPECT_EQ(block.addLightCount + block.vertexLightCount, 0);
        EXPECT_FALSE(HasLightSH(block));
        EXPECT_NEAR(block.sh[0][0], 0.5f * ambientScale, 1e-5f) << "ambient stays";
    }
    {
        SCOPED_TRACE("the fifth vertex-mode point light goes to SH");
        // Four lights fill the vertex slots and nothing reaches SH. With a fifth, the dimmest one
        // is left over and is added to the coefficients.
        Scene({{kLightPoint, 5, 2}, {kLightPoint, 4, 2}, {kLightPoint, 3, 2}, {kLightPoint, 2, 2}});
        EXPECT_FALSE(HasLightSH(Choose(0)));
        Scene({{kLightPoint, 5, 2}, {kLightPoint, 4, 2}, {kLightPoint, 3, 2}, {kLightPoint, 2, 2}, {kLightPoint, 1, 2}});
        const ForwardLightsBlock& block = Choose(0);
        EXPECT_EQ(Chosen(block), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(HasLightSH(block));
    }
    {
        SCOPED_TRACE("render modes sort a forced per-pixel light first and a forced vertex light last");
        // Sorted order is 5, 0, 1, 2, 3, 4. Light 5 takes the only additive place despite its 0.5,
        // the next four take the vertex slots, and light 4 finds them full despite its 9.
        Scene({{kLightPoint, 4}, {kLightPoint, 3}, {kLightPoint, 2}, {kLightPoint, 1.5f},
               {kLightPoint, 9, kLightRenderModeForceVertex}, {kLightPoint, 0.5f, kLightRenderModeForcePixel}});
        const ForwardLightsBlock& block = Choose(0);
        EXPECT_EQ(block.addLightCount, 1);
        EXPECT_EQ(Chosen(block), (std::vector<int>{5, 0, 1, 2, 3})) << "the bright forced vertex light sorts behind four";
        EXPECT_TRUE(HasLightSH(block)) << "so it goes to SH";
    }
    {
        SCOPED_TRACE("vertex-lit objects take the first lights sorted, off-screen ones too, and no main light");
        Scene({{kLightDirectional, 1}, {kLightPoint, 3}, {kLightPoint, 2}}, true);
        m_Active.lights[2].isOffscreen = true;
        // Vertex-lit objects ignore the pixel light count and the main light flag, so the
        // directional light is listed by its intensity of 1 behind 3 and 2. Not even ambient is
        // written to the coefficients.
        const ForwardLightsBlock& block = Choose(4, false, true);
        EXPECT_EQ(block.mainLight, nullptr);
        EXPECT_EQ(Chosen(block), (std::vector<int>{1, 2, 0}));
        EXPECT_FALSE(HasLightSH(block));
        EXPECT_EQ(block.sh[0][0], 0.0f);
        SCOPED_TRACE("forward objects stop at the first off-screen light");
        // Light 0 is now the main light and the walk ends at off-screen light 2, which leaves
        // light 1.
        EXPECT_EQ(Chosen(Choose(4)), (std::vector<int>{1}));
    }
    {
        SCOPED_TRACE("no additive pass: every light is vertex or SH");
        // Without an additive pass even the forced per-pixel light falls back to a vertex slot.
        Scene({{kLightPoint, 3, kLightRenderModeForcePixel}, {kLightPoint, 2}});
        const ForwardLightsBlock& block = Choose(4, false, false, true);
        EXPECT_EQ(block.addLightCount, 0);
        EXPECT_EQ(block.vertexLightCount, 2);
    }
}


// Short lists stop while the importances are computed, long ones (a sort buffer beyond the stack's)
// count up front: both consider exactly the lights before the first off-screen one.
TEST_F(ForwardLightChoice, ShortAndLongListsStopAtTheFirstOffscreenLight)
{
    // A list of 3 and one of 70 take the two paths, and both have to give the same cut.
    for (const int count : {3, 70})
    {
        SCOPED_TRACE(count);
        Scene(std::vector<LightSpec>(size_t(count), LightSpec{kLightPoint, 1}));
        // The last light is on screen but stands behind this one and must not be considered
        // either: of 70 lights 0 to 67 remain, which makes 68.
        m_Active.lights[size_t(count - 2)].isOffscreen = true;
        // The pixel count equals the list length, so each light considered becomes additive and
        // the count shows where the walk stopped.
        const ForwardLightsBlock& block = Choose(count);
        EXPECT_EQ(block.addLightCount, count - 2);
        EXPECT_EQ(block.vertexLightCount, 0);
        // All importances are equal, so the order is left open and only membership is checked.
        for (const int position : Chosen(block))
            EXPECT_LT(position, count - 2);
    }
}
// A light of NaN intensity has no importance to compare: it ranks after every other light, in the
// short lists the insertion sort orders and in the long ones the general sort does.
TEST_F(ForwardLightChoice, LightsOfNaNIntensityRankLast)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 6 lights for the insertion sort and 40 for the general one. NaN compares false with
    // everything, so a plain comparison would give neither of them a consistent order.
    for (const int count : {6, 40})
    {
        SCOPED_TRACE(count);
        std::vector<LightSpec> specs;
        std::vector<int> expected, last;
        for (int i = 0; i < count; ++i)
        {
            const bool isNaN = i % 3 == 0;
            // Intensity rises with the index, so falling importance is simply the reversed list:
            // of six lights, 5, 4, 2, 1 and then 0 and 3 in either order.
            specs.push_back(LightSpec{kLightPoint, isNaN ? nan : 1.0f + 0.01f * float(i)});
            (isNaN ? last : expected).push_back(i);
        }
        std::reverse(expected.begin(), expected.end());
        expected.insert(expected.end(), last.begin(), last.end());
        Scene(specs);
        // Room for all lights as additive ones, so none is dropped or moved to SH and the record
        // shows the full sorted order.
        const ForwardLightsBlock& block = Choose(count);
        const std::vector<int> chosen = Chosen(block);
        ASSERT_EQ(chosen.size(), size_t(count));
        // The numbered lights in falling order first; the NaN ones after them in any order.
        const size_t numbered = size_t(count) - last.size();
        EXPECT_EQ(std::vector<int>(chosen.begin(), chosen.begin() + long(numbered)),
                  std::vector<int>(expected.begin(), expected.begin() + long(numbered)));
        std::vector<int> rest(chosen.begin() + long(numbered), chosen.end());
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(rest, last);
    }
}

TEST_F(ForwardLightChoice, FadesBetweenTheLastAdditiveLightAndTheNext)
{
    {
        SCOPED_TRACE("the faded additive light also becomes the first vertex light");
        Scene({{kLightPoint, 4}, {kLightPoint, 3}, {kLightPoint, 2}, {kLightPoint, 1}});
        const ForwardLightsBlock& block = Choose(2);
        // The last additive light is faded by where its importance 3 lies between its neighbours 4
        // and 2, which gives about 0.4998. As it nears the next light it fades out, so two lights
        // can trade places without a jump.
        EXPECT_NEAR(block.lastAddLightBlend, (3.0f - 2.0f) / (4.0f - 2.0f + 0.001f), 1e-6f);
        // Light 1 stands in both groups: the additive pass draws its blend, and the base pass adds
        // the remaining share as a vertex light.
        EXPECT_EQ(Chosen(block), (std::vector<int>{0, 1, 1, 2, 3}));
        EXPECT_EQ(block.lastVertexLightBlend, 1.0f) << "the last vertex light is the last light";
    }
    {
        SCOPED_TRACE("with four vertex lights already, the fifth falls off through the spare slot");
        Scene({{kLightPoint, 9}, {kLightPoint, 8}, {kLightPoint, 7}, {kLightPoint, 6}, {kLightPoint, 5},
               {kLightPoint, 4}, {kLightPoint, 3}});
        const ForwardLightsBlock& block = Choose(2);
        // The second copy of light 1 takes one of the four vertex slots, so only lights 2, 3 and 4
        // still fit.
        EXPECT_EQ(Chosen(block), (std::vector<int>{0, 1, 1, 2, 3, 4}));
        // Vertex fade at sorted position 2 + 4 - 1 - 1 = 4: (5 - 4) / (6 - 4 + 0.001).
        EXPECT_NEAR(block.lastVertexLightBlend, 1.0f / 2.001f, 1e-6f);
    }
    {
        SCOPED_TRACE("a directional light's rest goes to SH");
        Scene({{kLightPoint, 4}, {kLightDirectional, 3, kLightRenderModeAuto}, {kLightPoint, 2}});
        m_Active.lights[1].hasCookie = true; // not eligible as main light
        const ForwardLightsBlock& block = Choose(2);
        // The one point light left has a vertex slot, so what is found in the coefficients can
        // only be the rest of the faded directional light.
        EXPECT_LT(block.lastAddLightBlend, 1.0f);
        EXPECT_TRUE(HasLightSH(block));
    }
    // Without a neighbour on both sides there is nothing to fade between, and the blend stays at
    // 1. Next to a forced light, whose importance is about 1000 away, the formula would give
    // roughly 1 / 1000 and all but remove the light, so the fade is skipped there too.
    const struct
    {
        const char* name;
        std::vector<LightSpec> lights;
        int pixelLights;
    } skipped[] = {
        {"fading light first", {{kLightPoint, 3}, {kLightPoint, 2}}, 1},
        {"fading light last", {{kLightPoint, 3}, {kLightPoint, 2}}, 2},
        {"neighbours 1000 apart",
         {{kLightPoint, 2, kLightRenderModeForcePixel}, {kLightPoint, 3}, {kLightPoint, 2}},
         2},
    };
    for (const auto& c : skipped)
    {
        SCOPED_TRACE(c.name);
        Scene(c.lights);
        EXPECT_EQ(Choose(c.pixelLights).lastAddLightBlend, 1.0f);
    }
    {
        SCOPED_TRACE("equal importance: either may be first, the blend still uses the importances");
        Scene({{kLightPoint, 2}, {kLightPoint, 2}, {kLightPoint, 2}});
        // (2 - 2) / (2 - 2 + 0.001) = 0: the small term keeps the division defined when all three
        // are equal.
        EXPECT_NEAR(Choose(2).lastAddLightBlend, 0.0f, 1e-6f);
    }
}

// A pass's chooser keeps the previous object's light table, sort order and walk over the lights.
// Every record must equal a fresh choice, along a row of objects where the order changes, across
// list and flag changes, with tied and NaN importances; a list longer than the table (off-screen
// lights after the eighth) must choose as the short list does.
TEST_F(ForwardLightChoice, APassChooserChoosesAsAFreshChoiceForEveryObject)
{
    Scene({{kLightDirectional, 1},
           {kLightDirectional, 0.6f},
           {kLightPoint, 1},
           {kLightPoint, 1},
           {kLightPoint, 0.8f},
           {kLightSpot, 1},
           {kLightSpot, 0.9f, kLightRenderModeForcePixel},
           {kLightPoint, 0.7f, kLightRenderModeForceVertex},
           {kLightPoint, 2}});
    // Lights 2 and 3 are twins (equal importance everywhere); light 8 has range 0, so an object at
    // its centre gets a NaN importance.
    const float xs[] = {0, 0, -6, -6, 1, 5, -2, 8, 3};
    for (size_t i = 0; i < m_Active.lights.size(); ++i)
    {
        ActiveLight& active = m_Active.lights[i];
        // y alternates between 0 and 1, and apart from the NaN step the objects move along y =
        // 0.5, so lights 2 and 3 at the same x stay equally far from them.
        active.light->GetGameObject().GetComponentTransform().SetPosition(Vector3f(xs[i], float(i % 2), 2));
        active.light->SetRange(i == 8 ? 0.0f : 6.0f + float(i));
        // The active light holds values derived from the light, so it has to be set up again after
        // the move and the new range.
        SetupActiveLightFromLight(active, *active.light);
    }
    std::vector<uint32_t> all = m_Indices;
    // A shorter list in a different order, so that a table kept from the full list would name the
    // wrong lights.
    std::vector<uint32_t> some = {0, 3, 2, 5, 7};
    std::vector<uint32_t> longList = all;
    for (int i = 0; i < 9; ++i)
    {
        // Light 4 is read only after the push, once the array has its new size, so the copy does
        // not come from storage that was just given up.
        ActiveLight& extra = m_Active.lights.push_back();
        extra = m_Active.lights[4];
        // The walk ends at the first of these copies, so the list of 18 must give the same result
        // as the first nine alone, which is what it is compared with.
        extra.isOffscreen = true;
        longList.push_back(uint32_t(m_Active.lights.size() - 1));
    }
    ASSERT_GT(longList.size(), size_t(ForwardLightChooser::kTableLights));

    const ColorRGBAf ambient(0.5f, 0.25f, 0.125f, 1);
    // Built once and used for all passes below, so state left by one pass meets the next. Its
    // pixel count of 2 and its ambient have to match the arguments of the fresh choice.
    ForwardLightChooser chooser(&m_Active, false, 2, ambient);
    dynamic_array<uint8_t> pass(kMemTempAlloc), fresh(kMemTempAlloc);
    auto expectSame = [&](const std::vector<uint32_t>& list, const std::vector<uint32_t>& freshList, bool lightmapped,
                          bool vertexOnly, bool disableAdd) {
        pass.clear();
        fresh.clear();
        chooser.Choose(pass, list.data(), int(list.size()), m_Node, lightmapped, vertexOnly, disableAdd);
        LightManager::FindForwardLightsForObject(fresh, freshList.data(), int(freshList.size()), &m_Active, m_Node,
                                                 lightmapped, false, vertexOnly, 2, disableAdd, ambient);
        const ForwardLightsBlock& a = *reinterpret_cast<const ForwardLightsBlock*>(pass.data());
        const ForwardLightsBlock& b = *reinterpret_cast<const ForwardLightsBlock*>(fresh.data());
        ASSERT_EQ(pass.size(), fresh.size());
        // Compared as bytes: a NaN light can leave NaN in the results, and NaN never equals itself
        // under ==.
        EXPECT_EQ(std::memcmp(a.sh, b.sh, sizeof(a.sh)), 0);
        EXPECT_EQ(a.mainLight, b.mainLight);
        EXPECT_EQ(std::memcmp(&a.lastAddLightBlend, &b.lastAddLightBlend, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&a.lastVertexLightBlend, &b.lastVertexLightBlend, sizeof(float)), 0);
        EXPECT_EQ(std::vector<const ActiveLight*>(a.GetLights(), a.GetLights() + a.addLightCount + a.vertexLightCount),
                  std::vector<const ActiveLight*>(b.GetLights(), b.GetLights() + b.addLightCount + b.vertexLightCount));
    };
    // The order matters: each row meets what the chooser kept from the row before. The full list
    // returns after the short one, and the plain flags return after each flag has been used.
    const struct
    {
        const std::vector<uint32_t>* list;
        const std::vector<uint32_t>* freshList;
        bool lightmapped, vertexOnly, disableAdd;
    } passes[] = {
        {&all, &all, false, false, false},   {&some, &some, false, false, false}, {&all, &all, true, false, false},
        {&all, &all, false, true, false},    {&all, &all, false, false, true},    {&all, &all, false, false, false},
        {&longList, &all, false, false, false},
    };
    int nanObjects = 0;
    // 97 objects from x = -12 to 12 in steps of 0.25, close enough together that neighbours often
    // share a sort order and far enough in all for it to change.
    for (const auto& p : passes)
        for (int step = 0; step <= 96; ++step)
        {
            // The pass's flags on every other object: neighbours that sort alike differ in them.
            const bool odd = step % 2 == 1;
            const bool lightmapped = p.lightmapped && odd, vertexOnly = p.vertexOnly && odd, disableAdd = p.disableAdd && odd;
            const float x = -12.0f + 0.25f * float(step);
            SCOPED_TRACE(testing::Message() << "x " << x << ", list of " << p.list->size() << ", lightmapped "
                                            << lightmapped << ", vertex only " << vertexOnly << ", no additive "
                                            << disableAdd);
            // The steps are exact in binary, so comparing with 3 is reliable; it is met once per
            // pass, at step 60. That object is centred on light 8 to get the NaN importance.
            const Vector3f center = x == 3.0f ? m_Active.lights[8].worldPosition : Vector3f(x, 0.5f, 0);
            nanObjects += x == 3.0f ? 1 : 0;
            m_Node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            expectSame(*p.list, *p.freshList, lightmapped, vertexOnly, disableAdd);
        }
    // One for each of the seven passes. This guards the test itself: with other steps the NaN case
    // could drop out unnoticed.
    EXPECT_EQ(nanObjects, 7);
}

TEST_F(ForwardLightChoice, BaseUploadsVertexLightsKeywordAndMainLightColour)
{
    Scene({{kLightPoint, 1}, {kLightPoint, 1}, {kLightSpot, 0.5f}, {kLightDirectional, 1}});
    // The active light is not set up again after this, yet the moved position and the new range
    // are expected below, so the upload reads them from the light itself.
    m_Active.lights[1].light->GetGameObject().GetComponentTransform().SetPosition(Vector3f(1, 2, 3));
    m_Active.lights[1].light->SetRange(5);
    // Builds by hand what the choice writes: the block with its light pointers directly behind it.
    // Zero initialisation leaves the main light null.
    struct
    {
        ForwardLightsBlock block;
        const ActiveLight* lights[3];
    } record = {};
    record.block.addLightCount = 1;
    record.block.vertexLightCount = 2;
    // The additive light takes a quarter, so the first vertex light, its other half, is uploaded
    // with the remaining 0.75.
    record.block.lastAddLightBlend = 0.25f;
    record.block.lastVertexLightBlend = 0.5f;
    record.lights[0] = &m_Active.lights[0];
    record.lights[1] = &m_Active.lights[1];
    record.lights[2] = &m_Active.lights[2];
    ASSERT_EQ(record.block.GetLights(), record.lights) << "pointers follow the record without a gap";

    LightManager::SetupForwardBaseLights(record.block);
    // Intensity 1 × 2, times 0.75 for the first vertex light; the last one × 0.5 (0.5 × 2 × 0.5).
    EXPECT_EQ(Builtin("quarn_LightColor0"), Vector4f(1.5f, 1.5f, 1.5f, 1.5f));
    EXPECT_EQ(Builtin("quarn_LightColor1"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    // Slots beyond the vertex light count are written as black, so lights of an earlier object
    // cannot shine on this one.
    EXPECT_EQ(Builtin("quarn_LightColor2"), Vector4f(0, 0, 0, 0));
    // Each of these vectors holds one coordinate of four lights. The first component is the moved
    // light 1, the second the spot light at the origin, and the last two are unused.
    EXPECT_EQ(Builtin("quarn_4LightPosX0"), Vector4f(1, 0, 0, 0));
    EXPECT_EQ(Builtin("quarn_4LightPosZ0"), Vector4f(3, 0, 0, 0));
    // 25 divided by the squared range: 25 / 25 = 1 for range 5 and 25 / 100 for the spot light's
    // range of 10. Unused slots get 1.
    EXPECT_EQ(Builtin("quarn_4LightAtten0"), Vector4f(1, 25.0f / 100.0f, 1, 1));
    const int vertexLightOn = keywords::Create("VERTEXLIGHT_ON");
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(vertexLightOn));
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(0, 0, 0, 0)) << "no main light";

    // The same record without vertex lights: the upload has to switch the keyword off itself, as
    // it is still on from the call before.
    record.block.vertexLightCount = 0;
    record.block.mainLight = &m_Active.lights[3];
    m_Active.lights[3].light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    LightManager::SetupForwardBaseLights(record.block);
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(vertexLightOn));
    // The main light's colour goes up as it is, without the factor 2 the vertex lights above were
    // given.
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(1, 0.5f, 0.25f, 1));
    // The light shines along +z: the direction towards it is -z.
    EXPECT_EQ(Builtin("_WorldSpaceLightPos0"), Vector4f(0, 0, -1, 0));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(kLightKeywordDirectional));

    LightManager::SetupForwardAddLight(*m_Active.lights[1].light, 0.5f);
    // w is 1 for a position, while the directional light above has 0 for a direction.
    EXPECT_EQ(Builtin("_WorldSpaceLightPos0"), Vector4f(1, 2, 3, 1));
    // Intensity 1 times the blend of 0.5 passed in, which is how a fading additive light is
    // dimmed.
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(kLightKeywordPoint));
    // The light type keywords exclude each other, so the one set for the main light has to go when
    // a point light follows.
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(kLightKeywordDirectional));
}

TEST_F(ForwardLightChoice, SHConstantsFromAKnownSet)
{
    // Green is ten times red and blue is its negative, so a mix-up of channels or coefficients
    // changes the result and the rows below are multiples of the red one.
    float sh[9][3];
    for (int k = 0; k < 9; ++k)
    {
        sh[k][0] = float(k + 1);
        sh[k][1] = 10.0f * float(k + 1);
        sh[k][2] = -float(k + 1);
    }
    // SHC holds the last coefficient for the three colours in x, y and z, scaled by c3 / 2: for
    // red 0.1365686 × 9 = 1.229117. Its w is a constant 1.
    SetSHConstants(sh, m_Device.GetBuiltinParamValues());
    // c0 = 0.2820948, c1 = 0.3257350, c2 = 0.0788479, c3 = 0.2731371; red: SHA = (-c1 L3, -c1 L1,
    // c1 L2, c0 L0 - c2 L6) = (-c1 4, -c1 2, c1 3, c0 - 7 c2); SHB = (c3 5, -c3 6, 3 c2 7, -c3 8).
    const struct
    {
        const char* name;
        Vector4f value;
    } expected[] = {
        {"quarn_SHAr", Vector4f(-1.3029400f, -0.6514700f, 0.9772050f, -0.2698404f)},
        {"quarn_SHAg", Vector4f(-13.029400f, -6.514700f, 9.772050f, -2.698404f)},
        {"quarn_SHAb", Vector4f(1.3029400f, 0.6514700f, -0.9772050f, 0.2698404f)},
        {"quarn_SHBr", Vector4f(1.3656855f, -1.6388226f, 1.6558057f, -2.1850969f)},
        {"quarn_SHBg", Vector4f(13.656855f, -16.388226f, 16.558057f, -21.850969f)},
        {"quarn_SHBb", Vector4f(-1.3656855f, 1.6388226f, -1.6558057f, 2.1850969f)},
        {"quarn_SHC", Vector4f(1.2291170f, 12.291170f, -1.2291170f, 1.0f)},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        const Vector4f v = Builtin(e.name);
        // Scaled by x and w only. The other components get ten times as much because they can be
        // much larger than x, as in SHC, where green is ten times red.
        const float tolerance = 2e-6f * (1.0f + std::fabs(e.value.x) + std::fabs(e.value.w));
        EXPECT_NEAR(v.x, e.value.x, tolerance);
        EXPECT_NEAR(v.y, e.value.y, tolerance * 10);
        EXPECT_NEAR(v.z, e.value.z, tolerance * 10);
        EXPECT_NEAR(v.w, e.value.w, tolerance * 10);
    }
}
} // namespace
