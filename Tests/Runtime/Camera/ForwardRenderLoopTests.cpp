// The forward and vertex-lit loops' pass choice and their sort orders, without a device.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "External/lumaform/Library/Pass.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Tests/Runtime/Camera/ForwardSortExpectations.h"

namespace
{

// Checks which passes IsPassSuitable accepts, how the forward and vertex-lit loops order their
// entries, and what the light block and shadow map hold when nothing fills them. The small sort
// tables build objects from LoopObject() through With(), and CheckTable() runs each pair through
// SortedObjects() and compares the resulting object indices. The larger sort tests generate many
// entries from a fixed seed and hand them to ExpectTheComparatorsOrder(), which compares the
// loop's own Sort with std::sort over the loop's comparators. The tests share the const sort
// objects, which are never changed after they are built.
TEST(IsPassSuitable, ByModeLightmapsAndAdditiveLights)
{
    using namespace Lumaform;
    // The four flags stand in the order IsPassSuitable takes them, and the last column is the
    // expected answer. With vertexLit set, lightmapped and rgbm pick between the three vertex
    // passes: a lightmapped object without RGBM takes kPassVertexLM and rejects kPassVertex and
    // kPassVertexLMRGBM.
    const struct
    {
        int type;
        bool lightmapped, rgbm, vertexLit, addLights, suitable;
    } cases[] = {
        // Forward sub-shaders: always, base, and add only with additive lights.
        {kPassAlways, false, false, false, false, true},
        {kPassForwardBase, true, false, false, false, true},
        {kPassForwardAdd, false, false, false, false, false},
        {kPassForwardAdd, false, false, false, true, true},
        {kPassVertex, false, false, false, false, false},
        {kPassShadowCaster, false, false, false, true, false},
        // Vertex-lit sub-shaders: the pass that fits the lightmap state.
        {kPassAlways, true, false, true, false, true},
        {kPassVertex, false, false, true, false, true},
        {kPassVertex, true, false, true, false, false},
        {kPassVertexLM, true, false, true, false, true},
        {kPassVertexLM, false, false, true, false, false},
        {kPassVertexLM, true, true, true, false, false},
        {kPassVertexLMRGBM, true, true, true, false, true},
        {kPassVertexLMRGBM, true, false, true, false, false},
        {kPassForwardBase, false, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kPassLightModeTypeNames[c.type]);
        EXPECT_EQ(IsPassSuitable(0, 0, c.type, c.lightmapped, c.rgbm, c.vertexLit, c.addLights), c.suitable)
            << c.lightmapped << c.rgbm << c.vertexLit << c.addLights;
    }
    // A required option the current options lack rules any pass out.
    EXPECT_FALSE(IsPassSuitable(0, Pass::kOptionSoftVegetation, kPassAlways, false, false, false, false));
    // The same requirement is met once the first argument, the current options, carries the bit,
    // so the rejection above came from the option and not from the pass type.
    EXPECT_TRUE(IsPassSuitable(Pass::kOptionSoftVegetation, Pass::kOptionSoftVegetation, kPassAlways, false, false,
                               false, false));
}

// Two objects that differ in one key; the sort must put `first` (0 or 1) ahead.
struct SortCase
{
    const char* name;
    // a becomes object 0 and b object 1, so where no key separates them a goes ahead by its index.
    RenderObjectData a, b;
    // The entries' data words: the pass index, with the first-pass bit added where a row needs it.
    // Plain 2 and 1 therefore compare pass indices alone.
    uint32_t dataA, dataB;
    // A row that expects 1 works against the object index, so the key it names has to decide. A
    // row that expects 0 shows that no earlier key separated the two.
    int first;
};

// The baseline for the sort objects. Two copies tie on every key of the object, which leaves the
// entry's data word and the object index to decide.
RenderObjectData LoopObject()
{
    RenderObjectData ro = {};
    ro.queueIndex = 2000;
    // High enough that an object with lightmap index 0 sorts ahead of the baseline.
    ro.lightmapIndex = 255;
    return ro;
}

// Changes a fresh baseline and returns it by value, so a key that the callable leaves alone stays
// equal to plain's.
template<class Change> RenderObjectData With(Change change)
{
    RenderObjectData ro = LoopObject();
    change(ro);
    return ro;
}

// The sort tables' objects: each differs from LoopObject() in the keys it is named after. Layer and order
// are signed 16-bit halves of the layering word.
const RenderObjectData layerMinus1 = With([](RenderObjectData& r) { r.globalLayeringData = 0xFFFF; });
// The high half 0xFFFF is order -1 and the low half leaves the layer at 0. Read as unsigned, the
// order would be 65535 and this object would sort behind plain instead of ahead of it.
const RenderObjectData orderMinus1 = With([](RenderObjectData& r) { r.globalLayeringData = 0xFFFF0000u; });
const RenderObjectData orderPlus1 = With([](RenderObjectData& r) { r.globalLayeringData = 0x00010000u; });
const RenderObjectData queue2001 = With([](RenderObjectData& r) { r.queueIndex = 2001; });
const RenderObjectData lightmap0 = With([](RenderObjectData& r) { r.lightmapIndex = 0; });
const RenderObjectData batch3 = With([](RenderObjectData& r) { r.staticBatchIndex = 3; });
const RenderObjectData slot1 = With([](RenderObjectData& r) { r.sourceMaterialIndex = 1; });
// Shares batch 2 with slot0Batched, so the two differ in nothing but the material slot. A non-zero
// batch is what takes the slot out of the comparison.
const RenderObjectData slot1Batched = With([](RenderObjectData& r) { r.sourceMaterialIndex = 1; r.staticBatchIndex = 2; });
const RenderObjectData slot0Batched = With([](RenderObjectData& r) { r.staticBatchIndex = 2; });
// Distances are negative here and the greater value is the nearer one: -1 is near and -9 is far.
// Opaque order puts -1 first, transparent order puts -9 first.
const RenderObjectData near = With([](RenderObjectData& r) { r.distance = -1.0f; });
const RenderObjectData far = With([](RenderObjectData& r) { r.distance = -9.0f; });
const RenderObjectData priority = With([](RenderObjectData& r) { r.distanceSortPriority = 5; });
const RenderObjectData plain = LoopObject();
// Sets two keys against each other: the distance alone would put this object first in transparent
// order, but the later queue must hold it back.
const RenderObjectData farQueue3001 = With([](RenderObjectData& r) { r.distance = -9.0f; r.queueIndex = 3001; });
// The layer pulls this object forward while its near distance would push it back in transparent
// order, so the row that uses it proves which key is compared first.
const RenderObjectData layerMinus1Near = With([](RenderObjectData& r) { r.globalLayeringData = 0xFFFF; r.distance = -1.0f; });
// Lightmap 0 sorts ahead of the baseline's 255, while batch 3 would sort behind batch 0 in the
// vertex-lit order.
const RenderObjectData lightmap0Batch3 = With([](RenderObjectData& r) { r.lightmapIndex = 0; r.staticBatchIndex = 3; });
// Sorts ahead of batch 0 only if the index is compared as signed; as unsigned, -1 would be the
// largest value.
const RenderObjectData batchMinus1 = With([](RenderObjectData& r) { r.staticBatchIndex = -1; });

// Returns the object indices in the order the loop leaves them, so {1, 0} means that b came out
// ahead of a.
template<class Loop, class Entry>
std::vector<int> SortedObjects(const RenderObjectData& a, const RenderObjectData& b, uint32_t dataA, uint32_t dataB,
                               bool opaque)
{
    RenderLoopContext context;
    RenderObjectDataContainer objects;
    objects.push_back(a);
    objects.push_back(b);
    Loop loop(context, objects);
    // Entries go in with object 1 ahead of object 0. A sort that left ties as it found them would
    // return {1, 0}, so rows that expect 0 first need the object index to be compared.
    loop.m_RenderPasses.push_back(Entry{1, dataB});
    loop.m_RenderPasses.push_back(Entry{0, dataA});
    loop.Sort(opaque);
    std::vector<int> order;
    for (const Entry& entry : loop.m_RenderPasses)
        order.push_back(entry.roIndex);
    return order;
}

// Loop and Entry must match, since SortedObjects() pushes Entry values straight into the loop's
// pass list. The vertex-lit tests name both.
template<class Loop = ForwardShaderRenderLoop, class Entry = RenderPassData>
void CheckTable(const std::vector<SortCase>& cases, bool opaque)
{
    for (const SortCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<int> expected = c.first == 0 ? std::vector<int>{0, 1} : std::vector<int>{1, 0};
        EXPECT_EQ((SortedObjects<Loop, Entry>(c.a, c.b, c.dataA, c.dataB, opaque)), expected);
    }
}

// The bit makes the data word larger, yet entries that have it sort ahead of those without, so the
// word as a whole is not simply compared in ascending order.
const uint32_t kFirst = kFirstPassFlag;

TEST(ForwardRenderLoopSort, OpaqueOrder)
{
    // Rows that differ in two keys pin the precedence. In "order before queue", a has order 1 in
    // queue 2000 and b has order 0 in queue 2001: b must win although its queue is later.
    CheckTable({{"signed layer: -1 first", plain, layerMinus1, 0, 0, 1},
                {"signed order: -1 first", plain, orderMinus1, 0, 0, 1},
                {"order before queue", orderPlus1, queue2001, 0, 0, 1},
                {"queue ascending", queue2001, plain, 0, 0, 1},
                {"first-pass entries first", plain, plain, 0, kFirst, 1},
                {"first pass before queue-equal lightmap", lightmap0, plain, 0, kFirst, 1},
                {"lightmap index ascending", plain, lightmap0, 0, 0, 1},
                {"static batch descending", plain, batch3, 0, 0, 1},
                {"material slot when unbatched", slot1, plain, 0, 0, 1},
                {"material slot ignored when batched", slot1Batched, slot0Batched, 0, 0, 0},
                {"pass index ascending", plain, plain, 2, 1, 1},
                {"near first", far, near, 0, 0, 1},
                {"higher priority first", plain, priority, 0, 0, 1},
                {"object index last", plain, plain, 0, 0, 0}},
               true);
}

TEST(ForwardRenderLoopSort, TransparentOrder)
{
    // Distance and priority run the opposite way to the opaque order, and distance outranks the
    // first-pass bit: in that row the near object carries the bit and the far one still goes
    // first.
    CheckTable({{"far first (back to front)", near, far, 0, 0, 1},
                {"queue before distance", farQueue3001, near, 0, 0, 1},
                {"layer before distance", far, layerMinus1Near, 0, 0, 1},
                {"lower priority first", priority, plain, 0, 0, 1},
                {"distance before first-pass bit", near, far, kFirst, 0, 1},
                {"first-pass entries first", plain, plain, 0, kFirst, 1},
                {"lightmap index ascending", plain, lightmap0, 0, 0, 1},
                {"pass index ascending", plain, plain, 2, 1, 1},
                {"object index last", plain, plain, 0, 0, 0}},
               false);
}

// The vertex-lit orders compare no shader and put static batches in ascending order.
TEST(VertexLitRenderLoopSort, OpaqueOrder)
{
    // Vertex-lit entries mark the first pass with their own constant, so kFirst is not used in
    // these tables.
    const uint32_t first = kVLitFirstPassFlag;
    // "Lightmap before static batch" gives b the better lightmap index but the worse batch. "Pass
    // index before distance" gives a the near object with pass 2 and b the far one with pass 1,
    // and b still goes first.
    CheckTable<ForwardVertexRenderLoop, RPDataVLit>(
        {{"signed layer: -1 first", plain, layerMinus1, 0, 0, 1},
         {"signed order: -1 first", plain, orderMinus1, 0, 0, 1},
         {"order before queue", orderPlus1, queue2001, 0, 0, 1},
         {"queue ascending", queue2001, plain, 0, 0, 1},
         {"first-pass entries first", plain, plain, 0, first, 1},
         {"first pass before lightmap", lightmap0, plain, 0, first, 1},
         {"lightmap index ascending", plain, lightmap0, 0, 0, 1},
         {"lightmap before static batch", plain, lightmap0Batch3, 0, 0, 1},
         {"static batch ascending", batch3, plain, 0, 0, 1},
         {"static batch signed", plain, batchMinus1, 0, 0, 1},
         {"material slot when unbatched", slot1, plain, 0, 0, 1},
         {"material slot ignored when batched", slot1Batched, slot0Batched, 0, 0, 0},
         {"pass index ascending", plain, plain, 2, 1, 1},
         {"pass index before distance", near, far, 2, 1, 1},
         {"near first", far, near, 0, 0, 1},
         {"higher priority first", plain, priority, 0, 0, 1},
         {"object index last", plain, plain, 0, 0, 0}},
        true);
}

TEST(VertexLitRenderLoopSort, TransparentOrder)
{
    const uint32_t first = kVLitFirstPassFlag;
    // Distance and priority both outrank the first-pass bit here: in the priority row, a has the
    // bit and priority 5, and b goes first with priority 0 and no bit.
    CheckTable<ForwardVertexRenderLoop, RPDataVLit>(
        {{"far first (back to front)", near, far, 0, 0, 1},
         {"queue before distance", farQueue3001, near, 0, 0, 1},
         {"layer before distance", far, layerMinus1Near, 0, 0, 1},
         {"lower priority first", priority, plain, 0, 0, 1},
         {"distance before first-pass bit", near, far, first, 0, 1},
         {"priority before first-pass bit", priority, plain, first, 0, 1},
         {"first-pass entries first", plain, plain, 0, first, 1},
         {"first pass before lightmap", lightmap0, plain, 0, first, 1},
         {"lightmap index ascending", plain, lightmap0, 0, 0, 1},
         {"static batch ascending", batch3, plain, 0, 0, 1},
         {"material slot when unbatched", slot1, plain, 0, 0, 1},
         {"pass index ascending", plain, plain, 2, 1, 1},
         {"object index last", plain, plain, 0, 0, 0}},
        false);
}

// The loop's sort of the entries gives exactly the comparators' order, for both orders.
void ExpectTheComparatorsOrder(RenderObjectDataContainer& objects, const std::vector<RenderPassData>& passes)
{
    // A failed assertion in the helper returns from the helper alone, so the transparent order is
    // still checked after the opaque one fails.
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        RenderLoopContext context;
        // Sort rearranges the loop's list in place, so each order gets a new loop filled from the
        // untouched passes. Otherwise the second order would start from the first one's result.
        ForwardShaderRenderLoop loop(context, objects);
        for (const RenderPassData& pass : passes)
            loop.m_RenderPasses.push_back(pass);
        ExpectSortedAsTheComparators(loop, opaque);
    }
}

