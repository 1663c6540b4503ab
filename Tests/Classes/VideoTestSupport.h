#pragma once
// Reading a texture's pixels back through a framebuffer of the current context.

#include "Tests/Support/GLContextFixture.h"
