/*
 * Feeds wind to the object's mesh renderer through that renderer's property block. InitializeClass
 * binds the will-render-object message to OnWillRenderObject, and CalculateSupportedMessages has
 * to report that message too. The handler takes the renderer's world bounds, gets a wind force for
 * them and stores it under one shader property.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind.h"

IMPLEMENT_CLASS_HAS_INIT(Tree)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Tree)

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

Tree::~Tree()
{
}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Tree)

void Tree::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Tree, kOnWillRenderObject, &MessageCallbackNoArgument<Tree, &Tree::OnWillRenderObject>, 0);
}

int Tree::CalculateSupportedMessages()
{
    return Quarn::kSupportsWillRenderObject;
}

void Tree::OnWillRenderObject()
{
    // Exactly a mesh renderer: skinned and other renderers draw their own way.
    Renderer* renderer = static_cast<Renderer*>(GetGameObject().QueryComponentExactTypeImplementation(ClassID_MeshRenderer));
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    Vector4f wind = WindManager::GetInstance().ComputeWindForce(bounds);
    // Only x, y and z are turned into local space; w reaches the shader as ComputeWindForce
    // returned it.
    const Vector3f local = GetGameObject().GetComponentTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
    wind.x = local.x;
    wind.y = local.y;
    wind.z = local.z;

    Lumaform::FastPropertyName windName;
    windName.Init("_Wind");
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    // Clearing drops everything the block held before, so wind is its only property afterwards.
    // The hash is computed last so that it covers the new vector.
    block.Clear();
    block.AddPropertyVector(windName, wind);
    renderer->ComputeCustomPropertiesHash();
}
