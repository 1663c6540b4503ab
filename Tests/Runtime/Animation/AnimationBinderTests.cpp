// The curve binder: identities and their hashes, the lookup's indices, material attributes,
// fields found through type trees, game-object activity, and the writes of each kind.

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Hashes a path and an attribute for a transform curve. CalculateHash stores its result in the id,
// so it has to run before hash is read.
uint32_t HashOf(const char* path, const char* attribute)
{
    CurveID id(path, ClassID_Transform, attribute, nullptr, 0);
    id.CalculateHash();
    return id.hash;
}

class AnimationBinderTest : public LegacyAnimationTest
{
protected:
    // Binds a single curve below root and returns the result. The hash is calculated before the id
    // goes into the lookup, and BindCurves then fills one entry per id. The roots and the change
    // mask are left in the members, where the next call overwrites them. A target that cannot be
    // found still gives one entry, of kind kBindNone, so reading the first element holds for
    // failures too.
    BoundCurveDeprecated Bind(Quarn::GameObject& root, const char* path, int classID, const char* attribute)
    {
        CurveIDLookupPtr lookup = AnimationBinder::InitCurveIDLookup();
        CurveID id(path, classID, attribute, nullptr, 0);
        id.CalculateHash();
        AnimationBinder::InsertCurveIDIntoLookup(*lookup, id);
        AnimationBinder::BoundCurves bound(kMemAnimation);
        std::vector<Transform*> roots;
        // Starts at -1 so that a BindCurves that left the mask alone would be noticed by the tests
        // that check it.
        int mask = -1;
        GetAnimationBinder().BindCurves(*lookup, root.GetComponentTransform(), bound, roots, mask);
        EXPECT_EQ(bound.size(), 1u);
        m_Roots = roots;
        m_Mask = mask;
        return bound[0];
    }
    std::vector<Transform*> m_Roots;
    int m_Mask = 0;
};
} // namespace

// The 0xC3 case in steps: -61 is 0xFFFFFFC3 as an unsigned value. Its high nibble, shifted down by
// 24, is 0xF0; XORed in, that gives 0xFFFFFF33, and clearing the high nibble leaves 0x0FFFFF33.
// Reading the byte as unsigned would give plain 0xC3 and a different hash.
TEST(CurveIDHash, ElfHashOfPathAndAttribute)
{
    // With both strings empty the result is 4, and the same 4 is XORed into the results below.
    EXPECT_EQ(HashOf("", ""), 4u);
    // Bytes above 0x7F count as negative: 0xC3 is -61, whose high nibble folds back in.
    EXPECT_EQ(HashOf("\xC3", ""), 0x0FFFFF33u ^ 4u);
    // In numbers, 0x61 ^ 4 ^ 0x62 = 7.
    EXPECT_EQ(HashOf("a", "b"), uint32_t('a') ^ 4u ^ uint32_t('b'));
    // A result below 2 is raised to 2: "a" against "e" gives 'a' ^ 4 ^ 'e' = 0.
    EXPECT_EQ(HashOf("a", "e"), 2u);
}

TEST(CurveIDLookupTest, EqualHashesOfDifferentIdentitiesGetTheirOwnIndices)
{
    CurveIDLookupPtr lookup = AnimationBinder::InitCurveIDLookup();
    CurveID position("", ClassID_Transform, "m_LocalPosition", nullptr, 0);
    CurveID other("", ClassID_GameObject, "m_LocalPosition", nullptr, 0);
    position.CalculateHash();
    other.CalculateHash();
    // The ids differ only in their class, which the hash does not cover, so this is a true
    // collision. The lookup has to compare whole identities to tell them apart.
    ASSERT_EQ(position.hash, other.hash);
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(*lookup, position), 0u);
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(*lookup, other), 1u);
    // Inserting a known identity returns its first index and adds nothing, so the size stays at 2.
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(*lookup, position), 0u);
    EXPECT_EQ(AnimationBinder::LookupSize(*lookup), 2u);
}

