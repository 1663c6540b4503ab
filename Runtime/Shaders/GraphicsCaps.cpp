#include "Runtime/Shaders/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;

// Stand-in until issue 34 (OpenGL ES I) derives the shared values from what the back end found.
void GraphicsCaps::SharedCapsPostInitialize() {}
