/*
 * Swaps a scene object for a fresh clone of a model. The single-object overload clones the model,
 * copies name, active flag and placement across, then destroys the old object; the list overload
 * runs it on each element and collects the clones. The input list is left as it is, so afterwards
 * it still refers to the destroyed objects.
 */
#include "Scripts/Tandrel/game/ReplaceByUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::GameObject;
using QuarnEngine::Transform;

namespace ReplaceBy
{
Ref<GameObject> ReplaceByUtility::ReplaceBy(Ref<GameObject> gameObjectToReplace, Ref<GameObject> gameObjectModelReplacing, bool scaleOverride)
{
    if (QuarnEngine::Object::op_Equality(gameObjectToReplace, nullptr) || QuarnEngine::Object::op_Equality(gameObjectModelReplacing, nullptr))
        return nullptr;
    Ref<GameObject> clone = Oxbind::As<GameObject>(QuarnEngine::Object::Instantiate(gameObjectModelReplacing));
    clone->set_name(gameObjectToReplace->get_name());
    clone->SetActive(gameObjectToReplace->get_activeSelf());
    Ref<Transform> cloneTransform = clone->get_transform();
    Ref<Transform> replacedTransform = gameObjectToReplace->get_transform();
    cloneTransform->set_parent(replacedTransform->get_parent());
    // The old object is still a sibling here: if it sits at 2, the clone takes 2 and pushes it to
    // 3, and its destruction leaves the clone at 2.
    cloneTransform->SetSiblingIndex(replacedTransform->GetSiblingIndex());
    // Local values are set after the parent, since re-parenting keeps the world placement and so
    // rewrites them.
    cloneTransform->set_localPosition(replacedTransform->get_localPosition());
    cloneTransform->set_localRotation(replacedTransform->get_localRotation());
    cloneTransform->set_localScale(scaleOverride ? gameObjectModelReplacing->get_transform()->get_localScale() : replacedTransform->get_localScale());
    // Comes last because the steps above read from this object.
    QuarnEngine::Object::DestroyImmediate(gameObjectToReplace);
    return clone;
}

void ReplaceByUtility::ReplaceBy(Ref<GameObjectList> gameObjectToReplaces, Ref<GameObject> gameObjectModelReplacing,
                                 Ref<GameObjectList>& createdGameObjects, bool scaleOverride)
{
    if (gameObjectToReplaces == nullptr || gameObjectToReplaces->get_Count() == 0 || QuarnEngine::Object::op_Equality(gameObjectModelReplacing, nullptr))
        return;
    for (Ref<GameObject> element : *gameObjectToReplaces)
    {
        Ref<GameObject> replaced = ReplaceBy(element, gameObjectModelReplacing, scaleOverride);
        // A repeated element adds nothing: for a list holding A twice, A is already destroyed on
        // the second pass and null comes back.
        if (QuarnEngine::Object::op_Implicit(replaced) && createdGameObjects != nullptr)
            createdGameObjects->Add(replaced);
    }
}
} // namespace ReplaceBy

OXBIND_DEFINE_CLASS(ReplaceBy, ReplaceByUtility)
void ReplaceBy::ReplaceByUtility::Bind(ClassBuilder<ReplaceByUtility>& c)
{
    c.Method("ReplaceBy", Overload<Ref<GameObject>(Ref<GameObject>, Ref<GameObject>, bool)>(&ReplaceByUtility::ReplaceBy));
    c.Method("ReplaceBy", Overload<void(Ref<GameObjectList>, Ref<GameObject>, Ref<GameObjectList>&, bool)>(&ReplaceByUtility::ReplaceBy));
}
