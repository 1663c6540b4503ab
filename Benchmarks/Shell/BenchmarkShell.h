#pragma once
// The shell as launch and graphics start leave it, made once per benchmark program: OpenGL ES 3.0,
// a 640x1136 main display with 4 samples, the display's context current.

class DisplayConnection;

DisplayConnection* GetBenchmarkShellDisplay();
