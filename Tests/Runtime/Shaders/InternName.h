/*
 * Makes and interns a property name in one expression.
 */
#pragma once

#include "Runtime/Shaders/FastPropertyName.h"

inline Lumaform::FastPropertyName InternName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}
