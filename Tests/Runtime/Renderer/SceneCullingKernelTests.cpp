// The culling kernels held to the one-box form: the four-lane and sixteen-lane forms keep the same
// indices in the same order, stop at the same room and tell the same about "OnWillRenderObject".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/SceneCullingKernels.h"

namespace
{
using namespace CullingKernels;

struct KernelAnswer
{
    std::vector<int> kept;
    bool wanting = false;
    bool operator==(const KernelAnswer& o) const { return kept == o.kept && wanting == o.wanting; }
};

// Runs one form over the list as culling composes it: the sixteen-lane form takes the whole groups
// and the four-lane form the rest.
enum class Form { OneByOne, FourLanes, SixteenThenFour };

KernelAnswer CullWith(Form form, const RendererCullData& data, const SceneCullingParameters& parameters, int room)
{
    const uint32_t distanceLayers = LayersWithDistanceTest(parameters);
    std::vector<int> out(size_t(std::max(room, 0)) + 1, -1);
    const ListCull cull{data, parameters, distanceLayers, parameters.cullingMask & ~distanceLayers, out.data(), room};
    KernelAnswer answer;
    int size = 0;
    switch (form)
    {
    case Form::OneByOne: size = CullOneByOne(cull, 0, 0, answer.wanting); break;
    case Form::FourLanes: size = CullFourLanes(cull, 0, 0, answer.wanting); break;
    case Form::SixteenThenFour:
    {
        int next = 0;
        size = CullSixteenLanes(cull, next, answer.wanting);
        EXPECT_EQ(next % 16, 0);
        size = CullFourLanes(cull, next, size, answer.wanting);
        break;
    }
    }
    EXPECT_LE(size, std::max(room, 0));
    EXPECT_EQ(out[size_t(size)], -1) << "written past the kept entries";
    answer.kept.assign(out.begin(), out.begin() + size);
    return answer;
}

TEST(CullingKernels, EveryFormKeepsWhatTheOneBoxFormKeeps)
{
    // The sixteen-lane form needs AVX-512 and BMI2; elsewhere it keeps nothing and the four-lane
    // form takes the whole list, which the comparison then covers twice.
    SCOPED_TRACE(HasSixteenLanes() ? "with sixteen lanes" : "without sixteen lanes on this processor");
    std::mt19937 random(4242);
    const auto value = [&](float range) { return (float(random() % 20001) / 10000.0F - 1.0F) * range; };
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const uint8_t lodMasks[4] = {0x1, 0x2, 0x6, 0x0};
    for (int trial = 0; trial < 300; ++trial)
    {
        const int count = trial < 40 ? trial : int(random() % 300);
        const int layerCull = int(random() % 3);
        const int room = chance(20) ? int(random() % (count + 1)) : count;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << count << " nodes, layer cull " << layerCull
                                        << ", room " << room);
        SceneCullingParameters parameters;
        parameters.cullingMask = chance(50) ? ~0U : ~(1U << 4);
        parameters.lodMasks = lodMasks;
        parameters.lodGroupCount = 3;
        parameters.position = Vector3f(value(5.0F), value(5.0F), value(5.0F));
        parameters.cullingPlaneCount = 1 + int(random() % kMaxCullingPlanes);
        // Axis planes, so that boxes can lie exactly on them, and tilted ones.
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
        {
            Vector3f normal(0.0F, 0.0F, 0.0F);
            if (chance(50))
                (&normal.x)[random() % 3] = chance(50) ? 1.0F : -1.0F;
            else
                normal = Vector3f(value(1.0F), value(1.0F), value(1.0F));
            parameters.cullingPlanes[p] = Plane(normal, std::floor(value(10.0F)) + 10.0F);
        }
        parameters.layerCull = layerCull;
        for (int layer = 0; layer < kCullingLayerCount; ++layer)
            parameters.layerFarCullDistances[layer] = layerCull == kLayerCullSpherical ? float(layer % 3) * 8.0F
                                                      : parameters.cullingPlaneCount >= 6
                                                          ? parameters.cullingPlanes[5].distance + float(layer % 4 - 1)
                                                          : 0.0F;
        std::vector<AABB> boxes;
        std::vector<SceneNode> nodes(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            Vector3f centre(std::floor(value(15.0F)), std::floor(value(15.0F)), std::floor(value(15.0F)));
            Vector3f extent(std::floor(std::fabs(value(4.0F))), std::fabs(value(4.0F)), 0.0F);
            if (chance(5))
                (&centre.x)[random() % 3] = nan;
            if (chance(2))
                extent.y = inf;
            if (chance(5))
                extent = Vector3f(0.0F, 0.0F, 0.0F);
            boxes.push_back(AABB(centre, extent));
            SceneNode& node = nodes[size_t(i)];
            node.renderer = chance(10) ? nullptr : reinterpret_cast<BaseRenderer*>(uintptr_t(chance(25) ? 1ULL << 40 : 16));
            node.layer = chance(5) ? 32 + random() % 300 : random() % 8;
            node.lodMask = chance(20) ? random() % 8 : 0;
            node.lodGroupIndex = random() % 5;
            node.wantsWillRenderObject = chance(3);
            node.boundsDirty = chance(50);
            node.removalPending = chance(10);
        }
        const RendererCullData data{boxes.data(), nodes.data(), count};
        const KernelAnswer expected = CullWith(Form::OneByOne, data, parameters, room);
        ASSERT_EQ(CullWith(Form::FourLanes, data, parameters, room), expected) << "four lanes";
        ASSERT_EQ(CullWith(Form::SixteenThenFour, data, parameters, room), expected) << "sixteen lanes, then four";
    }
}

// The one-box form is the nodes' own tests, box by box.
TEST(CullingKernels, TheOneBoxFormIsTheNodeTests)
{
    SceneNode plain;
    plain.renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<AABB> boxes = {
        AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
        // Touching the plane x = 2 from beyond: kept, as a sum of zero is not outside.
        AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1)),
        AABB(Vector3f(3, 0, 0), Vector3f(std::nextafter(1.0F, 0.0F), 1, 1)),
        // No comparison with NaN counts as outside.
        AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)),
        AABB(Vector3f(-50, 0, 0), Vector3f(1, 1, 1)),
    };
    std::vector<SceneNode> nodes(boxes.size(), plain);
    nodes[4].renderer = nullptr;
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    parameters.cullingPlanes[0] = Plane(Vector3f(-1, 0, 0), 2.0F);
    parameters.cullingPlaneCount = 1;
    const RendererCullData data{boxes.data(), nodes.data(), int(boxes.size())};
    for (const Form form : {Form::OneByOne, Form::FourLanes, Form::SixteenThenFour})
        EXPECT_EQ(CullWith(form, data, parameters, int(boxes.size())).kept, (std::vector<int>{0, 1, 3}));
}
} // namespace
