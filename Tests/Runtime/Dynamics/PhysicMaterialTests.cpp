// Physic materials on Bullet through the fixed step: static friction holding a box on a slope and
// dynamic friction once it slides, the combine modes for both frictions and for bounciness, the defaults, and
// anisotropic friction.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <cmath>

#include "Runtime/Math/MathUtils.h"

using Quarn::GameObject;

namespace
{
const float kGravity = 9.81F;

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * kDeg2Rad * 0.5F;
    const Vector3f a = Normalize(axis) * std::sin(half);
    return Quaternionf(a.x, a.y, a.z, std::cos(half));
}

class PhysicMaterialTest : public PhysicsFixture
{
protected:
    // A material after Reset, awake in the scene.
    static PhysicMaterial& ResetMaterial()
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
        material->Reset();
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *material;
    }
    static PhysicMaterial& NewMaterial(float dynamicFriction, float staticFriction, int combine = 0)
    {
        PhysicMaterial& material = ResetMaterial();
        material.SetDynamicFriction(dynamicFriction);
        material.SetStaticFriction(staticFriction);
        material.SetFrictionCombine(combine);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }
    // A static slab (size.x, 1, size.z) turned by the rotation, its top face through the point.
    static void NewSlab(const Quaternionf& rotation, const Vector3f& top, const Vector3f& size, PhysicMaterial* material)
    {
        GameObject& slab = NewInactive("Slab", top + RotateVectorByQuat(rotation, Vector3f(0, -0.5F, 0)));
        slab.GetComponentTransform().SetRotation(rotation);
        BoxCollider& box = AddBox(slab, Vector3f(size.x, 1, size.z));
        if (material != nullptr)
            box.SetMaterial(material);
        slab.Activate();
    }
    // A 1 kg unit box resting on a slab's top face at the slab's local point (x, z).
    static Rigidbody& NewBoxOn(const Quaternionf& rotation, const Vector3f& top, float x, float z, PhysicMaterial* material)
    {
        GameObject& box = NewInactive("Box", top + RotateVectorByQuat(rotation, Vector3f(x, 0.5F - kRestDepth, z)));
        box.GetComponentTransform().SetRotation(rotation);
        BoxCollider& collider = AddBox(box, Vector3f(1, 1, 1));
        if (material != nullptr)
            collider.SetMaterial(material);
        Rigidbody& body = AddBody(box);
        box.Activate();
        return body;
    }
    static Vector3f PositionOf(Rigidbody& body) { return TransformOf(body).GetPosition(); }
};
} // namespace

TEST_F(PhysicMaterialTest, StaticFrictionHoldsABoxOnASlopeUntilANudgeLetsDynamicFrictionSlideIt)
{
    // 20°: tan 20° = 0.36 lies between the dynamic 0.2 and the static 0.6.
    const Quaternionf slope = AxisAngle(Vector3f(0, 0, 1), 20.0F);
    PhysicMaterial& material = NewMaterial(0.2F, 0.6F);
    NewSlab(slope, Vector3f(0, 0, 0), Vector3f(20, 1, 20), &material);
    Rigidbody& body = NewBoxOn(slope, Vector3f(0, 0, 0), 0, 0, &material);
    RunSteps(10);
    const Vector3f start = PositionOf(body);
    RunSteps(100);
    EXPECT_LT(Magnitude(PositionOf(body) - start), 0.002F) << "held at rest";

    const Vector3f down = RotateVectorByQuat(slope, Vector3f(-1, 0, 0));
    body.SetVelocity(down * 0.5F);
    RunSteps(50);
    const float expected = 0.5F + kGravity * (std::sin(20.0F * kDeg2Rad) - 0.2F * std::cos(20.0F * kDeg2Rad));
    EXPECT_NEAR(Dot(body.GetVelocity(), down), expected, expected * 0.05F) << "sliding on 0.2 after one second";
}

TEST_F(PhysicMaterialTest, BothFrictionsCombineByTheModeAndShapesWithoutAMaterialUseTheFallback)
{
    // Per case a strip of ground: on it a box sliding at 3 m/s (its slowing gives the dynamic
    // friction) and two at rest pushed by 15 % less and more than the static friction holds.
    // Boxes carry (dynamic 0.5, static 0.9, the mode), the ground (0.1, 0.5, average).
    enum Materials
    {
        kCombined,
        kNone,
        kResetDefaults
    };
    const struct
    {
        const char* what;
        Materials materials;
        int mode;
        float dynamicFriction, staticFriction;
    } cases[] = {
        {"average", kCombined, 0, 0.3F, 0.7F},
        {"minimum", kCombined, 1, 0.1F, 0.5F},
        {"multiply", kCombined, 2, 0.05F, 0.45F},
        {"maximum", kCombined, 3, 0.5F, 0.9F},
        {"no material: the manager's fallback material 0", kNone, 0, 0.6F, 0.6F},
        {"a material as Reset leaves it", kResetDefaults, 0, 0.4F, 0.4F},
    };
    const Quaternionf flat;
    PhysicMaterial& ground = NewMaterial(0.1F, 0.5F);
    PhysicMaterial& reset = ResetMaterial();
    EXPECT_EQ(reset.GetDynamicFriction(), 0.4F);
    EXPECT_EQ(reset.GetStaticFriction(), 0.4F);
    struct Boxes
    {
        Rigidbody *slider, *held, *pushed;
    };
    std::vector<Boxes> boxes;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        PhysicMaterial* boxMaterial = c.materials == kCombined ? &NewMaterial(0.5F, 0.9F, c.mode) : (c.materials == kNone ? nullptr : &reset);
        PhysicMaterial* groundMaterial = c.materials == kCombined ? &ground : boxMaterial;
        const Vector3f top(0, 0, float(i) * 4.0F);
        NewSlab(flat, top, Vector3f(20, 1, 3), groundMaterial);
        Boxes made{&NewBoxOn(flat, top, -8, 0, boxMaterial), &NewBoxOn(flat, top, 0, 0, boxMaterial), &NewBoxOn(flat, top, 4, 0, boxMaterial)};
        AddComponentOfClass<ConstantForce>(made.held->GetGameObject(), ClassID_ConstantForce)
            .SetForce(Vector3f(c.staticFriction * 0.85F * kGravity, 0, 0));
        AddComponentOfClass<ConstantForce>(made.pushed->GetGameObject(), ClassID_ConstantForce)
            .SetForce(Vector3f(c.staticFriction * 1.15F * kGravity, 0, 0));
        boxes.push_back(made);
    }
    std::vector<Vector3f> heldAt, pushedAt;
    for (const Boxes& b : boxes)
    {
        b.slider->SetVelocity(Vector3f(3, 0, 0));
        heldAt.push_back(PositionOf(*b.held));
        pushedAt.push_back(PositionOf(*b.pushed));
    }
    RunSteps(25);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_NEAR((3.0F - boxes[i].slider->GetVelocity().x) / (kGravity * 0.5F), c.dynamicFriction, 0.02F) << c.what;
        EXPECT_LT(Magnitude(PositionOf(*boxes[i].held) - heldAt[i]), 0.003F) << c.what;
        EXPECT_GT(PositionOf(*boxes[i].pushed).x - pushedAt[i].x, 0.03F) << c.what;
    }
}