// Many entries with few distinct values per key, so that every key decides somewhere: the loop's
// sort gives exactly the comparators' order, for both orders. Entries come shuffled or, as
// collection makes them, in object order. With `fewBits` the values differ in so few bits that
// the keys pack into one word; otherwise they do not.
void CheckCrowdedEntriesAgainstTheComparators(bool shuffled, bool fewBits = false)
{
    // The fixed seed makes a failure repeatable. The engine's numbers are set by the standard, but
    // how std::shuffle uses them is up to the library, so shuffled lists may differ between
    // platforms.
    std::mt19937 random(47);
    // Gives 0 to count - 1; count must not be 0.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    // -0.0f and 0.0f compare equal as floats but have different bits, so a sort that works on the
    // bits has to agree with the comparators about them. The rest mix signs and very different
    // magnitudes.
    const float distances[] = {-0.0f, 0.0f, -3.5f, -1.0f, 2.0f, -1e30f};
    // These six values share zeros in their low 21 bits; for example -1.0f, -1.5f and -1.75f are
    // 0xBF800000, 0xBFC00000 and 0xBFE00000.
    const float nearDistances[] = {-0.0f, 0.0f, -1.0f, -1.5f, -1.75f, -2.0f};
    RenderObjectDataContainer objects;
    std::vector<RenderPassData> passes;
    for (int i = 0; i < 3000; ++i)
    {
        RenderObjectData ro = LoopObject();
        if (fewBits)
        {
            // Layer and order are each 0 or 1, so one bit varies in each half. A negative value
            // would flip all sixteen.
            ro.globalLayeringData = uint32_t(pick(2)) | uint32_t(pick(2)) << 16;
            ro.queueIndex = int16_t(2000 + pick(2));
            // 254 and 255 differ in the lowest bit alone, while the 255 and 1 used for the wide
            // keys differ in seven.
            ro.lightmapIndex = int16_t(254 + pick(2));
            ro.staticBatchIndex = pick(2);
            ro.sourceMaterialIndex = uint16_t(pick(2));
            ro.distance = nearDistances[pick(6)];
            ro.distanceSortPriority = int16_t(pick(2));
            objects.push_back(ro);
            // One entry per object with the same data word throughout, so the pass adds no varying
            // bits to the key.
            passes.push_back(RenderPassData{i, uint32_t(kFirstPassFlag)});
            continue;
        }
        // Each half is cut to 16 bits before they are joined. Without that, a layer of -1 would
        // widen to 0xFFFFFFFF and overwrite the order as well.
        ro.globalLayeringData = uint32_t(uint16_t(pick(3) - 1)) | uint32_t(uint16_t(pick(3) - 1)) << 16;
        ro.queueIndex = int16_t(2000 + pick(2));
        ro.lightmapIndex = int16_t(pick(2) == 0 ? 255 : 1);
        // Gives -1, 0 or 1. Going from 0 to -1 flips every bit of the index, and the unbatched 0
        // lets the material slot decide for part of the entries.
        ro.staticBatchIndex = pick(3) - 1;
        ro.sourceMaterialIndex = uint16_t(pick(2));
        ro.distance = distances[pick(6)];
        ro.distanceSortPriority = int16_t(pick(2) == 0 ? 0 : -2);
        objects.push_back(ro);
        const int passCount = 1 + pick(2);
        // Pass 0 carries the first-pass bit and pass 1 does not, so no two entries share both
        // object and data. That leaves a single correct order, which the comparison needs because
        // std::sort does not keep ties in place.
        for (int p = 0; p < passCount; ++p)
            passes.push_back(RenderPassData{i, uint32_t(p) | (p == 0 ? uint32_t(kFirstPassFlag) : 0u)});
    }
    // Drawn after the objects are made, so both settings sort the same objects. Left unshuffled,
    // the entries already stand in object-index order, the order that settles the last tie.
    if (shuffled)
        std::shuffle(passes.begin(), passes.end(), random);

    ExpectTheComparatorsOrder(objects, passes);
}

