// Test scripts of the input, time and screen classes: what a script reads each frame, next to what
// the engine holds at the same moment.
#pragma once

#include <string>
#include <vector>

#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

struct InputFrame
{
    int frame = 0;
    int32_t touchCount = 0;
    bool hasTouch = false;
    QuarnEngine::Touch touch; // GetTouch(0)
    bool touchesMatch = false; // touches[0] equals GetTouch(0) field by field, length touchCount
    bool buttonDown = false; // GetButtonDown("Action")
    bool mouseButton = false;
    bool keyMouse0 = false;
    QuarnEngine::Vector3 mousePosition;
    float deltaTime = 0.0f, time = 0.0f, unscaledTime = 0.0f;
    float engineDeltaTime = 0.0f, engineTime = 0.0f, engineUnscaledTime = 0.0f;
};
std::vector<InputFrame>& InputFrames();
// Time.deltaTime in the first FixedUpdate, and the engine's fixed step then.
std::vector<float>& FixedSteps();

class InputReader : public MonoBehaviour
{
    OXBIND_CLASS(InputReader, MonoBehaviour)
public:
    void Start();
    void Update();
    void FixedUpdate();
};

// What a keyboard script saw, apart from the notes (the input scene shares them).
std::vector<std::string>& KeyboardNotes();
// Opens a keyboard in Start, reads it, releases it natively and reads it again.
class KeyboardUser : public MonoBehaviour
{
    OXBIND_CLASS(KeyboardUser, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
