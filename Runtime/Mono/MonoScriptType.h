#pragma once

// What kind of engine object a script class can be, or why it cannot be one.
enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNoClassInformation = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassNameMismatch = -3,
    kScriptTypeAbstractClass = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGenericClass = -6,
    kScriptTypeScriptMissing = -7
};

inline bool IsValidScriptType(int type)
{
    return type >= kScriptTypeMonoBehaviourDerived && type <= kScriptTypeEditorScriptableObjectDerived;
}