TEST(ForwardRenderLoopSort, AgreesWithTheComparatorsOnCrowdedEntries)
{
    CheckCrowdedEntriesAgainstTheComparators(true);
}

TEST(ForwardRenderLoopSort, AgreesWithTheComparatorsOnCrowdedEntriesInObjectOrder)
{
    CheckCrowdedEntriesAgainstTheComparators(false);
}

TEST(ForwardRenderLoopSort, AgreesWithTheComparatorsWhenFewBitsVary)
{
    for (bool shuffled : {true, false})
    {
        SCOPED_TRACE(shuffled ? "shuffled" : "object order");
        CheckCrowdedEntriesAgainstTheComparators(shuffled, true);
    }
}

// Keys that pack into one word go by how many runs of varying bits they have and how many digits
// those take: every key alike, one run in one digit, two runs in two digits of unequal width,
// three and four runs, more runs and more digits than the unrolled cases. Odd counts leave a key
// to the pairwise packing's tail. Entries come in object order and shuffled (which adds the
// object index to the keys, and for the widest keys makes them too wide to pack).
TEST(ForwardRenderLoopSort, PackedKeysSortAsTheComparatorsWhateverTheirRunsAndDigits)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture. The engine comes by reference:
        // a copy would hand every object the same values.
        void (*vary)(RenderObjectData& ro, std::mt19937& random);
    };
    // The widths follow from the ranges: % 32 varies five bits, % 64 six, and 2000 or 2001 one,
    // since 2000 is even. "Three runs" thus has 6 + 1 + 1 = 8 varying bits and "four runs" adds
    // two for the priority.
    const Case cases[] = {
        {"every key alike", [](RenderObjectData&, std::mt19937&) {}},
        {"one run", [](RenderObjectData& ro, std::mt19937& random) { ro.sourceMaterialIndex = uint16_t(random() % 32); }},
        {"two runs",
         [](RenderObjectData& ro, std::mt19937& random) {
             // The cast keeps the low 16 bits, so this run is as wide as the field. With the
             // queue's single bit, 17 bits vary.
             ro.sourceMaterialIndex = uint16_t(random());
             ro.queueIndex = int16_t(2000 + random() % 2);
         }},
        {"three runs",
         [](RenderObjectData& ro, std::mt19937& random) {
             ro.sourceMaterialIndex = uint16_t(random() % 64);
             ro.queueIndex = int16_t(2000 + random() % 2);
             ro.lightmapIndex = int16_t(254 + random() % 2);
         }},
        {"four runs",
         [](RenderObjectData& ro, std::mt19937& random) {
             ro.sourceMaterialIndex = uint16_t(random() % 64);
             ro.queueIndex = int16_t(2000 + random() % 2);
             ro.lightmapIndex = int16_t(254 + random() % 2);
             ro.distanceSortPriority = int16_t(random() % 4);
         }},
        {"six runs",
         [](RenderObjectData& ro, std::mt19937& random) {
             ro.sourceMaterialIndex = uint16_t(random() % 4);
             ro.queueIndex = int16_t(2000 + random() % 2);
             ro.lightmapIndex = int16_t(254 + random() % 2);
             ro.distanceSortPriority = int16_t(random() % 2);
             // Layer and order are two runs from one field, which is how five fields make six
             // runs.
             ro.globalLayeringData = uint32_t(random() % 2) | uint32_t(random() % 2) << 16;
         }},
        {"five digits",
         [](RenderObjectData& ro, std::mt19937& random) {
             ro.sourceMaterialIndex = uint16_t(random());
             // Distances from 0 to about 37000 in steps of 0.37, most of which a float cannot hold
             // exactly, so the low mantissa bits vary too, next to a full 16-bit slot.
             ro.distance = float(random() % 100000) * 0.37f;
         }},
    };
    // Counts 1 and 2 cover a lone key and a single pair, and 1001 makes 500 pairs with one key
    // left over.
    for (const Case& c : cases)
        for (int count : {1, 2, 1001})
            for (bool shuffled : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(count) + (shuffled ? " shuffled" : ""));
                // Seeded afresh for each combination, so the shuffled and unshuffled runs of a
                // case sort the same objects and a failure does not depend on the runs before it.
                std::mt19937 random(11);
                RenderObjectDataContainer objects;
                std::vector<RenderPassData> passes;
                for (int i = 0; i < count; ++i)
                {
                    RenderObjectData ro = LoopObject();
                    c.vary(ro, random);
                    objects.push_back(ro);
                    passes.push_back(RenderPassData{i, uint32_t(kFirstPassFlag)});
                }
                if (shuffled)
                    std::shuffle(passes.begin(), passes.end(), random);
                ExpectTheComparatorsOrder(objects, passes);
            }
}

