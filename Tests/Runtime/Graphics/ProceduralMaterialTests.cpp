/*
 * Checks procedural materials, textures and archives from their stored bytes through input changes
 * to linking and cloning. The fixture supplies the package, a device that records uploads, and
 * helpers that build materials and pack them; a material has its substance data only after a
 * successful pack. Materials packed together can share one reference-counted handle, so the tests
 * watch three things: whether data pointers are equal, how many links the kit has made, and how
 * many kit objects are open. Both kit counters are compared with values taken earlier, since only
 * the difference tells what a step did.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Runtime/Graphics/ProceduralTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Copies into a standard vector, whose iterators and equality the comparisons use.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

using ProceduralMaterialTest = ProceduralFixture;

// ---- Stored forms ------------------------------------------------------------------------------

TEST_F(ProceduralMaterialTest, MaterialStoresItsFieldsWithTheInputsLastThreeFieldsOutOfOrder)
{
    ProceduralMaterial* material = New<ProceduralMaterial>();
    material->SetName("Mat");
    // Written as it stands; flags are dropped only on reading, where 0x10005 loses 0x10000 and 0x1
    // and leaves 0x4.
    material->SetSubstanceFlags(0x10005);
    material->SetLoadingBehavior(4);
    SubstanceInput input;
    input.name = "mortar";
    input.label = "Mortar";
    input.group = "G";
    input.value.scalar[0] = 0.5f;
    input.value.scalar[1] = 1;
    input.value.scalar[2] = 2;
    input.value.scalar[3] = 3;
    input.internalIndex = 7;
    input.internalIdentifier = 21;
    input.componentLabels = {"x"};
    input.minimum = 0;
    input.maximum = 1;
    input.step = 0.25f;
    input.flags = 0x10;
    // Held in an ordered set, so 3 is written before 5 whatever the order given here.
    input.alteredTexturesUID = {5, 3};
    input.enumValues = {{1, "a"}};
    material->GetSubstanceInputs().push_back(input);

    // Spells out the layout by hand, so a moved or resized field fails even if writer and reader
    // still agree with each other. The input's flags, altered textures and enum values come after
    // its step.
    StoredBytes expected;
    expected.Int32(9).Int32(9).Byte(1).Align().Int32(0).UInt32(0x10005).Int32(4).Int32(0).Int32(0);
    expected.Int32(1).String("mortar").String("Mortar").String("G").Int32(1);
    expected.Float(0.5f).Float(1).Float(2).Float(3).Int32(0).Int32(0);
    expected.Int32(0).UInt32(7).UInt32(21).Int32(1).String("x").Float(0).Float(1).Float(0.25f);
    expected.UInt32(0x10).Int32(2).UInt32(3).UInt32(5).Int32(1).Int32(1).String("a");
    expected.String("").Int32(42);
    for (int i = 0; i < 16; ++i)
        expected.Byte(0);

    const std::vector<uint8_t> written = Bytes(WrittenBytes(*material));
    const std::vector<uint8_t> tail = Bytes(expected.Bytes());
    // Only the end of the data is compared, because the fields of the base classes come first.
    // This guard keeps the subtraction below from reaching before the start of the vector.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(written.end() - std::ptrdiff_t(tail.size()), written.end()), tail);

    // Read back: flags 0x1 and 0x10000 go, the empty prototype takes the object's name, inputs get 0x8.
    ProceduralMaterial* loaded = New<ProceduralMaterial>();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(written.data(), written.data() + written.size());
    ReadObjectFromVector(loaded, bytes);
    EXPECT_EQ(loaded->GetSubstanceFlags(), 0x4u);
    EXPECT_EQ(loaded->GetPrototypeName(), "Mat");
    ASSERT_EQ(loaded->GetSubstanceInputs().size(), 1u);
    const SubstanceInput& read = loaded->GetSubstanceInputs()[0];
    // The written 0x10 with the 0x8 added on reading.
    EXPECT_EQ(read.flags, 0x18u);
    EXPECT_EQ(read.alteredTexturesUID, (std::set<uint32_t>{3, 5}));
    EXPECT_EQ(read.enumValues[0].text, "a");
    EXPECT_EQ(read.step, 0.25f);
    // The test sets no rate, so 42 is the default, carried through the stored form.
    EXPECT_EQ(loaded->GetAnimationUpdateRate(), 42);
}

TEST_F(ProceduralMaterialTest, TextureRoundTripsAndReadsAnUnknownFormatAsZero)
{
    ProceduralTexture* texture = NewTexture(10);
    texture->SetName("Albedo");
    texture->SetType(2);
    texture->SetAlphaSource(3);
    texture->SetAlphaSourceUID(0x0000000B0000000Bull);
    texture->SetAlphaSourceIsGrayscale(false);
    texture->SetMipmapCount(3);
    // Not a format the reader accepts: the value is written unchanged and becomes 0 on loading.
    texture->SetOutputFormat(7);
    texture->GetWritableBakedData().resize_initialized(5, uint8_t(0xAB));
    texture->SetBakedParameters({1, 1, 1, 4});
    const dynamic_array<uint8_t> written = WrittenBytes(*texture);

    ProceduralTexture* loaded = New<ProceduralTexture>();
    ReadObjectFromVector(loaded, written);
    EXPECT_EQ(loaded->GetSubstanceTextureUID(), (uint64_t(10) << 32) | 10);
    EXPECT_EQ(loaded->GetType(), 2);
    EXPECT_EQ(loaded->GetAlphaSource(), 3);
    EXPECT_EQ(loaded->GetAlphaSourceUID(), 0x0000000B0000000Bull);
    EXPECT_FALSE(loaded->GetAlphaSourceIsGrayscale());
    EXPECT_EQ(loaded->GetMipmapCount(), 3);
    EXPECT_EQ(loaded->GetOutputFormat(), 0);
    EXPECT_EQ(loaded->GetBakedData().size(), 5u);
    EXPECT_EQ(loaded->GetBakedParameters().textureFormat, 4);
    // Written again, it differs from the first bytes only in the format.
    loaded->SetOutputFormat(7);
    // Only the format was put back to 7 before this second write, so equal bytes prove that the
    // other stored fields survived the trip.
    EXPECT_EQ(Bytes(WrittenBytes(*loaded)), Bytes(written));
}

TEST_F(ProceduralMaterialTest, ArchiveStoresItsNameAndPackageBytes)
{
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Package);
    SubstanceArchive* loaded = New<SubstanceArchive>();
    ReadObjectFromVector(loaded, written);
    // Fatal on purpose: with unequal sizes the memcmp below could run past the loaded buffer.
    ASSERT_EQ(loaded->GetBufferSize(), m_Package->GetBufferSize());
    EXPECT_EQ(std::memcmp(loaded->GetBufferData(), m_Package->GetBufferData(), size_t(m_Package->GetBufferSize())), 0);
}

// ---- Procedural textures ------------------------------------------------------------------------

TEST_F(ProceduralMaterialTest, GeneratedUploadsKeepTheDeviceTextureOnlyWhileTheShapeStays)
{
    ProceduralTexture* texture = NewTexture(10);
    // Twice the size of level 0, which leaves room for a full chain, as that needs about a third
    // more than level 0.
    std::vector<uint8_t> pixels(256 * 128 * 4 * 2, 0x11);
    struct Case
    {
        int width, height, mips, expectedMips;
        uint32_t expectedFlags;
    };
    // The rows depend on their order, since each compares its shape with the texture the previous
    // row left behind. For 256x128 a full chain has 9 levels: the width halves from 256 to 1 in 8
    // steps, and the height stays at 1 once it gets there.
    const Case cases[] = {
        {256, 128, 0, 9, 1}, // a full chain is computed for mip count 0
        {256, 128, 9, 9, 0}, // same shape: the device texture stays
        {128, 128, 8, 8, 1}, // a new size recreates it
    };
    for (const Case& c : cases)
    {
        // Drops the uploads recorded so far, so that index 0 below is this row's upload.
        m_Device.Forget();
        SubstanceTexture_ output{pixels.data(), uint16_t(c.width), uint16_t(c.height), 0, 0, uint8_t(c.mips)};
        texture->UploadSubstanceTexture(output);
        ASSERT_EQ(m_Device.uploads.size(), 1u);
        EXPECT_EQ(m_Device.uploads[0].mipCount, c.expectedMips);
        EXPECT_EQ(m_Device.uploads[0].flags, c.expectedFlags);
        EXPECT_EQ(m_Device.uploads[0].format, 4);
        EXPECT_EQ(texture->GetUploadState(), 4);
    }
}

TEST_F(ProceduralMaterialTest, StoredTexelsShorterThanTheirChainStayOffTheDevice)
{
    LogCapture log;
    ProceduralTexture* texture = NewTexture(10);
    m_Device.Forget();
    texture->GetWritableBakedData().resize_initialized(4 * 4 * 4, uint8_t(1)); // level 0 only
    // Three levels of 4x4 at 4 bytes a texel need 64 + 16 + 4 = 84 bytes, but only the 64 of level
    // 0 are stored. The upload has to be refused, as the lower levels would be read past the end.
    texture->SetBakedParameters({4, 4, 3, 4});
    texture->UploadBakedTexture();
    EXPECT_TRUE(m_Device.uploads.empty());
    EXPECT_TRUE(log.HasEntry("Procedural texture stored data is shorter than its mip chain", 1));

    texture->GetWritableBakedData().resize_initialized(16 * 4 + 4 * 4 + 4, uint8_t(1));
    texture->UploadBakedTexture();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].mipCount, 3);
    // Stored texels end in state 3, generated ones in state 4. The stored copy is released once it
    // has been uploaded.
    EXPECT_EQ(texture->GetUploadState(), 3);
    EXPECT_TRUE(texture->GetBakedData().empty());
}

// ---- Inputs ------------------------------------------------------------------------------------

// The kit's input types: how many numeric components each carries and which are integers.
TEST(SubstanceInputTypes, ComponentsAndIntegerKindOfEachType)
{
    struct Row
    {
        int type, components;
        bool integer;
    };
    // The integer types are 4 and 8 to 10, with the non-numeric 5 to 7 in between, so a single
    // range test would not do. Values outside the known types, -1 included, yield no components.
    const Row rows[] = {{-1, 0, false}, {0, 1, false}, {1, 2, false}, {2, 3, false}, {3, 4, false}, {4, 1, true},
                        {5, 0, false},  {6, 0, false}, {7, 0, false}, {8, 2, true},  {9, 3, true},  {10, 4, true},
                        {11, 0, false}, {12, 0, false}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(SubstanceComponentCount(r.type), r.components) << r.type;
        EXPECT_EQ(IsSubstanceIntegerType(r.type), r.integer) << r.type;
    }
}

// Sends one value through the callback for each rule and compares what is stored. Clamped inputs
// are held to 0 to 10, integer inputs are rounded, and enum inputs either keep the given value or
// fall back to their first item.
TEST_F(ProceduralMaterialTest, ValuesAreClampedRoundedAndFlaggedByTheInputsRules)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int internalType;
        bool clamp;
        std::vector<int> items;
        float given, stored;
    };
    // An enum value is matched by its integer part but stored as given: 4.7 matches item 4 and
    // stays 4.7, while 5.0 matches nothing and becomes the first item, 1. Values no int can hold
    // need their own path, because converting them is undefined in C++.
    const Case cases[] = {
        {"clamped int above", 4, true, {}, 12.7f, 10.0f},
        {"clamped int below", 4, true, {}, -3.2f, 0.0f},
        {"clamped int rounds half up", 4, true, {}, 2.5f, 3.0f},
        {"unclamped int", 4, false, {}, 2.4f, 2.0f},
        {"unclamped float", 0, false, {}, 2.4f, 2.4f},
        {"clamped float", 0, true, {}, 11.5f, 10.0f},
        {"enum item kept as given", 4, false, {1, 4, 9}, 4.7f, 4.7f},
        {"enum outside falls back", 4, false, {1, 4, 9}, 5.0f, 1.0f},
        // NaN is neither below nor above a bound and truncates to itself; the infinities clamp or
        // stay; none has an integer part that is an item, and no int holds 3e9.
        {"clamped int NaN", 4, true, {}, kNaN, kNaN},
        {"clamped int infinity", 4, true, {}, kInf, 10.0f},
        {"clamped int -infinity", 4, true, {}, -kInf, 0.0f},
        {"unclamped int NaN", 4, false, {}, kNaN, kNaN},
        {"unclamped int infinity", 4, false, {}, kInf, kInf},
        {"unclamped int past the int range", 4, false, {}, 3e9f, 3e9f},
        {"clamped float NaN", 0, true, {}, kNaN, kNaN},
        {"clamped float -infinity", 0, true, {}, -kInf, 0.0f},
        {"enum NaN falls back", 4, false, {1, 4, 9}, kNaN, 1.0f},
        {"enum infinity falls back", 4, false, {1, 4, 9}, kInf, 1.0f},
        {"enum past the int range falls back", 4, false, {1, 4, 9}, -3e9f, 1.0f},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = New<ProceduralMaterial>();
        // No row expects the starting value 7, so a callback that stored nothing cannot pass.
        SubstanceInput input = Input("v", 1, c.internalType, 7.0f);
        input.minimum = 0;
        input.maximum = 10;
        input.flags = c.clamp ? uint32_t(kSubstanceInputClamp) : 0u;
        if (!c.items.empty())
        {
            input.type = kSubstanceInputTypeEnum;
            for (int item : c.items)
                input.enumValues.push_back({item, "i"});
        }
        material->GetSubstanceInputs().push_back(input);
        SubstanceValue value;
        value.scalar[0] = c.given;
        material->Callback_SetSubstanceInput("v", value);
        const float stored = material->FindSubstanceInput("v")->value.scalar[0];
        // NaN compares unequal to itself, so it needs a test of its own.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(stored)) << c.what;
        else
            EXPECT_FLOAT_EQ(stored, c.stored) << c.what;
        EXPECT_TRUE(material->FindSubstanceInput("v")->flags & kSubstanceInputChanged) << c.what;
    }
}

// Guards against needless regeneration: setting the same numbers must leave both the input and the
// material unflagged. A texture input has no numbers to compare, so setting it counts as a change.
TEST_F(ProceduralMaterialTest, AnEqualValueChangesNoFlagButATextureInputAlwaysDoes)
{
    ProceduralMaterial* material = New<ProceduralMaterial>();
    material->SetLoadingBehavior(4);
    material->SetSubstanceFlags(0);
    // Type 1 has two components, so only the first two scalars decide whether the value is equal.
    SubstanceInput pair = Input("pair", 1, 1, 0.25f);
    pair.value.scalar[1] = 0.75f;
    pair.flags = 0;
    SubstanceInput image = Input("image", 2, 5, 0);
    image.type = kSubstanceInputTypeTexture;
    image.flags = 0;
    material->GetSubstanceInputs() = {pair, image};

    SubstanceValue same;
    same.scalar[0] = 0.25f;
    same.scalar[1] = 0.75f;
    same.scalar[2] = 9.0f; // beyond the two components: not compared
    material->Callback_SetSubstanceInput("pair", same);
    EXPECT_EQ(material->FindSubstanceInput("pair")->flags, 0u);
    EXPECT_EQ(material->GetSubstanceFlags(), 0u);

    SubstanceValue texture;
    material->Callback_SetSubstanceInput("image", texture);
    EXPECT_EQ(material->FindSubstanceInput("image")->flags, uint32_t(kSubstanceInputChanged));
    // The material notes the change in its own flags as well, here in the deferred form, so a
    // caller need not search the inputs for it.
    EXPECT_EQ(material->GetSubstanceFlags(), uint32_t(ProceduralMaterial::kFlagInputChangedDeferred));

    material->Callback_SetSubstanceInput("missing", texture); // ignored
}

// With an update rate of 42, a step of 0.03 s is too short to be pushed and 0.05 s is long enough,
// which fits an interval of 42 ms. The remembered time moves only with a push, so short steps add
// up and are not lost.
TEST_F(ProceduralMaterialTest, TheTimeInputIsPushedOnlyOnceItsIntervalHasPassed)
{
    ProceduralMaterial* material = NewBricks();
    material->GetSubstanceInputs().push_back(Input("$time", 30, 0, 0));
    material->SetAnimationUpdateRate(42);
    const float times[] = {0.0f, 0.03f, 0.05f};
    const float pushed[] = {0.0f, 0.0f, 0.05f};
    for (int i = 0; i < 3; ++i)
    {
        material->UpdateAnimation(times[i]);
        EXPECT_FLOAT_EQ(material->FindSubstanceInput("$time")->value.scalar[0], pushed[i]) << times[i];
        EXPECT_FLOAT_EQ(material->GetAnimationTime(), pushed[i]);
    }
    // Compared with the last pushed 0.05, this time lies in the past. Waiting for the interval
    // would freeze the animation until the clock caught up.
    material->UpdateAnimation(0.01f); // backwards: at once
    EXPECT_FLOAT_EQ(material->GetAnimationTime(), 0.01f);
}

// ---- Linking -----------------------------------------------------------------------------------

TEST_F(ProceduralMaterialTest, TwoPrototypesOfOnePackageShareOnePushAndOneHandle)
{
    ProceduralMaterial* bricks = NewBricks();
    ProceduralMaterial* moss = NewMoss();
    // The counter keeps running across materials, so it is read just before the pack under test.
    const int links = substanceKitLinkCount();
    Pack({bricks, moss});
    EXPECT_EQ(substanceKitLinkCount(), links + 1);
    ASSERT_NE(bricks->GetSubstanceData(), nullptr);
    EXPECT_EQ(bricks->GetSubstanceData(), moss->GetSubstanceData());
    // Each material holds one reference to the shared data.
    EXPECT_EQ(bricks->GetSubstanceData()->refCount, 2);
    EXPECT_EQ(InputCount(bricks), 3u); // one copy of the package's three inputs
    EXPECT_EQ(bricks->FindSubstanceInput("mortar")->internalIndex, 1u);
    EXPECT_EQ(moss->FindSubstanceInput("$randomseed")->internalIndex, 2u);
    EXPECT_EQ(m_Package->m_Pushed, false);
    EXPECT_TRUE(m_Package->m_PushedPrototypes.empty());
    // The linked outputs are new UIDs; the package UIDs stay in the upper halves.
    ProceduralTexture* t = bricks->GetTexturePointers()[1];
    // Linking replaces only the lower half of the texture's UID; the upper half still names the
    // package's output 11.
    EXPECT_EQ(t->GetSubstanceBaseTextureUID(), 11u);
    EXPECT_EQ(t->GetSourceOutputUID(), 11u);
    EXPECT_NE(t->GetSubstanceShuffledUID(), 11u);
    // Of all the objects opened during the pass, only the shared handle may remain.
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects + 1);

    // The handle outlives the first material and is closed along with the last one that refers to
    // it.
    DestroySingleObject(bricks);
    EXPECT_EQ(moss->GetSubstanceData()->refCount, 1);
    DestroySingleObject(moss);
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);
}

// Two materials with the same prototype need separate inputs and outputs in one link, so the
// package goes in twice and the second copy gets new identifiers from 0x10000 upwards.
TEST_F(ProceduralMaterialTest, OnePrototypeTwicePushesTwiceAndRenumbersTheSecondThroughTheCallback)
{
    ProceduralMaterial* first = NewBricks();
    ProceduralMaterial* second = NewBricks();
    Pack({first, second});
    ASSERT_EQ(first->GetSubstanceData(), second->GetSubstanceData());
    // Three inputs from each of the two pushes.
    EXPECT_EQ(InputCount(first), 6u);
    EXPECT_EQ(first->GetTexturePointers()[0]->GetSourceOutputUID(), 10u);
    for (ProceduralTexture* t : second->GetTexturePointers())
        EXPECT_GE(t->GetSourceOutputUID(), 0x10000u);
    const SubstanceInput* mortar = second->FindSubstanceInput("mortar");
    // The package's own identifier stays 21; the renumbered one is kept beside it, so the input
    // can still be found by either.
    EXPECT_EQ(mortar->internalIdentifier, 21u);
    EXPECT_GE(mortar->shuffledIdentifier, 0x10000u);
    EXPECT_EQ(first->FindSubstanceInput("mortar")->internalIndex, 1u);
    // The second copy's inputs follow the first three: index 1 becomes 3 + 1 = 4.
    EXPECT_EQ(mortar->internalIndex, 4u);
}

// The first clone of a prototype is linked, and the package keeps the resulting binary; later
// clones build their handle from that buffer. The package owns the buffer, so destroying a clone
// must not free it.
TEST_F(ProceduralMaterialTest, ACloneWithCachedDataLinksWithoutALinkAndFreesNothingShared)
{
    ProceduralMaterial* source = NewBricks();
    Pack({source});
    ProceduralMaterial* clone = source->Clone();
    // The mask leaves the upper flag bits out of the comparison.
    EXPECT_EQ(clone->GetSubstanceFlags() & 0xFFFF, uint32_t(ProceduralMaterial::kFlagClone | ProceduralMaterial::kFlagCloneTexturesPending));
    EXPECT_EQ(clone->GetTextures()[0], source->GetTextures()[0]);
    // A clone shares its source's textures until its first rebuild, which gives it textures of its
    // own and puts it in the loading queue.
    clone->RebuildTextures();
    EXPECT_NE(clone->GetTextures()[0], source->GetTextures()[0]);
    EXPECT_EQ(GetSubstanceSystem().GetLoadingQueueSize(), 1);

    int links = substanceKitLinkCount();
    Pack({clone});
    EXPECT_EQ(substanceKitLinkCount(), links + 1);
    ASSERT_TRUE(m_Package->IsCloneDataAvailable("Bricks"));
    // The same address, not an equal copy: the clone's data refers to the package's buffer.
    EXPECT_EQ(clone->GetSubstanceData()->data, m_Package->GetLinkedBinaryData("Bricks"));

    ProceduralMaterial* second = source->Clone();
    second->RebuildTextures();
    links = substanceKitLinkCount();
    Pack({second});
    // The second clone gets its handle with no further link.
    EXPECT_EQ(substanceKitLinkCount(), links);
    ASSERT_NE(second->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(second->GetSubstanceData()->data, m_Package->GetLinkedBinaryData("Bricks"));
    DestroySingleObject(second);
    DestroySingleObject(clone);
    EXPECT_TRUE(m_Package->IsCloneDataAvailable("Bricks")); // ASan: the kept buffer is still valid
    DestroySingleObject(source);
    // The cached binary is no open kit object, so the count returns to its base although the
    // package still holds it.
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);
}

// One material asks for an output the package does not have, and it is placed between two valid
// ones so that the pass has to carry on after the failure.
TEST_F(ProceduralMaterialTest, AFailingOutputSelectionDropsOnlyThatMaterial)
{
    LogCapture log;
    ProceduralMaterial* bricks = NewBricks();
    // Output 99 does not exist in the package, so selecting it fails while its input is valid.
    ProceduralMaterial* stranger = NewMaterial("Bricks", {99}, {Input("mortar", 21, 0, 0)});
    ProceduralMaterial* moss = NewMoss();
    Pack({bricks, stranger, moss});
    EXPECT_TRUE(log.HasEntry("Failed to pack substance (Substance_Linker_Select_Select, 3)", 1));
    // The failed material is marked broken and gets no data, while the other two still share one
    // handle with two references.
    EXPECT_TRUE(stranger->GetSubstanceFlags() & ProceduralMaterial::kFlagBroken);
    EXPECT_EQ(stranger->GetSubstanceData(), nullptr);
    ASSERT_NE(bricks->GetSubstanceData(), nullptr);
    EXPECT_EQ(bricks->GetSubstanceData(), moss->GetSubstanceData());
    EXPECT_EQ(bricks->GetSubstanceData()->refCount, 2);
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects + 1);
}

// Makes a pass fail early, at the push, and later, at the shuffling of outputs. In both cases the
// number of open kit objects must return to its base, so every failing exit has to release what
// was opened before it.
TEST_F(ProceduralMaterialTest, EveryKitObjectIsReleasedWhenAPassFails)
{
    LogCapture log;
    // A damaged package: the push fails, nothing is linked.
    ProceduralMaterial* bricks = NewBricks();
    const char damaged[] = "QSBPxx";
    // The size includes the terminating zero of the string, so 7 bytes are handed over.
    m_Package->SetPackageData(damaged, sizeof(damaged));
    Pack({bricks});
    EXPECT_TRUE(log.HasEntry("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", 1));
    EXPECT_TRUE(bricks->GetSubstanceFlags() & ProceduralMaterial::kFlagBroken);
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);

    // A compressed output: shuffling fails.
    RestorePackage();
    // A new material is used because the first one is already marked broken by the failed push.
    ProceduralMaterial* compressed = NewBricks();
    compressed->GetTexturePointers()[0]->SetOutputFormat(0);
    // Has to follow SetOutputFormat, as it works out the runtime format from the value just set.
    compressed->GetTexturePointers()[0]->FixNormalUsageAndFormatAtRuntime();
    Pack({compressed});
    EXPECT_TRUE(log.HasEntry("Failed to pack substance (ShuffleOutputs, 4)", 1));
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);
}

// Freezing turns the random seed into a constant of the link, so a changed seed cannot simply be
// pushed to the handle. The callback therefore clears the frozen flag and links the material again
// by itself.
TEST_F(ProceduralMaterialTest, ChangingTheSeedOfAFrozenMaterialRelinksItAlone)
{
    ProceduralMaterial* moss = NewMoss();
    moss->SetSubstanceFlags(ProceduralMaterial::kFlagFrozenInputs);
    ProceduralMaterial* bricks = NewBricks();
    Pack({moss, bricks});
    // The seed is constant in the link: it has no description, yet packing succeeds.
    ASSERT_NE(moss->GetSubstanceData(), nullptr);
    // The value for an input the link does not describe. The other two inputs of the package
    // remain, hence the count of 2.
    EXPECT_EQ(moss->FindSubstanceInput("$randomseed")->internalIndex, 0xFFFFFFFFu);
    EXPECT_EQ(InputCount(moss), 2u);

    const int links = substanceKitLinkCount();
    SubstanceValue seed;
    seed.scalar[0] = 8;
    // No Pack call follows: the relink happens within the callback, which the link count shows.
    moss->Callback_SetSubstanceInput("$randomseed", seed);
    EXPECT_EQ(substanceKitLinkCount(), links + 1);
    EXPECT_EQ(moss->GetSubstanceFlags() & ProceduralMaterial::kFlagFrozenInputs, 0u);
    ASSERT_NE(moss->GetSubstanceData(), nullptr);
    // The relinked material has a handle of its own, and each of the two is the only holder of its
    // data.
    EXPECT_NE(moss->GetSubstanceData(), bricks->GetSubstanceData());
    EXPECT_EQ(moss->GetSubstanceData()->refCount, 1);
    EXPECT_EQ(bricks->GetSubstanceData()->refCount, 1);
    // Live again: the third input of the package.
    EXPECT_EQ(moss->FindSubstanceInput("$randomseed")->internalIndex, 2u);
}

// Covers the two points at which a material can be found unusable: on awakening, when its
// dependencies do not resolve, and on linking, when the loading behaviour let it through without a
// package.
TEST_F(ProceduralMaterialTest, AwakeningResolvesDependenciesOrMarksTheMaterialBroken)
{
    ProceduralMaterial* empty = New<ProceduralMaterial>();
    EXPECT_TRUE(empty->GetSubstanceFlags() & ProceduralMaterial::kFlagBroken);
    // Rebuilding a broken material must queue nothing, neither for loading nor for generation.
    empty->RebuildTextures();
    EXPECT_EQ(GetSubstanceSystem().GetLoadingQueueSize() + GetSubstanceSystem().GetGenerationQueueSize(), 0);

    // Behaviour 3 accepts a missing package; linking then skips the material.
    ProceduralMaterial* baked = NewBricks(3);
    // Cleared after the helper has built the material, so awakening has to run again to judge the
    // new state.
    baked->SetSubstancePackagePPtr(PPtr<SubstanceArchive>());
    baked->AwakeDependencies(false);
    EXPECT_EQ(baked->GetSubstanceFlags() & ProceduralMaterial::kFlagBroken, 0u);
    Pack({baked});
    // Awakening accepted the material, so the flag can only come from the packing pass, which
    // opens nothing for it.
    EXPECT_TRUE(baked->GetSubstanceFlags() & ProceduralMaterial::kFlagBroken);
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);
}

// Shows which settings an instance takes over. Inputs are copied by value, textures stay shared
// for now, and the hash and the mipmap choice start from their defaults.
TEST_F(ProceduralMaterialTest, InstantiationMakesAProceduralCloneWithItsOwnCopyOfTheInputs)
{
    ProceduralMaterial* bricks = NewBricks();
    // The two flags fare differently: the animated one is passed on, the frozen one is not, and
    // the clone gets its two clone flags in addition.
    bricks->SetSubstanceFlags(ProceduralMaterial::kFlagAnimated | ProceduralMaterial::kFlagFrozenInputs);
    bricks->SetGenerateMipmaps(false);
    Hash128 hash;
    // A non-zero byte, so that a copied hash would be noticed in the clone.
    hash.bytes[3] = 7;
    bricks->SetHash(hash);
    Quarn::Material* instance = Quarn::Material::GetInstantiatedMaterial(bricks, *m_Package, true);
    ProceduralMaterial* clone = dynamic_pptr_cast<ProceduralMaterial>(instance);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, bricks);
    EXPECT_EQ(std::string(clone->GetName()), "Bricks (Instance)");
    // The owner is the object passed to the instantiation, here the package, and is stored as its
    // instance ID.
    EXPECT_EQ(clone->GetOwner(), m_Package->GetInstanceID());
    EXPECT_EQ(clone->GetSubstanceFlags(), uint32_t(ProceduralMaterial::kFlagAnimated | ProceduralMaterial::kFlagClone |
                                                   ProceduralMaterial::kFlagCloneTexturesPending));
    EXPECT_TRUE(clone->GetGenerateMipmaps());
    EXPECT_EQ(clone->GetHash().bytes[3], 0);
    EXPECT_EQ(clone->GetPrototypeName(), "Bricks");
    // Writes through the clone and then reads the source: the source keeps 0.5 only if the two do
    // not share their inputs.
    clone->FindSubstanceInput("mortar")->value.scalar[0] = 9;
    EXPECT_EQ(bricks->FindSubstanceInput("mortar")->value.scalar[0], 0.5f);
    // Same texture pointers as the source, in keeping with the pending flag; a rebuild would give
    // the clone its own.
    EXPECT_EQ(clone->GetTexturePointers(), bricks->GetTexturePointers());
}
