#pragma once

// The component of tree prefabs. Placed in a scene as an ordinary game object, a tree is drawn by its
// own mesh renderer; before each camera draws it, this component hands that renderer the wind at
// its bounds, in the tree's local space, as "_Wind".

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Tree : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(Tree, Component)

    Tree(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Asks scene culling for the will-render-object notification.
    int CalculateSupportedMessages() override;
    void OnWillRenderObject();

protected:
    ~Tree() override;
};

void RegisterClass_Tree();
