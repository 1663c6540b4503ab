#pragma once

// Shaders and property names for the terrain's material tests.

#include <string>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

inline Lumaform::FastPropertyName Name(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

// A shader from its text, found by the mapper under the name when one is given.
inline Shader& NewShader(ScriptMapper& mapper, const std::string& text, const char* registeredName = nullptr)
{
    Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader.SetScript(text);
    if (registeredName != nullptr)
        mapper.AddShader(&shader, registeredName);
    return shader;
}
