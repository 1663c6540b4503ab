// Light culling against one camera (the active-light list, its groups, fades and screen rectangles),
// the per-object light lists, and the shadow range of the shadow cull data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"
#include "Platform/OcclusionKit/OcclusionKit.h"

namespace
{
// A comparison of bits. It holds for matrices that were copied or computed by the same steps;
// those that differ by rounding need EXPECT_NEAR.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// Cull runs the steps in the order they depend on each other: the camera fills the parameters, the
// shadow data is set up from them, and the light culling reads both. The three results stay in
// members, so helpers and checks can use them until the next call.
class LightCulling : public LightEngineTest
{
protected:
    // Culls the registered lights with the camera (at the origin, looking along +z; window 4:3).
    void Cull(Camera& camera)
    {
        // Starts from an empty list, so the counts belong to this call alone.
        m_Active = ActiveLights();
        camera.CalculateCullingParameters(m_Parameters);
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
        FindAndCullActiveLights(m_Parameters, m_Shadow, m_Active);
    }
    // A point at z that lies outside the camera's right plane by `distance`, inside all others.
    Vector3f OutsideRightPlane(float z, float distance) const
    {
        // Reads the planes left by the last Cull, so a test has to cull once before it places a
        // light with this helper.
        const Plane& right = m_Parameters.cullingPlanes[1];
        const Vector3f onAxis(0, 0, z);
        // GetDistanceToPoint is positive on the inner side, as the normals point into the frustum.
        // Taking that distance off along the normal lands on the plane, and going on by `distance`
        // leaves the frustum. The normal also has a part along z, so the point ends at a smaller z
        // than the one given.
        const Vector3f onPlane = onAxis - right.normal * right.GetDistanceToPoint(onAxis);
        return onPlane - right.normal * distance;
    }
    // In order: the length of the list, directional, spot and point lights, then the off-screen
    // spots and points. The first number is the sum of the others.
    std::vector<int> Counts() const
    {
        return {int(m_Active.lights.size()), m_Active.numDirLights,           m_Active.numSpotLights,
                m_Active.numPointLights,     m_Active.numOffScreenSpotLights, m_Active.numOffScreenPointLights};
    }
    // Puts quality settings into the context. A test that calls this empties the slot again at its
    // end.
    QualitySettings& MakeQuality()
    {
        QualitySettings& quality =
            *static_cast<QualitySettings*>(Object::Produce(ClassID_QualitySettings, 0, kMemBaseObject, kObjectCreateLocked));
        quality.Reset();
        SetManagerPtrInContext(kQualitySettings, &quality);
        return quality;
    }
    static QualitySettings::QualitySetting& Level(QualitySettings& quality)
    {
        // GetCurrent gives a const reference; the cast lets a test edit the current level in
        // place. Data already computed does not follow: SetupShadowCullData has to run again to
        // pick up a change.
        return const_cast<QualitySettings::QualitySetting&>(quality.GetCurrent());
    }

