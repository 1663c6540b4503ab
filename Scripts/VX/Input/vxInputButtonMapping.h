// The raw-input side of the framework's input mapping: a mapping reads one key or one direction of
// an axis, and a mapping list (one logical button, named by its game object) is held or went down
// when any of its mappings is.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxInputButtonMapping : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxInputButtonMapping, QuarnEngine::MonoBehaviour)
public:
    virtual bool GetButtonDown() { return false; }
    virtual bool GetButton() { return false; }
};

class vxInputButtonMapping_KeyCode : public vxInputButtonMapping
{
    OXBIND_CLASS(vxInputButtonMapping_KeyCode, vxInputButtonMapping)
public:
    QuarnEngine::KeyCode keyCode = QuarnEngine::KeyCode::None;

    bool GetButtonDown() override;
    bool GetButton() override;
};

class vxInputButtonMapping_Axis : public vxInputButtonMapping
{
    OXBIND_CLASS(vxInputButtonMapping_Axis, vxInputButtonMapping)
public:
    enum class EAxisDirection : int32_t
    {
        Positive = 0,
        Negative = 1
    };

    Ref<System::String> axisName = System::String::get_Empty();
    EAxisDirection axisDirection = EAxisDirection::Positive;

    // The edge seen by the last Update, not a fresh read.
    bool GetButtonDown() override;
    bool GetButton() override;

private:
    bool m_bButtonWasPressed = false;
    bool m_bButtonDown = false;

    void Update();
};

class vxInputButtonMappingList : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxInputButtonMappingList, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::Generic::List<vxInputButtonMapping>> inputButtonMappings =
        Oxbind::New<System::Collections::Generic::List<vxInputButtonMapping>>();

    bool GetButton();
    bool GetButtonDown();
};
} // namespace vx

OXBIND_ENUM(vx::vxInputButtonMapping_Axis::EAxisDirection)
