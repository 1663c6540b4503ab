#pragma once

// The scripts' mouse events: once per frame the player loop hands the GUI's mouse-used flag to the
// engine assembly's SendMouseEvents.DoSendMouseEvents, which messages the objects under the pointer.
// Nothing happens while no scripting manager or no such method exists.
void InvokeSendMouseEvents(int mouseUsed, int skipRenderTextureCameras);
