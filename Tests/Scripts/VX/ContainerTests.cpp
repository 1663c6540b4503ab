// The one-owner reference asset (it records its resource and owner, and takes the resource with it
// only when it owns it) and the sprite container (a blank white texture when given none).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Containers/vxSpriteContainer.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;
using vx::vxReference_OneOwner_Object;
using namespace Oxbind::Literals;

namespace
{
class ReferenceScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
};

TEST_F(ReferenceScripts, AnOwningReferenceTakesItsMeshWithItAtOnceAndAnotherLeavesIt)
{
    RunFrames(1);
    Ref<QuarnEngine::Component> owner = Oxbind::New<QuarnEngine::GameObject>("Owner"_s)->get_transform();
    for (const bool owns : {true, false})
    {
        SCOPED_TRACE(owns ? "owning" : "not owning");
        Ref<QuarnEngine::Mesh> mesh = Oxbind::New<QuarnEngine::Mesh>();
        Ref<vxReference_OneOwner_Object> reference = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
        reference->Create(mesh, owner, owns);
        EXPECT_EQ(reference->get_Reference(), mesh);
        EXPECT_EQ(reference->get_Owner(), owner);

        QuarnEngine::Object::DestroyImmediate(reference);
        EXPECT_EQ(QuarnEngine::Object::op_Implicit(mesh), !owns);
    }
}

TEST_F(ReferenceScripts, ASpriteContainerWithoutATextureMakesABlankWhiteOneWithACentredSprite)
{
    RunFrames(1);
    Ref<vx::vxSpriteContainer> blank = vx::vxSpriteContainer::Create(nullptr, "Blank"_s);
    ASSERT_NE(blank->texture, nullptr);
    ASSERT_NE(blank->sprite, nullptr);
    EXPECT_EQ(blank->texture->get_width(), 1);
    EXPECT_EQ(blank->texture->get_height(), 1);
    const QuarnEngine::Color pixel = blank->texture->GetPixelBilinear(0.5F, 0.5F);
    EXPECT_EQ((std::vector<float>{pixel.r, pixel.g, pixel.b, pixel.a}), (std::vector<float>{1.0F, 1.0F, 1.0F, 1.0F}));
    EXPECT_EQ(blank->texture->get_name()->ToUTF8(), "Blank");
    EXPECT_EQ(blank->sprite->get_name()->ToUTF8(), "Blank");
    EXPECT_EQ(blank->sprite->get_texture(), blank->texture);
    const QuarnEngine::Rect rect = blank->sprite->get_rect();
    EXPECT_EQ((std::vector<float>{rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height()}), (std::vector<float>{0, 0, 1, 1}));
    const Sprite* native = static_cast<const Sprite*>(::Object::IDToPointerNoThreadCheck(blank->sprite->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetOffset().x, 0.0F);
    EXPECT_EQ(native->GetOffset().y, 0.0F);

    // A given texture is kept and renamed; Destroy takes both at the end of the frame.
    Ref<vx::vxSpriteContainer> named = vx::vxSpriteContainer::Create(blank->texture, "Thumb"_s);
    EXPECT_EQ(named->texture, blank->texture);
    EXPECT_EQ(blank->texture->get_name()->ToUTF8(), "Thumb");
    vx::vxSpriteContainer::Destroy(named);
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(named->sprite));
    RunFrames(1);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(named->sprite));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(named->texture));
}
} // namespace
