#include "Scripts/QuarnEngine.UI/UI/Misc.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::UI::Misc;

void Misc::Destroy(Ref<QuarnEngine::Object> obj)
{
    if (!QuarnEngine::Object::op_Implicit(obj))
        return;
    if (!QuarnEngine::Application::get_isPlaying())
    {
        QuarnEngine::Object::DestroyImmediate(obj);
        return;
    }
    // Out of the hierarchy now, so this frame's layout and sibling walks no longer see it. SetParent
    // rather than the parent setter, which warns for rect transforms.
    if (Ref<QuarnEngine::GameObject> gameObject = Oxbind::As<QuarnEngine::GameObject>(Ref<System::Object>(obj)))
        gameObject->get_transform()->SetParent(nullptr);
    QuarnEngine::Object::Destroy(obj);
}

void Misc::DestroyImmediate(Ref<QuarnEngine::Object> obj)
{
    if (!QuarnEngine::Object::op_Implicit(obj))
        return;
    if (QuarnEngine::Application::get_isEditor())
        QuarnEngine::Object::DestroyImmediate(obj);
    else
        QuarnEngine::Object::Destroy(obj);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Misc)

void Misc::Bind(ClassBuilder<Misc>& c)
{
    c.Sealed();
    c.Method("Destroy", &Misc::Destroy);
    c.Method("DestroyImmediate", &Misc::DestroyImmediate);
}
