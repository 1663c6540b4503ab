/*
 * Provides the scene setup, message probes and comparisons that the transform tests share. The
 * fixture prepares Camera and Light as probe classes before it starts the engine, and the probes
 * write what they receive to one common log, which MessagesTo filters by object. The free
 * functions are inline so that several test sources can include them without duplicate
 * definitions.
 */
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

// Camera (20) probes hear every transform message; Light (108) probes only the parent change.
inline void RegisterTransformProbeMessages()
{
    using Quarn::GameObject;
    // Only this message carries an int, the mask of change bits; the others appear in the log with
    // the argument 0.
    GameObject::RegisterMessageHandler(ClassID_Camera, kTransformChanged, &ProbeMessageCallback, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Camera, kTransformParentChanged, &ProbeMessageCallback, 0);
    GameObject::RegisterMessageHandler(ClassID_Camera, kTransformChildrenChanged, &ProbeMessageCallback, 0);
    GameObject::RegisterMessageHandler(ClassID_Camera, kBeforeTransformParentChanged, &ProbeMessageCallback, 0);
    GameObject::RegisterMessageHandler(ClassID_Light, kTransformParentChanged, &ProbeMessageCallback, 0);
}

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registration function passed here covers Light as well, so the second call needs
        // none.
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour, &RegisterTransformProbeMessages);
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Camera, ClassID_Light}));
    }
    void TearDown() override { delete m_Engine; }

    // A game object with a listening probe.
    Transform& Listening(const char* name, Transform* parent = nullptr)
    {
        Quarn::GameObject& go = NewGameObject(name, parent);
        AddComponentOfClass(go, ClassID_Camera);
        return go.GetComponentTransform();
    }

    // Null until SetUp creates the engine, so the delete in TearDown has no effect if SetUp stops
    // earlier.
    ScopedEngine* m_Engine = nullptr;
};

// The (message, argument) pairs a game object's Camera probe received, in order.
inline std::vector<std::pair<std::string, int> > MessagesTo(Transform& transform)
{
    // The object must have a Camera probe, as Listening adds, because the probe's instance ID
    // selects the events.
    const int probe = transform.GetGameObject().QueryComponentExactTypeImplementation(ClassID_Camera)->GetInstanceID();
    std::vector<std::pair<std::string, int> > received;
    for (const ProbeEvent& event : ProbeLog())
        if (event.instanceID == probe && event.what.rfind("message:", 0) == 0)
            received.push_back(std::make_pair(event.what.substr(8), event.value));
    return received;
}

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    // The absolute value accepts a quaternion and its negation as equal. For unit quaternions the
    // dot product is the cosine of half the angle between them, so 1e-5 allows about half a
    // degree.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(dot, 1.0f, tolerance);
}

inline void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}
