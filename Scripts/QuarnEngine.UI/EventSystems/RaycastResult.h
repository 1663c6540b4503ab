// QuarnEngine.EventSystems.RaycastResult: one raycast hit, copied by value.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"

namespace QuarnEngine::EventSystems
{
struct RaycastResult
{
    Ref<GameObject> get_gameObject() const { return m_GameObject; }
    void set_gameObject(Ref<GameObject> value) { m_GameObject = value; }
    // The module is tested first; a destroyed module or object counts as absent.
    bool get_isValid() const;
    // Sorting layer and order keep their values.
    void Clear();
    // System.NullReferenceException without a game object or a module: print only valid results.
    Ref<System::String> ToString() const;

    OXBIND_STRUCT(RaycastResult)

private:
    Ref<GameObject> m_GameObject;

public:
    Ref<BaseRaycaster> module;
    float distance = 0.0f;
    float index = 0.0f;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
};
} // namespace QuarnEngine::EventSystems
