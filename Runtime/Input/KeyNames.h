#pragma once
// Key names: every key, mouse button and joystick button is a key code from 0 to 569; axes are
// configured and stored by name ("left ctrl", "mouse 0", "joystick 2 button 5"). Code 0 has no
// name and stands for no key.

#include <string>

enum
{
    kKeyCodeCount = 570,
    kMouseButtonKey0 = 323,
    kJoystickButtonKey0 = 330,
};

// Fills the code and name tables (under kMemResource); later calls change nothing.
void SetupKeyNameMapping();
// Frees both tables; the next SetupKeyNameMapping fills them again.
void CleanupKeyNameMapping();

// The code whose name equals the name exactly, case included; 0 when none (or before set-up).
int StringToKey(const std::string& name);
// The name of the code; empty when the code has none.
std::string KeyToString(int code);
// Entries of the code table.
int GetKeyNameCount();
