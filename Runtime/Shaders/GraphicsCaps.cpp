#include "Runtime/Shaders/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;
