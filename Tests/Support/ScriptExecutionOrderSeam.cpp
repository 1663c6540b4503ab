/*
 * Answers execution orders from one function-local static table, so entries a test adds stay for
 * later tests in the process until erased.
 */
#include "Tests/Support/ScriptExecutionOrderSeam.h"

#include "Runtime/Serialize/AwakeFromLoadQueue.h"

std::map<int, int>& GetScriptExecutionOrderSeam()
{
    static std::map<int, int> orders;
    return orders;
}

int GetMonoBehaviourScriptExecutionOrder(Object& behaviour)
{
    const std::map<int, int>& orders = GetScriptExecutionOrderSeam();
    auto found = orders.find(behaviour.GetInstanceID());
    return found != orders.end() ? found->second : 0;
}
