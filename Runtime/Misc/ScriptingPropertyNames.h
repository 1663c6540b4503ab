#pragma once
// Shader property names handed in by scripts.

class ICallString;

// The interned property name id of the string's UTF-8 text; -1 for a null string.
int ScriptingStringToProperty(ICallString& name);