TEST_F(AnimationBinderTest, MaterialAttributes)
{
    Lumaform::FastPropertyName color, mainTex, gloss;
    color.Init("_Color");
    mainTex.Init("_MainTex");
    gloss.Init("_Glossiness");
    // One attribute string and what it must be split into. Name is the index of the shader
    // property, component the channel within it, and material the number from a leading [n], or 0
    // without one.
    struct Case
    {
        const char* attribute;
        bool bound;
        int kind;
        int name;
        int component;
        intptr_t material;
    };
    // Text after the channel is not treated alike: "_Color.rx" is refused, while "_Color.xq" binds
    // as x. For textures, components 0 and 1 are the scale and 2 and 3 the offset. "[2" is refused
    // because its bracket is never closed.
    const Case cases[] = {
        {"_Color.r", true, kBindMaterialVectorComponent, color.index, 0, 0},
        {"[1]._Color.r", true, kBindMaterialVectorComponent, color.index, 0, 1},
        {"_Color.rx", false, 0, 0, 0, 0},
        {"_Color.xq", true, kBindMaterialVectorComponent, color.index, 0, 0},
        {"_Color.a", true, kBindMaterialVectorComponent, color.index, 3, 0},
        {"_Color.g", true, kBindMaterialVectorComponent, color.index, 1, 0},
        {"_Color.b", true, kBindMaterialVectorComponent, color.index, 2, 0},
        {"_Color.x", true, kBindMaterialVectorComponent, color.index, 0, 0},
        {"_Color.y", true, kBindMaterialVectorComponent, color.index, 1, 0},
        {"_Color.z", true, kBindMaterialVectorComponent, color.index, 2, 0},
        {"_Color.w", true, kBindMaterialVectorComponent, color.index, 3, 0},
        {"_MainTex.offset.y", true, kBindMaterialTextureST, mainTex.index, 3, 0},
        {"_MainTex.offset.x", true, kBindMaterialTextureST, mainTex.index, 2, 0},
        {"_MainTex.scale.x", true, kBindMaterialTextureST, mainTex.index, 0, 0},
        {"_MainTex.scale.y", true, kBindMaterialTextureST, mainTex.index, 1, 0},
        {"_Glossiness", true, kBindMaterialFloat, gloss.index, 0, 0},
        {"[2", false, 0, 0, 0, 0},
        {"_Color.q", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Neither start value is 0, so a case that expects material 0 or type 0 passes only if
        // CalculateTargetPtr wrote it.
        void* ptr = reinterpret_cast<void*>(1);
        int type = -1;
        EXPECT_EQ(GetAnimationBinder().CalculateTargetPtr(ClassID_Material, nullptr, c.attribute, &ptr, &type), c.bound) << c.attribute;
        if (!c.bound)
        {
            EXPECT_EQ(type, 0) << c.attribute;
            continue;
        }
        // The type packs three values: the kind in bits 0 to 3, the property index in bits 4 to 27
        // and the component in bits 28 to 31. Kind 12, index 5 and component 3 would give
        // 0x3000005C. The casts to unsigned keep the shifts from spreading a sign bit.
        EXPECT_EQ(type & 0xF, c.kind) << c.attribute;
        EXPECT_EQ((uint32_t(type) >> 4) & 0xFFFFFF, uint32_t(c.name)) << c.attribute;
        EXPECT_EQ(uint32_t(type) >> 28, uint32_t(c.component)) << c.attribute;
        // For a material the pointer carries the material's index as a number and must not be
        // followed.
        EXPECT_EQ(reinterpret_cast<intptr_t>(ptr), c.material) << c.attribute;
    }
}

TEST_F(AnimationBinderTest, TargetsBelowTheRoot)
{
    Quarn::GameObject& root = NewObject("Root");
    Quarn::GameObject& arm = NewObject("Arm", &root.GetComponentTransform());
    Quarn::GameObject& hand = NewObject("Hand", &arm.GetComponentTransform());
    Transform& handTransform = hand.GetComponentTransform();

    BoundCurveDeprecated rotation = Bind(root, "Arm/Hand", ClassID_Transform, "m_LocalRotation");
    EXPECT_EQ(rotation.GetKind(), kBindLocalRotation);
    EXPECT_EQ(rotation.targetObject, &handTransform);
    EXPECT_EQ(rotation.targetInstanceID, handTransform.GetInstanceID());
    // The curve points straight at the quaternion stored in the transform, so the pointer is good
    // only while that transform lives.
    EXPECT_EQ(rotation.targetPtr, &handTransform.GetLocalRotation());
    EXPECT_EQ(m_Mask, int(kTransformChangeRotation));
    // The list holds the transform that the curve moves, not the root the path started from.
    EXPECT_EQ(m_Roots, std::vector<Transform*>{&handTransform});

    // A member of a transform field binds as a float inside the transform.
    BoundCurveDeprecated x = Bind(root, "Arm", ClassID_Transform, "m_LocalPosition.y");
    EXPECT_EQ(x.GetKind(), kBindFloat);
    EXPECT_EQ(x.targetPtr, &arm.GetComponentTransform().GetLocalPosition().y);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(x, 2.5f));
    EXPECT_EQ(arm.GetComponentTransform().GetLocalPosition().y, 2.5f);

    // A missing object, a missing field and a missing component do not fail the whole bind; each
    // yields an entry of kind kBindNone.
    EXPECT_EQ(Bind(root, "Arm/Missing", ClassID_Transform, "m_LocalRotation").GetKind(), kBindNone);
    EXPECT_EQ(Bind(root, "Arm", ClassID_Transform, "m_NoSuchField").GetKind(), kBindNone);
    EXPECT_EQ(Bind(root, "Arm", ClassID_Animation, "m_Enabled").GetKind(), kBindNone) << "no such component";
}

