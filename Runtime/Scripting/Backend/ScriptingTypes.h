#pragma once

// Handle types of the scripting back end. Engine code holds them as opaque pointers; the records
// belong to the C# run time.

struct OxbindObject;

typedef OxbindObject ScriptingObject;
