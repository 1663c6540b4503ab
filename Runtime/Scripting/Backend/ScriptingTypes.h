#pragma once

// Handle types of the scripting back end. Engine code holds them as opaque pointers; the records
// belong to the C# run time.

struct OxbindObject;

typedef OxbindObject ScriptingObject;

// Classes, methods, object arrays and the type registry of the back end. The back end over the C#
// run time maps these to the run time's own records; until then they are the records of the test
// stand-in (Tests/Support/FakeScripting.h).
struct OxbindClass;
struct OxbindMethod;
struct OxbindObjectArray;
struct OxbindTypeRegistry;

typedef OxbindClass ScriptingClass;
typedef OxbindMethod ScriptingMethod;
typedef OxbindObjectArray ScriptingArray;
typedef OxbindTypeRegistry ScriptingTypeRegistry;
