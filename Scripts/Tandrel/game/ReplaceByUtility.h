// ReplaceBy.ReplaceByUtility: replaces scene objects by clones of a model object, keeping the replaced
// object's name, active flag, parent, sibling index and local placement. Nothing in the game calls it
// at run time.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/GameObject.h"

namespace ReplaceBy
{
using Oxbind::Ref;

class ReplaceByUtility : public System::Object
{
    OXBIND_CLASS(ReplaceByUtility, System::Object)
public:
    using GameObjectList = System::Collections::Generic::List<QuarnEngine::GameObject>;

    // The clone standing in the replaced object's place (the replaced object destroyed at once), or
    // null when either object is null or destroyed. scaleOverride keeps the model's local scale.
    static Ref<QuarnEngine::GameObject> ReplaceBy(Ref<QuarnEngine::GameObject> gameObjectToReplace,
                                                  Ref<QuarnEngine::GameObject> gameObjectModelReplacing, bool scaleOverride);
    // Each element in turn; the live clones are appended to createdGameObjects when it is not null
    // (the reference is only read).
    static void ReplaceBy(Ref<GameObjectList> gameObjectToReplaces, Ref<QuarnEngine::GameObject> gameObjectModelReplacing,
                          Ref<GameObjectList>& createdGameObjects, bool scaleOverride);
};
} // namespace ReplaceBy
