// QuarnEngine.Resources (assets of the build's resources by path), QuarnEngine.AssetBundle (assets of
// a bundle by name) and QuarnEngine.TextAsset (a text file asset). Paths and names match without
// regard to letter case; an asset of another type under the path does not end the search, and a game
// object answers through its component of the type.
#pragma once

#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine
{
class Resources : public System::Object
{
    OXBIND_CLASS(Resources, System::Object)
public:
    // System.NullReferenceException "(null)" for a null type; null when nothing fits.
    static Ref<QuarnEngine::Object> Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
    // Load(path, typeof(T)) cast to T (System.InvalidCastException for another class).
    template <class T>
    static Ref<T> Load(Ref<System::String> path)
    {
        return Oxbind::Cast<T>(Load(path, Oxbind::TypeOf<T>()));
    }
    static Ref<QuarnEngine::Object> GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path);
};

class AssetBundle : public Object
{
    OXBIND_CLASS(AssetBundle, Object)
public:
    Ref<Object> Load(Ref<System::String> name, Ref<System::Type> type);
};

class TextAsset : public Object
{
    OXBIND_CLASS(TextAsset, Object)
public:
    // The stored text up to its first zero byte.
    Ref<System::String> get_text();
    Ref<System::String> ToString() override;
};
} // namespace QuarnEngine
