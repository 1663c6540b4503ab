// Test script of the mouse events: notes each message its object receives.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

// Notes "<object> <message>" for every mouse message, without the "OnMouse" prefix.
class MouseNotes : public MonoBehaviour
{
    OXBIND_CLASS(MouseNotes, MonoBehaviour)
public:
    void OnMouseDown() { Say("Down"); }
    void OnMouseDrag() { Say("Drag"); }
    void OnMouseUp() { Say("Up"); }
    void OnMouseUpAsButton() { Say("UpAsButton"); }
    void OnMouseEnter() { Say("Enter"); }
    void OnMouseOver() { Say("Over"); }
    void OnMouseExit() { Say("Exit"); }

private:
    void Say(const char* message);
};

// Counts the drags and hovers it receives, without allocating.
class MouseCounter : public MonoBehaviour
{
    OXBIND_CLASS(MouseCounter, MonoBehaviour)
public:
    static int drags;
    static int overs;
    void OnMouseDrag() { ++drags; }
    void OnMouseOver() { ++overs; }
};
} // namespace QuarnEngineTests