    SceneCullingParameters m_Parameters;
    ShadowCullData m_Shadow;
    ActiveLights m_Active;
};

// The blocks share one camera and one scene, so each one disables the lights it made or used
// before the next begins. One left on would show up in the counts that follow.
TEST_F(LightCulling, ActiveLightsOfOneCamera)
{
    Camera& camera = NewCamera();
    {
        SCOPED_TRACE("no lights");
        Cull(camera);
        EXPECT_FALSE(m_Active.hasMainLight);
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    }
    Light& first = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    Light& second = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    {
        SCOPED_TRACE("equal importance keeps list order");
        Cull(camera);
        EXPECT_TRUE(m_Active.hasMainLight);
        EXPECT_EQ(m_Active.lights[0].light, &first);
        EXPECT_EQ(m_Active.lights[1].light, &second);
        EXPECT_EQ(m_Active.numDirLights, 2);
        // A directional light has no bounds on screen, so its rectangle is the full view in 0 to 1
        // coordinates.
        EXPECT_EQ(m_Active.lights[0].screenRect, Rectf(0, 0, 1, 1));
    }
    {
        SCOPED_TRACE("render mode 2 is never main, but stays active");
        first.SetRenderMode(kLightRenderModeForceVertex);
        // With the second light off, the forced one is the sole candidate, and still no main light
        // is chosen.
        second.SetEnabled(false);
        Cull(camera);
        EXPECT_FALSE(m_Active.hasMainLight);
        EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 0, 0, 0, 0}));
        first.SetEnabled(false);
    }
    {
        SCOPED_TRACE("a shadowed (0.2, 0.2, 0.2) light beats an unshadowed white one of intensity 3");
        Light& white = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        white.SetIntensity(3);
        Light& grey = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        // By brightness alone the white light would win, 3 against 0.2. The grey one comes first
        // because it casts a shadow.
        grey.SetColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
        grey.SetShadows(kShadowHard);
        Cull(camera);
        EXPECT_EQ(m_Active.lights[0].light, &grey);
        white.SetEnabled(false);
        grey.SetEnabled(false);
    }
    {
        SCOPED_TRACE("dim, masked-out and invalid lights are not active");
        Light& dim = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        dim.SetIntensity(0.005f);
        Light& masked = NewLight(kLightPoint, Vector3f(0, 0, 10));
        // This light reaches layer 7 alone, and the camera is about to draw everything but layer
        // 7. With no bit in common, the light could not touch anything the camera shows.
        masked.SetCullingMask(1u << 7);
        camera.SetCullingMask(~(1u << 7));
        Cull(camera);
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        // Only an intensity below 0.01 is too dim.
        Light& faint = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        faint.SetIntensity(0.02f);
        Cull(camera);
        EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 0, 0, 0, 0}));
        // The camera is shared, so its mask is put back along with the lights.
        camera.SetCullingMask(~0u);
        dim.SetEnabled(false);
        masked.SetEnabled(false);
        faint.SetEnabled(false);
    }
}

TEST_F(LightCulling, LocalLightsOnAndOffScreen)
{
    Camera& camera = NewCamera();
    // Culls an empty scene just to fill the planes that OutsideRightPlane reads.
    Cull(camera);
    Light& point = NewLight(kLightPoint, OutsideRightPlane(50, 3));
    // With range 2 and the centre 3 outside, the sphere ends 1 short of the view. The fade falls
    // from 1 at one radius to 0 at two: 2 - 3 / 2 = 0.5.
    point.SetRange(2);
    {
        SCOPED_TRACE("1.5 radii outside: off screen with fade 0.5");
        Cull(camera);
        ASSERT_EQ(Counts(), (std::vector<int>{1, 0, 0, 0, 0, 1}));
        const ActiveLight& active = m_Active.lights[0];
        EXPECT_TRUE(active.isOffscreen);
        EXPECT_FALSE(active.isVisibleInPrepass);
        EXPECT_NEAR(active.visibilityFade, 0.5f, 1e-4f);
        EXPECT_EQ(active.screenRect, Rectf(0, 0, 0, 0));
    }
    {
        SCOPED_TRACE("2 radii outside: inactive");
        // Two radii are 4 units; 4.001 lies just past the point where the fade gets to 0, and the
        // light leaves the list.
        point.GetGameObject().GetComponentTransform().SetPosition(OutsideRightPlane(50, 4.001f));
        Cull(camera);
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    }
    {
        SCOPED_TRACE("on screen: its rectangle covers its part of the view");
        point.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, 20));
        Cull(camera);
        ASSERT_EQ(Counts(), (std::vector<int>{1, 0, 0, 1, 0, 0}));
        const Rectf& rect = m_Active.lights[0].screenRect;
        // The light sits on the camera's axis, so its rectangle is centred on the view; the two
        // width checks just bound its size.
        EXPECT_NEAR(rect.x + rect.width / 2, 0.5f, 1e-4f);
        EXPECT_GT(rect.width, 0.05f);
        EXPECT_LT(rect.width, 0.5f);
        EXPECT_FALSE(m_Active.lights[0].intersectsNear);
        EXPECT_EQ(m_Active.lights[0].visibilityFade, 1.0f);
    }
    {
        SCOPED_TRACE("a screen rectangle under 1e-5 drops the light");
        // Still on the axis at distance 20, but the radius is now 1e-6 / 20 = 5e-8 of that
        // distance, far below the smallest rectangle that is kept.
        point.SetRange(1e-6f);
        Cull(camera);
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
        point.SetEnabled(false);
    }
    {
        SCOPED_TRACE("a spot beyond the far plane stays active but is not drawn on screen");
        Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 103));
        spot.SetRange(5);
        Cull(camera);
        // Counted with the on-screen spots, not the off-screen ones: its range still crosses the
        // far plane. The empty rectangle and the cleared pre-pass flag say that it has no part of
        // the screen to draw.
        ASSERT_EQ(Counts(), (std::vector<int>{1, 0, 1, 0, 0, 0}));
        EXPECT_FALSE(m_Active.lights[0].isVisibleInPrepass);
        EXPECT_EQ(m_Active.lights[0].screenRect, Rectf(0, 0, 0, 0));
        EXPECT_TRUE(m_Active.lights[0].intersectsFar);
        EXPECT_FALSE(m_Active.lights[0].isOffscreen);
        spot.SetEnabled(false);
    }
    {
        SCOPED_TRACE("groups in order: spots before points, on screen before off screen");
        Light& p = NewLight(kLightPoint, Vector3f(0, 0, 20));
        Light& s = NewLight(kLightSpot, Vector3f(0, 0, 30));
        Light& offPoint = NewLight(kLightPoint, Vector3f(0, 0, 0));
        // Keeps its default range. At 15 units outside, it is off screen but still active as long
        // as that range lies between 7.5 and 15.
        offPoint.GetGameObject().GetComponentTransform().SetPosition(OutsideRightPlane(40, 15));
        Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
        Cull(camera);
        ASSERT_EQ(Counts(), (std::vector<int>{4, 1, 1, 1, 0, 1}));
        // The lights were created as point, spot, off-screen point and sun, so the order found
        // here comes from the groups and not from creation.
        EXPECT_EQ(m_Active.lights[0].light, &sun);
        EXPECT_EQ(m_Active.lights[1].light, &s);
        EXPECT_EQ(m_Active.lights[2].light, &p);
        EXPECT_EQ(m_Active.lights[3].light, &offPoint);
    }
}

