#pragma once
// Whether the binary program cache can be used with the current context.
bool InitBinaryShadersSupportGLES();
