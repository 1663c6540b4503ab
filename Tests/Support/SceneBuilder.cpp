/*
 * Builds game objects with their transforms directly through the object factory, without loading a
 * scene. NewGameObject relies on AddComponentOfClass for the transform, and BuildTransformTree
 * calls NewGameObject once per node to make a repeatable hierarchy.
 */
#include "Tests/Support/SceneBuilder.h"

#include <cmath>

using Quarn::GameObject;

GameObject& NewGameObject(const char* name, Transform* parent, bool active)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform& transform = AddComponentOfClass<Transform>(*gameObject, ClassID_Transform);
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kSetParentLocalValuesStay);
    // Activation comes last, once the transform exists and has its parent.
    if (active)
        gameObject->Activate();
    return *gameObject;
}

Quarn::Component& AddComponentOfClass(GameObject& gameObject, int classID)
{
    Quarn::Component* component = static_cast<Quarn::Component*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    component->Reset();
    gameObject.AddComponentInternal(component);
    return *component;
}

std::vector<Transform*> BuildTransformTree(int count, int branching)
{
    std::vector<Transform*> nodes;
    nodes.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // Parents always precede their children: with branching 2, nodes 1 and 2 hang under 0, and
        // 3 and 4 under 1. Branching must be at least 1.
        Transform* parent = i == 0 ? nullptr : nodes[size_t((i - 1) / branching)];
        Transform& transform = NewGameObject("Node", parent).GetComponentTransform();
        // Values repeat every 17 nodes: node 20 gives f = 3 and position (1.75, 0.125, 2).
        const float f = float(i % 17);
        transform.SetLocalPosition(Vector3f(1.0f + f * 0.25f, 0.5f - f * 0.125f, 2.0f));
        transform.SetLocalEulerAngles(Vector3f(f * 3.0f, 10.0f + f, f * 2.0f));
        if (i % 5 == 0)
            transform.SetLocalScale(Vector3f(1.0f, 1.5f, 0.75f));
        nodes.push_back(&transform);
    }
    return nodes;
}
