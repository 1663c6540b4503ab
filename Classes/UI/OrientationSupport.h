#pragma once
// Engine screen orientations (1 portrait, 2 upside down, 3 landscape left, 4 landscape right,
// 5 automatic) against the platform's orientations, masks and view transforms, and the default
// orientation and status-bar answers that the shell's controllers give.

#include "Platform/UIKit/CoreGraphics.h"

class UIViewController;
class UIView;

int ConvertToIosScreenOrientation(int orientation);
// The enabled-orientation bit (1, 2, 4, 8) is written only when `enabledBit` is given.
int ConvertToQuarnScreenOrientation(int platformOrientation, int* enabledBit = nullptr);
CGAffineTransform TransformForOrientation(int orientation);
CGAffineTransform TransformBetweenOrientations(int from, int to);
// Turns the view to the target orientation relative to the controller's, swapping its width and
// height on a quarter turn.
void OrientView(UIViewController* controller, UIView* view, int target);
void NotifyAutoOrientationChange();

// Default answers.
bool DefaultShouldAutorotateToInterfaceOrientation(int platformOrientation);
unsigned DefaultSupportedInterfaceOrientations();
bool DefaultPrefersStatusBarHidden();
int DefaultPreferredStatusBarStyle();
// The two status-bar answers are read from the information property list once; tests that
// change the list start over with this.
void ResetStatusBarDefaults();
