/*
 * Converts a script string to UTF-8 and lets FastPropertyName turn that text into a property
 * index.
 */
#include "Runtime/Misc/ScriptingPropertyNames.h"

#include <string>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/FastPropertyName.h"

int ScriptingStringToProperty(ICallString& name)
{
    if (name.IsNull())
        return -1;
    const std::string text = name.AsUTF8();
    Lumaform::FastPropertyName property;
    property.Init(text.c_str());
    return property.index;
}
