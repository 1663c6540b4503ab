// QuarnEngine.Component: anything attached to a game object. Its game object and transform, and
// component search on its game object (the generic members are thin templates over the typed ones).
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine
{
class Animation;
class AudioSource;
class Camera;
class GameObject;
class Light;
class Renderer;
class GUIText;
class GUITexture;
class Rigidbody;
class Transform;

class Component : public Object
{
    OXBIND_CLASS(Component, Object)
public:
    Ref<Transform> get_transform();
    Ref<GameObject> get_gameObject();
    // The first Rigidbody of the game object, or null.
    Ref<Rigidbody> get_rigidbody();
    // The first component of exactly the class Camera (Light), or null.
    Ref<Camera> get_camera();
    Ref<Light> get_light();
    // The first Renderer of any kind, or null.
    Ref<Renderer> get_renderer();
    // The first GUIText (GUITexture) of the game object, or null.
    Ref<GUIText> get_guiText();
    Ref<GUITexture> get_guiTexture();
    // The first component of exactly the class Animation, or null.
    Ref<Animation> get_animation();
    // The first AudioSource, or null.
    Ref<AudioSource> get_audio();
    Ref<Component> GetComponent(Ref<System::Type> type);
    void GetComponents(Ref<System::Type> type, Ref<System::Collections::Generic::List<Component>> results);

    template <class T>
    Ref<T> GetComponent()
    {
        return Oxbind::As<T>(GetComponent(Oxbind::TypeOf<T>()));
    }
    template <class T>
    Ref<Oxbind::Array<T>> GetComponents()
    {
        return Oxbind::Cast<Oxbind::Array<T>>(GetComponentsWithCorrectReturnType(Oxbind::TypeOf<T>()));
    }
    template <class T>
    void GetComponents(Ref<System::Collections::Generic::List<T>> results)
    {
        GetComponentsForListInternal(Oxbind::TypeOf<T>(), Oxbind::TypeOf<T>(), false, true, results);
    }
    // Defined with GameObject (GameObject.h): they go through the game object.
    template <class T>
    Ref<Oxbind::Array<T>> GetComponentsInChildren();
    template <class T>
    Ref<Oxbind::Array<T>> GetComponentsInChildren(bool includeInactive);
    template <class T>
    void GetComponentsInChildren(Ref<System::Collections::Generic::List<T>> results);
    template <class T>
    void GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<T>> results);

private:
    // Internal to the assembly in C#: other assemblies use transform and gameObject.
    Ref<Transform> InternalGetTransform();
    Ref<GameObject> InternalGetGameObject();
    Ref<Oxbind::Array<Component>> GetComponentsWithCorrectReturnType(Ref<System::Type> type);
    void GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Type> listElementType, bool recursive,
                                      bool includeInactive, Ref<System::Object> resultList);
};

// A component that can be enabled and disabled.
class Behaviour : public Component
{
    OXBIND_CLASS(Behaviour, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};
} // namespace QuarnEngine

// Users of components see their transforms.
#include "Scripts/QuarnEngine/Transform.h"