TEST_F(PhysicMaterialTest, AnisotropicFrictionLetsABoxSlideAlongTheDirectionOnly)
{
    // A 25° slope falling along its own (1, 0, 1) diagonal: gravity pulls along its x and its z
    // alike. Its material has no friction along x and 1 across (the least of the pair counts); the
    // box carries none (0.6). A direction shorter than 0.1 leaves the friction isotropic: held.
    const struct
    {
        Vector3f direction;
        bool slides;
    } cases[] = {{Vector3f(1, 0, 0), true}, {Vector3f(0.05F, 0, 0), false}};
    const Quaternionf slope = AxisAngle(Vector3f(1, 0, -1), 25.0F);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Vector3f top(0, 0, float(i) * 40.0F);
        PhysicMaterial& material = NewMaterial(1.0F, 1.0F, 1);
        material.SetFrictionDirection2(cases[i].direction);
        material.SetDynamicFriction2(0.0F);
        material.SetStaticFriction2(0.0F);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        NewSlab(slope, top, Vector3f(20, 1, 20), &material);
        Rigidbody& body = NewBoxOn(slope, top, 0, 0, nullptr);
        const Vector3f start = PositionOf(body);
        RunSteps(50);
        const Vector3f moved = RotateVectorByQuat(Inverse(slope), PositionOf(body) - start);
        if (cases[i].slides)
        {
            // g sin 25° / √2 along x for one second.
            const float expected = 0.5F * kGravity * std::sin(25.0F * kDeg2Rad) / std::sqrt(2.0F);
            EXPECT_NEAR(std::fabs(moved.x), expected, expected * 0.1F) << "slides along x";
            EXPECT_LT(std::fabs(moved.z), 0.05F) << "and not across";
        }
        else
        {
            EXPECT_LT(Magnitude(moved), 0.002F) << "isotropic: held";
        }
    }
}

TEST_F(PhysicMaterialTest, BouncinessCombinesByTheBounceModeAndAnOutOfRangeValueIsClamped)
{
    // Per case a ball dropped 2 m onto its own ground (bounciness 0.8, average); it climbs back
    // 2 m × e² for the combined bounciness e. The ball's mode is the higher one, so it decides.
    const struct
    {
        const char* what;
        float ballBounciness;
        int mode;
        float combined;
    } cases[] = {
        {"average", 0.4F, 0, 0.6F},
        {"minimum", 0.4F, 1, 0.4F},
        {"multiply", 0.4F, 2, 0.32F},
        {"maximum", 0.4F, 3, 0.8F},
        {"1.5 reaches the kit as 1", 1.5F, 1, 0.8F},
        {"-0.2 reaches the kit as 0", -0.2F, 2, 0.0F},
    };
    PhysicMaterial& ground = ResetMaterial();
    ground.SetBounciness(0.8F);
    ground.AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Rigidbody*> balls;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const Vector3f top(0, 0, float(i) * 4.0F);
        NewSlab(Quaternionf(), top, Vector3f(3, 1, 3), &ground);
        PhysicMaterial& material = ResetMaterial();
        material.SetBounciness(c.ballBounciness);
        material.SetBounceCombine(c.mode);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        GameObject& ball = NewInactive("Ball", top + Vector3f(0, 2.5F, 0));
        AddSphere(ball, 0.5F).SetMaterial(&material);
        balls.push_back(&AddBody(ball));
        ball.Activate();
    }
    std::vector<float> peak(std::size(cases), 0.0F);
    std::vector<bool> bounced(std::size(cases), false), fell(std::size(cases), false);
    for (int step = 0; step < 100; ++step)
    {
        RunSteps(1);
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            const float v = balls[i]->GetVelocity().y;
            if (v > 0.0F && !fell[i])
                bounced[i] = true;
            if (bounced[i] && v < 0.0F)
                fell[i] = true;
            if (bounced[i] && !fell[i])
                peak[i] = std::max(peak[i], PositionOf(*balls[i]).y - 0.5F);
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const float expected = 2.0F * cases[i].combined * cases[i].combined;
        EXPECT_NEAR(peak[i], expected, 0.05F + expected * 0.05F) << cases[i].what;
    }
}