// With occlusion for lights, a visible light whose box the camera's occlusion buffer hides is
// dropped; fading lights are not tested. Here the buffer's camera has a user plane x <= 0.
TEST_F(LightCulling, OcclusionForLightsDropsVisibleLightsTheOcclusionBufferHides)
{
    Camera& camera = NewCamera();
    Cull(camera);
    Light& left = NewLight(kLightPoint, Vector3f(-5, 0, 20));
    Light& right = NewLight(kLightPoint, Vector3f(5, 0, 20));
    Light& fading = NewLight(kLightPoint, OutsideRightPlane(50, 3));
    for (Light* light : {&left, &right, &fading})
        light->SetRange(2);

    // Called without a buffer, WriteTomeImage tells the size the image needs; the second call
    // writes it.
    std::vector<uint8_t> image(Umbra::WriteTomeImage(nullptr, 0, 0, nullptr, 0, nullptr, 0));
    Umbra::WriteTomeImage(image.data(), image.size(), 0, nullptr, 0, nullptr, 0);
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(image.data(), image.size());
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);
    int object = 0, cluster = -1;
    Umbra::IndexList objects(&object, 1);
    Umbra::IndexList clusters(&cluster, 1);
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility(&objects, &buffer);
    visibility.setOutputClusters(&clusters);
    camera.CalculateCullingParameters(m_Parameters);
    Umbra::CameraTransform transform;
    // Stands for -1 × x + 0 >= 0, which is the half space x <= 0.
    const float leftHalf[4] = {-1, 0, 0, 0};
    transform.setUserClipPlanes(leftHalf, 1);
    const float position[3] = {0, 0, 0};
    transform.set(m_Parameters.worldToClipMatrix.GetPtr(), position, 0, 0);
    // Fills the occlusion buffer that the light culling reads later through the visibility object,
    // so it has to succeed before the loop starts.
    ASSERT_EQ(query.queryPortalVisibility(2, visibility, transform, 0.0F, -1.0F, nullptr, 0, 1), 0);

    // Both rounds get the same query and the same buffer; the flag alone decides whether they are
    // used.
    for (bool occlusion : {false, true})
    {
        SCOPED_TRACE(occlusion);
        m_Active = ActiveLights();
        camera.CalculateCullingParameters(m_Parameters);
        // The helper Cull cannot be used here: it computes the parameters itself and leaves no
        // moment to set these fields before the lights are culled.
        m_Parameters.useLightOcclusionCulling = occlusion;
        m_Parameters.umbraQuery = &query;
        m_Parameters.umbraVisibility = &visibility;
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
        FindAndCullActiveLights(m_Parameters, m_Shadow, m_Active);
        std::vector<const Light*> lights;
        for (const ActiveLight& active : m_Active.lights)
            lights.push_back(active.light);
        // The box of the left light spans x from -7 to -3 and stays visible; the right one spans 3
        // to 7 and is hidden. The fading light lies on the hidden side as well, but remains
        // because it is off screen and not tested.
        EXPECT_EQ(lights, occlusion ? (std::vector<const Light*>{&left, &fading})
                                    : (std::vector<const Light*>{&left, &right, &fading}));
    }
    // The member would go on pointing at the local query and visibility, so both pointers are
    // cleared before the tome is freed.
    m_Parameters.umbraQuery = nullptr;
    m_Parameters.umbraVisibility = nullptr;
    Umbra::TomeLoader::freeTome(tome);
}