TEST_F(AnimationBinderTest, BoolAndActivityWrites)
{
    Quarn::GameObject& root = NewObject("Root");
    Quarn::GameObject& child = NewObject("Child", &root.GetComponentTransform());
    Animation& animation = AddAnimation(child, {});

    // The behaviour's enabled byte is shown as a check box: it binds as a bool.
    BoundCurveDeprecated enabled = Bind(root, "Child", ClassID_Animation, "m_Enabled");
    // Must hold before going on, because the loop reads targetPtr as a single byte.
    ASSERT_EQ(enabled.GetKind(), kBindBool);
    EXPECT_EQ(enabled.targetObject, &animation);
    struct Case
    {
        float value;
        uint8_t stored;
    };
    // What counts is the distance from zero, so -0.5 stores 1, and the limit lies somewhere
    // between 0.0005 and 0.002. The expected bytes alternate, so from the second row on each write
    // has to change the byte.
    for (const Case& c : {Case{-0.5f, 1}, Case{0.0005f, 0}, Case{0.002f, 1}, Case{0.0f, 0}})
    {
        EXPECT_TRUE(AnimationBinder::SetFloatValue(enabled, c.value));
        EXPECT_EQ(*static_cast<uint8_t*>(enabled.targetPtr), c.stored) << c.value;
    }

    BoundCurveDeprecated active = Bind(root, "Child", ClassID_GameObject, "m_IsActive");
    ASSERT_EQ(active.GetKind(), kBindGameObjectActive);
    // Activity uses a tolerance as well: 0.0005 switches the object off, and the negative value
    // below switches it on.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, 0.0005f));
    EXPECT_FALSE(child.IsSelfActive());
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, -1.0f));
    EXPECT_TRUE(child.IsSelfActive());
}

TEST_F(AnimationBinderTest, MaterialWritesStayWithinTheRenderersMaterials)
{
    Quarn::GameObject& root = NewObject("Root");
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(root, ClassID_MeshRenderer);
    renderer.SetMaterialCount(2);
    Quarn::Material* shared = static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    // Both slots hold the same material, so a copy made for one of them shows up as a different
    // instance ID.
    renderer.SetMaterial(shared, 0);
    renderer.SetMaterial(shared, 1);

    // Binding accepts index 2 although the renderer has only slots 0 and 1. The range is checked
    // at the write, which returns false.
    BoundCurveDeprecated beyond = Bind(root, "", ClassID_Material, "[2]._Glossiness");
    ASSERT_EQ(beyond.GetKind(), kBindMaterialFloat);
    EXPECT_EQ(beyond.targetObject, &renderer);
    EXPECT_FALSE(AnimationBinder::SetFloatValue(beyond, 0.5f));
    // The refused write must not have made a copy in either slot.
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), shared->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), shared->GetInstanceID());

    // Within range, the renderer gets its own copy of the shared material.
    BoundCurveDeprecated second = Bind(root, "", ClassID_Material, "[1]._Glossiness");
    EXPECT_TRUE(AnimationBinder::SetFloatValue(second, 0.5f));
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), shared->GetInstanceID());
    EXPECT_NE(renderer.GetMaterial(1).GetInstanceID(), shared->GetInstanceID());
}

// The numbers are written out as literals so that reordering the enum fails here. The highest, 13,
// still fits the mask of 15; 4 has no row.
TEST(AnimationBinderKinds, NumbersOfTheTargetKinds)
{
    const struct
    {
        const char* name;
        int kind;
        int number;
    } rows[] = {
        {"none", kBindNone, 0},
        {"local position", kBindLocalPosition, 1},
        {"local rotation", kBindLocalRotation, 2},
        {"local scale", kBindLocalScale, 3},
        {"float", kBindFloat, 5},
        {"bool", kBindBool, 6},
        {"blend shape", kBindBlendShape, 7},
        {"game object active", kBindGameObjectActive, 8},
        {"material reference", kBindMaterialReference, 9},
        {"sprite reference", kBindSpriteReference, 10},
        {"material float", kBindMaterialFloat, 11},
        {"material vector component", kBindMaterialVectorComponent, 12},
        {"material texture scale and offset", kBindMaterialTextureST, 13},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.number, row.kind) << row.name;
    // The kind fits the low four bits of the target type.
    EXPECT_EQ(0xF, kBindTypeMask);
}
