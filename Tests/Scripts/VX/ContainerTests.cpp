// The one-owner reference asset: it records its resource and owner, and takes the resource with it
// only when it owns it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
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
} // namespace
