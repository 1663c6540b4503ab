#pragma once

// Test stand-in for the execution order of a script component's script, until the scripting
// runtime bridge provides script components and script assets: a table by instance id (missing
// ids have order 0, as a component without a script).

#include <map>

std::map<int, int>& GetScriptExecutionOrderSeam();
