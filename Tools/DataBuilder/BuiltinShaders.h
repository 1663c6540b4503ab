#pragma once
// The engine's internal shaders in the shader language, by built-in resource name
// ("Internal-ErrorShader.shader", "Internal-Clear.shader"). Null for any other name.

const char* GetBuiltinShaderText(const char* resourceName);
