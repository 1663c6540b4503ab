// SelectionBase: the scene editor picks this object before its children. Nothing at run time.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

class SelectionBase : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SelectionBase, QuarnEngine::MonoBehaviour)
};
