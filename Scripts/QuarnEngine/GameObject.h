// QuarnEngine.GameObject: the proxy of a game object. Everything but the constructors, AddComponent
// and the generic members crosses to the engine.
#pragma once

#include "Scripts/QuarnEngine/Component.h"

namespace QuarnEngine
{
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1
};

class GUIText;
class GUITexture;

class GameObject : public Object
{
    OXBIND_CLASS(GameObject, Object)
public:
    // A null name makes "New Game Object"; the game object has a Transform from the start.
    explicit GameObject(Ref<System::String> name);
    // Then adds the components in order; a null array raises after the game object was made.
    GameObject(Ref<System::String> name, Ref<Oxbind::Array<System::Type>> components);

    Ref<Component> AddComponent(Ref<System::Type> componentType);
    Ref<Component> GetComponent(Ref<System::Type> type);
    Ref<Transform> get_transform();
    // The first Rigidbody, or null.
    Ref<Rigidbody> get_rigidbody();
    // The first component of exactly the class Light, or null.
    Ref<Light> get_light();
    // The first Renderer of any kind, or null.
    Ref<Renderer> get_renderer();
    // The first GUIText (GUITexture) of the game object, or null.
    Ref<GUIText> get_guiText();
    Ref<GUITexture> get_guiTexture();
    // The first AudioSource, or null.
    Ref<AudioSource> get_audio();
    int32_t get_layer();
    void set_layer(int32_t value);
    void set_isStatic(bool value);
    bool get_active();
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    bool CompareTag(Ref<System::String> tag);
    void SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options);
    static Ref<GameObject> Find(Ref<System::String> name);

    template <class T>
    Ref<T> GetComponent()
    {
        return Oxbind::As<T>(GetComponent(Oxbind::TypeOf<T>()));
    }
    template <class T>
    Ref<T> AddComponent()
    {
        return Oxbind::As<T>(AddComponent(Oxbind::TypeOf<T>()));
    }
    template <class T>
    Ref<Oxbind::Array<T>> GetComponents()
    {
        return Oxbind::Cast<Oxbind::Array<T>>(GetComponentsInternal(Oxbind::TypeOf<T>(), true, false, true, false));
    }
    template <class T>
    void GetComponents(Ref<System::Collections::Generic::List<T>> results)
    {
        GetComponentsForListInternal(Oxbind::TypeOf<T>(), Oxbind::TypeOf<T>(), false, true, false, results);
    }
    template <class T>
    Ref<Oxbind::Array<T>> GetComponentsInChildren(bool includeInactive)
    {
        return Oxbind::Cast<Oxbind::Array<T>>(GetComponentsInternal(Oxbind::TypeOf<T>(), true, true, includeInactive, false));
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<T>> results)
    {
        GetComponentsForListInternal(Oxbind::TypeOf<T>(), Oxbind::TypeOf<T>(), true, includeInactive, false, results);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, Ref<System::Collections::Generic::List<T>> results)
    {
        GetComponentsForListInternal(Oxbind::TypeOf<T>(), Oxbind::TypeOf<T>(), true, includeInactive, true, results);
    }

private:
    static void Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name);
    Ref<Component> Internal_AddComponentWithType(Ref<System::Type> componentType);
    Ref<Oxbind::Array<Component>> GetComponentsInternal(Ref<System::Type> type, bool isGenericTypeArray, bool recursive,
                                                        bool includeInactive, bool reverse);
    void GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Type> listElementType, bool recursive,
                                      bool includeInactive, bool reverse, Ref<System::Object> resultList);
};

template <class T>
Ref<Oxbind::Array<T>> Component::GetComponentsInChildren()
{
    return GetComponentsInChildren<T>(false);
}
template <class T>
Ref<Oxbind::Array<T>> Component::GetComponentsInChildren(bool includeInactive)
{
    return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <class T>
void Component::GetComponentsInChildren(Ref<System::Collections::Generic::List<T>> results)
{
    GetComponentsInChildren<T>(false, results);
}
template <class T>
void Component::GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<T>> results)
{
    get_gameObject()->template GetComponentsInChildren<T>(includeInactive, results);
}
} // namespace QuarnEngine
OXBIND_ENUM(QuarnEngine::SendMessageOptions)