TEST_F(LightCulling, PerObjectLightsByMaskLightmapsAndVolume)
{
    Camera& camera = NewCamera();
    Light& baked = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    baked.SetActuallyLightmapped(true);
    baked.SetLightmapping(1);
    Light& masked = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    // The masked light reaches layer 3 alone, so just the case with that layer bit sees it.
    masked.SetCullingMask(1u << 3);
    Light& point = NewLight(kLightPoint, Vector3f(0, 0, 20));
    point.SetRange(1);
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 10));
    spot.SetRange(10);
    Cull(camera);
    // The expected lists below are indices into this active list, so its make-up has to be certain
    // before they mean anything.
    ASSERT_EQ(Counts(), (std::vector<int>{4, 2, 1, 1, 0, 0}));
    // [0] baked (main), [1] masked, [2] spot, [3] point.

    const struct
    {
        const char* name;
        Vector3f center;
        float extent;
        int rendererType;
        uint32_t layerMask;
        bool lightmapped, dual;
        // The object at z = 15 is 5 in front of the spot and 5 from the point light of radius 1,
        // so it gets the spot alone. At 20.5 it is inside the sphere but past the spot's end at 10
        // + 10 = 20. The corner (0.9, 0.9, 20.9) is within 1 on each axis, yet 1.56 from the
        // centre: inside the box, outside the sphere.
        std::vector<uint32_t> lights;
    } cases[] = {
        {"lightmapped, single lightmaps: no baked light", {0, 0, 15}, 0.1f, kRendererMesh, 1u, true, false, {2}},
        {"lightmapped, dual lightmaps: the baked light too", {0, 0, 15}, 0.1f, kRendererMesh, 1u, true, true, {0, 2}},
        {"layer 3 sees the masked light", {0, 0, 15}, 0.1f, kRendererMesh, 1u << 3, false, false, {0, 1, 2}},
        {"behind the spot: outside its cone", {0, 0, 9}, 0.1f, kRendererMesh, 1u, false, false, {0}},
        {"in the point light's sphere", {0, 0, 20.5f}, 0.1f, kRendererMesh, 1u, false, false, {0, 3}},
        {"in the point light's box corner, outside its sphere", {0.9f, 0.9f, 20.9f}, 0.05f, kRendererMesh, 1u,
         false, false, {0}},
        {"a sprite in the box is always lit", {0.9f, 0.9f, 20.9f}, 0.05f, kRendererSprite, 1u, false, false, {0, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f objectToWorld;
        // Nothing but a translation, so the local box is the world box moved to the origin and
        // keeps its extents.
        objectToWorld.SetTranslate(c.center);
        const AABB world(c.center, Vector3f(c.extent, c.extent, c.extent));
        const AABB local(Vector3f(0, 0, 0), world.GetExtent());
        dynamic_array<uint32_t> output(kMemTempAlloc);
        CullPerObjectLights(m_Active, world, local, objectToWorld, 1.0f, c.rendererType, c.layerMask, c.lightmapped,
                            c.dual, output);
        // The comparison includes the order: indices come out rising, in the order of the active
        // list.
        EXPECT_EQ(std::vector<uint32_t>(output.begin(), output.end()), c.lights);
    }
}

TEST_F(LightCulling, ShadowRangeSphereOrFarPlane)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    QualitySettings& quality = MakeQuality();
    // 1 limits shadows by a sphere, 0 by a far plane; the test goes through both with the same
    // camera.
    Level(quality).shadowProjection = 1;
    Level(quality).shadowDistance = 15.0f;

    // A fraction of the shadow distance: how far in front of the camera the sphere's centre lies.
    // The radius takes the rest, 1 - 0.2666667 = 0.7333333. For 15 units that is a centre at 4 and
    // a radius of 11, so the sphere ends exactly at 15. At 180 degrees the centre falls back onto
    // the camera.
    EXPECT_NEAR(CalculateShadowSphereOffset(camera), 0.2666667f, 1e-6f);
    camera.SetFov(180.0f);
    EXPECT_EQ(CalculateShadowSphereOffset(camera), 0.0f);
    // Put back because the sphere numbers below are those for 60 degrees.
    camera.SetFov(60.0f);

    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    EXPECT_TRUE(m_Shadow.useSphereCulling);
    EXPECT_NEAR(m_Shadow.shadowCullCenter.z, 0.2666667f * 15.0f, 1e-4f);
    EXPECT_NEAR(m_Shadow.shadowCullRadius, 0.7333333f * 15.0f, 1e-4f);
    // This box spans 13.5 to 14.5 and reaches into the sphere that ends at 15; the next one starts
    // at 15.5 and misses it.
    EXPECT_TRUE(IsObjectWithinShadowRange(m_Shadow, AABB(Vector3f(0, 0, 14), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsObjectWithinShadowRange(m_Shadow, AABB(Vector3f(0, 0, 16), Vector3f(0.5f, 0.5f, 0.5f))));

    Vector4f fade, sphere;
    CalculateLightShadowFade(camera, 0.75f, fade, sphere);
    // r = 11, start = 11 - 0.2 × 15 = 8: fade = (1 - 0.75, far / d, 1 / (r - start), -start / (r - start)).
    EXPECT_NEAR(fade.x, 0.25f, 1e-6f);
    EXPECT_NEAR(fade.y, 100.0f / 15.0f, 1e-5f);
    // The fade is distance × z + w: at 8 it is 8 / 3 - 8 / 3 = 0, at the radius 11 it is 11 / 3 -
    // 8 / 3 = 1.
    EXPECT_NEAR(fade.z, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(fade.w, -8.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(sphere.z, 4.0f, 1e-4f);
    // w tells the two modes apart: 1 when the sphere is in use, 0 when the far plane decides.
    EXPECT_EQ(sphere.w, 1.0f);

    // Projection 0: no sphere, the far plane at the shadow distance decides.
    Level(quality).shadowProjection = 0;
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    EXPECT_FALSE(m_Shadow.useSphereCulling);
    // So large that the sphere test excludes nothing, leaving the decision to the planes.
    EXPECT_EQ(m_Shadow.shadowCullRadius, 1e15f);
    // This box is about 14.1 from the old centre at z = 4, outside a radius of 11. It counts now
    // because just its depth of 14 matters.
    EXPECT_TRUE(IsObjectWithinShadowRange(m_Shadow, AABB(Vector3f(10, 0, 14), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsObjectWithinShadowRange(m_Shadow, AABB(Vector3f(0, 0, 16), Vector3f(0.5f, 0.5f, 0.5f))));
    // The camera's own far plane stays at 100; the shadow distance does not move it.
    EXPECT_NEAR(m_Shadow.cameraCullPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 100)), 0.0f, 1e-2f);
    CalculateLightShadowFade(camera, 1.0f, fade, sphere);
    EXPECT_EQ(sphere.w, 0.0f);
    // The fading stretch is 0.2 × 15 = 3 units long in both modes, so z stays at 1 / 3 although
    // start and end moved.
    EXPECT_NEAR(fade.z, 1.0f / 3.0f, 1e-5f) << "r = d = 15, start = 12";

    // A shadow distance past the far clip is limited to it.
    Level(quality).shadowDistance = 500.0f;
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    EXPECT_EQ(m_Shadow.shadowDistance, 100.0f);
    EXPECT_FLOAT_EQ(m_Shadow.farPlaneScale, 100.0f / camera.GetProjectionFar());
    EXPECT_TRUE(Same(m_Shadow.shadowWorldToClip, camera.GetWorldToClipMatrix())) << "a regular frustum";
    SetManagerPtrInContext(kQualitySettings, nullptr);
}

TEST_F(LightCulling, OnlyShadowCastingLightsInShadowRangeGetAShadowedLightRecord)
{
    Camera& camera = NewCamera();
    QualitySettings& quality = MakeQuality();
    Level(quality).shadowDistance = 15.0f;
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    sun.SetShadows(kShadowHard);
    NewLight(kLightDirectional, Vector3f(0, 0, 0)).SetIntensity(0.5f);
    // Covers z from 38 to 42, well past the shadow distance of 15; the near light covers 3 to 7.
    Light& far = NewLight(kLightPoint, Vector3f(0, 0, 40));
    far.SetRange(2.0f);
    far.SetShadows(kShadowSoft);
    Light& near = NewLight(kLightPoint, Vector3f(0, 0, 5));
    near.SetRange(2.0f);
    near.SetShadows(kShadowHard);
    for (int shadows : {0, 1})
    {
        SCOPED_TRACE(shadows);
        // 0 turns shadows off for the quality level, and then even the two qualifying lights get
        // no record.
        Level(quality).shadows = shadows;
        camera.CalculateCullingParameters(m_Parameters);
        m_Parameters.cullPerObjectLights = false;
        CullResults results;
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
        FindAndCullActiveLights(m_Parameters, m_Shadow, results.activeLights);
        CullLights(m_Parameters, results);
        std::vector<const Light*> shadowed;
        for (const ActiveLight& active : results.activeLights.lights)
            if (active.shadowedLight != nullptr)
            {
                // The link works both ways: the record's index has to lead back to the very entry
                // that points at the record.
                EXPECT_EQ(&results.activeLights.lights[size_t(active.shadowedLight->lightIndex)], &active);
                shadowed.push_back(active.light);
            }
        // Shadows have no say in what is active: the four lights are listed with both settings.
        EXPECT_EQ(results.activeLights.lights.size(), 4u);
        EXPECT_EQ(shadowed, shadows == 0 ? std::vector<const Light*>{} : (std::vector<const Light*>{&sun, &near}))
            << "the unshadowed light and the one beyond the shadow distance get none";
    }

    // In shadow range but not visible in the pre-pass (off screen): no record either.
    Level(quality).shadows = 1;
    camera.CalculateCullingParameters(m_Parameters);
    m_Parameters.cullPerObjectLights = false;
    CullResults results;
    for (bool visible : {true, false})
    {
        ActiveLight& active = results.activeLights.lights.push_back();
        // Resets the new entry to defaults, so the two entries built here differ in nothing but
        // the light and the pre-pass flag. The far light is marked as inside the shadow range by
        // hand, which leaves its visibility as the one reason for getting no record. The reference
        // is not kept past this round, since the next push_back may move the array.
        active = ActiveLight();
        active.light = visible ? &near : &far;
        active.insideShadowRange = true;
        active.isVisibleInPrepass = visible;
    }
    CullLights(m_Parameters, results);
    EXPECT_NE(results.activeLights.lights[0].shadowedLight, nullptr);
    EXPECT_EQ(results.activeLights.lights[1].shadowedLight, nullptr);
    EXPECT_EQ(results.shadowedLights.size(), 1u);
    SetManagerPtrInContext(kQualitySettings, nullptr);
}

TEST_F(LightCulling, ShadowCullPlanesAreTheCameraFrustumPlanesForTheShadowDistance)
{
    QualitySettings& quality = MakeQuality();
    Level(quality).shadowProjection = 0;
    Level(quality).shadowDistance = 15.0f;
    // Where a plane meets the z axis: normal.z × z + distance = 0 solved for z. It needs a plane
    // that crosses the axis, as the near and far planes do here. For a camera at the origin
    // looking along +z the result is the plane's distance in front of it.
    const auto depthOf = [](const Plane& plane) { return -plane.distance / plane.normal.z; };

    // The camera's own axis: the near plane at the near clip, not at the near distance of the
    // projection it was given; the far plane at the shadow distance.
    Camera& own = NewCamera(60.0f, 0.3f, 100.0f);
    Matrix4x4f projection;
    own.GetImplicitProjectionMatrix(1.0f, 100.0f, projection);
    // The given projection has its near plane at 1 while the camera's near clip stays 0.3, so the
    // depth found below tells which of the two was used.
    own.SetProjectionMatrix(projection);
    SetupShadowCullData(own, own.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    EXPECT_TRUE(Same(m_Shadow.shadowWorldToClip, own.GetWorldToClipMatrix())) << "a regular frustum";
    EXPECT_NEAR(depthOf(m_Shadow.shadowCullPlanes[4]), 0.3f, 1e-4f);
    EXPECT_NEAR(depthOf(m_Shadow.shadowCullPlanes[5]), 15.0f, 1e-3f);
    // The camera planes in the same data keep the full far distance; just the shadow planes are
    // cut to 15.
    EXPECT_NEAR(depthOf(m_Shadow.cameraCullPlanes[5]), 100.0f, 1e-3f);
    EXPECT_NEAR(m_Shadow.baseFarDistance, 0.0f, 1e-4f);

    // A world-to-camera matrix of its own keeps the planes of the matrix, the far one too.
    Camera& given = NewCamera(60.0f, 0.3f, 100.0f);
    // Sets the matrix the camera already has, so no value changes. What changes is that the camera
    // now counts as having a matrix of its own, and the planes are taken from the matrices: near 1
    // instead of 0.3, far 100 instead of 15.
    given.SetWorldToCameraMatrix(Matrix4x4f(given.GetWorldToCameraMatrix()));
    given.SetProjectionMatrix(projection);
    SetupShadowCullData(given, given.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    EXPECT_NEAR(depthOf(m_Shadow.shadowCullPlanes[4]), 1.0f, 1e-4f);
    EXPECT_NEAR(depthOf(m_Shadow.shadowCullPlanes[5]), 100.0f, 1e-2f);
    EXPECT_NEAR(depthOf(m_Shadow.cameraCullPlanes[5]), 100.0f, 1e-2f);
    // At 50 the object is far past the shadow distance of 15, yet inside planes that reach to 100.
    EXPECT_TRUE(IsObjectWithinShadowRange(m_Shadow, AABB(Vector3f(0, 0, 50), Vector3f(0.5f, 0.5f, 0.5f))));
    SetManagerPtrInContext(kQualitySettings, nullptr);
}

TEST_F(LightCulling, AnObliqueProjectionCullsShadowsByTheImplicitOne)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    // A copy, so the camera sees the changed entry when the whole matrix is set and not before.
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // Tilt the near plane: the far corners no longer lie on the rays through the near ones.
    oblique.Get(2, 0) = 0.5f;
    camera.SetProjectionMatrix(oblique);
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), &m_Parameters, m_Shadow);
    Matrix4x4f implicitProjection, expected;
    camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), implicitProjection);
    // Projection × world-to-camera, so a world point goes through the camera first. The result is
    // compared bit for bit below, so the two factors and their order have to match those used by
    // the shadow setup.
    MultiplyMatrices4x4(&implicitProjection, &camera.GetWorldToCameraMatrix(), &expected);
    EXPECT_TRUE(Same(m_Shadow.shadowWorldToClip, expected));
    // The camera's own matrix in the same data still holds the tilted projection, so just the
    // shadow planes fall back to the implicit one.
    EXPECT_FALSE(Same(m_Shadow.cameraWorldToClip, expected));
}
} // namespace
