// QuarnEngine.ScriptableObject: the base of script-defined assets, which live without a game object.
#pragma once

#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine
{
class ScriptableObject : public Object
{
    OXBIND_CLASS(ScriptableObject, Object)
public:
    // Made with New<T>() the object still gets its engine object, after a warning that names
    // CreateInstance.
    ScriptableObject();

    // Null (after the engine's message) when no script class of that name can be made.
    static Ref<ScriptableObject> CreateInstance(Ref<System::String> className);
    static Ref<ScriptableObject> CreateInstance(Ref<System::Type> type);
    template <class T>
    static Ref<T> CreateInstance()
    {
        return Oxbind::Cast<T>(CreateInstance(Oxbind::TypeOf<T>()));
    }

private:
    static void Internal_CreateScriptableObject(Ref<ScriptableObject> self);
    static Ref<ScriptableObject> CreateInstanceFromType(Ref<System::Type> type);
};
} // namespace QuarnEngine
