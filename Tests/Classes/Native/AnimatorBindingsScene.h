#pragma once
// The animator the script-call tests drive, made in code on the engine's side only: the engine's
// animator header and the script headers cannot meet in one unit (both claim QuarnEngine::Animation).
// The controller: "Idle" (default, loops, no curves) and "Raise" (0.3 s, lifts the child "Bar" from
// y 0 to 1); trigger "Raise" takes Idle to Raise; a float "Speed".

class Object;
class SerializedFileWriter;
namespace Quarn { class GameObject; }

// The animator added to `object` (which gets the child "Bar" at y 5); without a controller when asked.
Object* AddRaisingAnimator(Quarn::GameObject& object, bool withController = true);
// The child's y and the current state's normalized time on layer 0.
float RaisedBarY(Object* animator);
float RaisingTime(Object* animator);
Object* ControllerOfAnimator(Object* animator);

// For a data folder: the controller and its clips added to `file`; answers the controller.
Object& WriteRaisingController(SerializedFileWriter& writer, int file);
// Gives the animator of `object` the controller WriteRaisingController made.
void PlayWrittenController(Quarn::GameObject& object);
