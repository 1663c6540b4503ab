// QuarnEngine.EventSystems.AxisEventData: the record of a navigation move.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/MoveDirection.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine::EventSystems
{
// BaseInputModule::GetAxisEventData refills one instance per module, so a handler that needs the
// values after its callback has to copy them.
class AxisEventData : public BaseEventData
{
    OXBIND_CLASS(AxisEventData, BaseEventData)
public:
    explicit AxisEventData(Ref<EventSystem> eventSystem) : BaseEventData(eventSystem) {}

    Vector2 get_moveVector() const { return moveVector; }
    void set_moveVector(Vector2 value) { moveVector = value; }
    MoveDirection get_moveDir() const { return moveDir; }
    // Stored apart from the vector: set_moveVector does not recompute the direction, so whoever
    // fills the record sets both.
    void set_moveDir(MoveDirection value) { moveDir = value; }

private:
    // The properties' backing fields.
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};
} // namespace QuarnEngine::EventSystems