TEST(ForwardLights, WithoutLightsTheAmbientReachesTheShadersThroughCoefficientZero)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(3, 0); // records sit behind whatever the array holds
    VisibleNode node = {};
    LightManager::FindForwardLightsForObject(data, nullptr, 0, nullptr, node, false, false, false, 4, false,
                                             ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    // The three bytes already there are kept and exactly one block follows, with nothing added for
    // lights. It is an ASSERT because the copy below would read past the end of a shorter array.
    ASSERT_EQ(data.size(), 3 + sizeof(ForwardLightsBlock));
    ForwardLightsBlock block;
    // The block starts at byte 3, which need not suit its alignment, so it is copied out instead
    // of being read through a cast pointer.
    std::memcpy(&block, data.data() + 3, sizeof(block));
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    // The first index is the coefficient and the second the colour channel. Red 0.5 is stored as
    // about 1.7725, and the upload below takes the factor out again.
    EXPECT_NEAR(block.sh[0][0], 0.5f * 3.5449078f, 1e-5f);
    EXPECT_NEAR(block.sh[0][2], 3.5449078f, 1e-5f);
    EXPECT_EQ(block.sh[8][1], 0.0f);

    // Uploaded, coefficient 0 gives back the ambient colour in the w of the three SHA vectors.
    BuiltinShaderParamValues params;
    SetSHConstants(block.sh, params);
    InitializeBuiltinShaderParamNames();
    const char* names[] = {"quarn_SHAr", "quarn_SHAg", "quarn_SHAb", "quarn_SHBr", "quarn_SHC"};
    // Matches names by position: the ambient red, green and blue, then 0 for quarn_SHBr and 1 for
    // quarn_SHC.
    const float w[] = {0.5f, 0.25f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        int index = -1;
        // Stops at a name that is not found, before the -1 could be used as an index.
        ASSERT_TRUE(IsVectorBuiltinParam(names[i], &index)) << names[i];
        const Vector4f& v = params.GetVectorParam(index);
        EXPECT_NEAR(v.w, w[i], 1e-6f) << names[i];
        EXPECT_EQ(v.x, 0.0f) << names[i];
    }
}

TEST(ForwardRenderLoop, TheMainShadowMapStartsWithTheIdentityMatrixAndNoBounds)
{
    // Declared without an initialiser, so the values checked below are those the type gives
    // itself.
    const ForwardShadowMap map;
    EXPECT_EQ(map.light, nullptr);
    EXPECT_EQ(map.texture, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(map.shadowMatrix[i], Matrix4x4f::identity[i]) << i;
}

} // namespace
