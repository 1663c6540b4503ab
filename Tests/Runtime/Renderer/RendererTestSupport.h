/*
 * Gives the renderer tests an engine in which MeshRenderer is a renderer whose bounds the test
 * chooses, and Light is a probe that logs messages. The fixture hands over the class registrations
 * first and then starts the engine, which is asked for both classes; tests add renderers to new
 * game objects with NewRenderer.
 */
#pragma once

// A concrete renderer with settable local bounds (registered as MeshRenderer), a probe component
// that records the visibility messages, and a fixture that starts the engine with both.

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RenderingSeams.h"
#include "Tests/Support/SceneBuilder.h"

class TestRenderer : public Renderer
{
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID_MeshRenderer; }
    void Render(int, const ChannelAssigns&) override {}
    // Bounds come from the field, not from a mesh, so a test can set localBounds to move or resize
    // the box.
    void UpdateLocalAABB() override
    {
        m_TransformInfo.localAABB = localBounds;
        ++localBoundsUpdates;
    }

    static void RegisterTestClass()
    {
        // The base class is registered first when nothing has done so yet, since the next call
        // names it as parent.
        if (Object::ClassIDToRTTI(ClassID_Renderer) == nullptr)
            Renderer::RegisterClass();
        Object::RegisterClass(ClassID_MeshRenderer, ClassID_Renderer, "MeshRenderer", int(sizeof(TestRenderer)), &Produce, false);
    }
    static Object* Produce(MemLabelId label, ObjectCreationMode mode) { return ObjectProducer<TestRenderer, false>::Produce(label, mode); }

    // Centre and extent: the default box reaches 1 unit each way from the origin, so it is 2 units
    // wide.
    AABB localBounds{Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)};
    int localBoundsUpdates = 0;

protected:
    // Protected, so outside code cannot put one on the stack or delete it directly.
    ~TestRenderer() override {}
};

inline void RegisterVisibilityProbeMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kBecameVisible, &ProbeMessageCallback, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kBecameInvisible, &ProbeMessageCallback, 0);
}

class RendererFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterInitializeClassCallback(ClassID_MeshRenderer, &TestRenderer::RegisterTestClass, nullptr, nullptr, nullptr);
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterVisibilityProbeMessages);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_MeshRenderer, ClassID_Light}));
        // Drops whatever was logged during start-up or by an earlier test.
        ProbeLog().clear();
    }
    void TearDown() override { delete m_Engine; }

    // A renderer on a new game object (active unless asked otherwise).
    TestRenderer& NewRenderer(const char* name = "Renderer", bool active = true, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject(name, parent, active);
        return AddComponentOfClass<TestRenderer>(gameObject, ClassID_MeshRenderer);
    }

    // A material without a shader, made as code makes one.
    static Quarn::Material& NewMaterial()
    {
        return *CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    }

    ScopedEngine* m_Engine = nullptr;
};
