#pragma once
// Animator controllers made in code, for the data builder, tests and benchmarks: layers over state
// machines, states playing one blend tree (or a single clip) per motion set, transitions with their
// conditions, and parameters with their defaults. Names become CRC-32 ids, remembered in the
// controller's string table ("m_TOS"). Every leaf appends its clip to the controller's clip list, so
// that a state's leaves are consecutive clips starting at its leaf record's index offset.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/kinetra/generic/ValueArray.h"

class AnimationClip;
class AnimatorController;
namespace kinetra
{
namespace memory { class Allocator; }
namespace animation { struct ControllerConstant; }
} // namespace kinetra

namespace ControllerBuilder
{
struct Parameter
{
    std::string name;
    kinetra::ValueType type = kinetra::kValueFloat; // float, int, bool or trigger
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct Condition
{
    uint32_t mode = 1; // kinetra::statemachine::ConditionMode
    std::string parameter; // empty for exit-time conditions
    float threshold = 0.0f;
    float exitTime = 0.0f;
};

struct Transition
{
    uint32_t destination = 0; // state index
    std::vector<Condition> conditions;
    float duration = 0.0f;
    float offset = 0.0f;
    bool atomic = true;
    bool canTransitionToSelf = false;
};

// A node of a blend tree; node 0 is the root, children come after their parent. A leaf plays clip
// `clip` (an index into Controller::clips).
struct Node
{
    uint32_t blendType = 0; // kinetra::animation::BlendTreeType
    std::string parameter, parameterY;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;     // 1D: one per child, ascending
    std::vector<Vector2f> positions;   // 2D: one per child
    int32_t clip = -1;
    float duration = 1.0f; // a leaf's time scale
    float cycleOffset = 0.0f;
    bool mirror = false;
};

struct State
{
    std::string name;
    std::string tag;
    std::vector<std::vector<Node> > motions; // one tree per motion set; an empty tree plays nothing
    std::vector<Transition> transitions;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    bool ikOnFeet = false;
    bool loop = false;
    bool mirror = false;
};

struct StateMachine
{
    std::string name; // paths are "<machine>.<state>"
    std::vector<State> states;
    std::vector<Transition> anyStateTransitions;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

struct Layer
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0; // above 0 for a synced layer
    uint32_t bodyMaskWord0 = 0xffffffffu, bodyMaskWord1 = 0x07ffffffu;
    std::vector<std::pair<std::string, float> > skeletonMask; // transform path, weight
    int32_t blendingMode = 0;
    float defaultWeight = 1.0f;
    bool ikPass = false;
    bool syncedLayerAffectsTiming = false;
};

struct Controller
{
    std::vector<Layer> layers;
    std::vector<StateMachine> stateMachines;
    std::vector<Parameter> parameters;
    std::vector<PPtr<AnimationClip> > clips; // what leaves name by index
};

struct BuiltController
{
    kinetra::animation::ControllerConstant* constant = nullptr;
    uint32_t size = 0; // bytes of the records, to reserve when the controller is read
    std::vector<PPtr<AnimationClip> > clipList; // one per leaf, in leaf order
    std::map<uint32_t, std::string> tos;
};

// One layer over a machine "Base Layer" of one state named `stateName` playing the clip.
Controller OneState(const std::string& stateName, PPtr<AnimationClip> clip, bool loop = false);

// The whole record tree from the allocator (null constant when it refuses).
BuiltController Build(const Controller& controller, kinetra::memory::Allocator& allocator);
// Into the controller's arena, with its clip list and string table. False when the arena refuses.
bool BuildInto(AnimatorController& target, const Controller& controller);
} // namespace ControllerBuilder
