/*
 * Fades groups of targets by writing one interpolated float into the alpha of their colours,
 * leaving red, green and blue alone. The single-target factories wrap their argument in a list and
 * call the list factories, which fill a transition through Create. After that the
 * OnInterpolatedValueChange overrides switch rendering when manageActivation is set and then
 * update the targets still alive. The material kind also relies on BeforeInitializeTransition,
 * which sets up its shared material before values arrive. Two small canvas components and the Bind
 * registrations complete the set.
 */
#include "Scripts/VX/Transition/vxAlphaTransitions.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::Object;
using QuarnEngine::Renderer;
using QuarnEngine::SpriteRenderer;
using QuarnEngine::TextMesh;

namespace vx
{
namespace
{
// Both creation forms: a transition on the object (or a new one), the targets appended in order.
template <class Kind, class Target>
Ref<Kind> Create(Ref<ListOf<Target>> Kind::*list, Ref<ListOf<Target>> targets, Ref<GameObject> gameObject, bool manageActivation)
{
    Ref<Kind> transition = vxTransition::CreateTransition<Kind>(gameObject);
    // The elements are copied into the transition's own list, so later changes to the caller's
    // list do not reach it. A null list adds nothing. Entries are not checked or compared here: a
    // null or repeated target is stored as it comes, and the loops that use the list skip the dead
    // ones.
    if (targets != nullptr)
        for (int32_t i = 0; i < targets->get_Count(); ++i)
            ((*transition).*list)->Add((*targets)[i]);
    // One flag covers the whole component, so this also decides for targets that were in the list
    // before the call.
    transition->manageActivation = manageActivation;
    return transition;
}

// Lets the single-target factories share the list path. A null target gives a list of one null
// entry, not an empty list, and the per-target liveness tests later pass over it.
template <class Target>
Ref<ListOf<Target>> One(Ref<Target> target)
{
    Ref<ListOf<Target>> list = Oxbind::New<ListOf<Target>>();
    list->Add(target);
    return list;
}

// The renderer on each live target's game object.
template <class Target>
void EnableRenderers(Ref<ListOf<Target>> targets, bool enabled)
{
    // For targets that are not renderers themselves. The renderer is looked up on each call and
    // not cached, so one added or removed during the fade is noticed. A dead target, or one whose
    // object has no renderer, is skipped without stopping the rest.
    for (int32_t i = 0; i < targets->get_Count(); ++i)
        if (Object::op_Implicit((*targets)[i]))
            if (Ref<Renderer> renderer = (*targets)[i]->template GetComponent<Renderer>(); Object::op_Implicit(renderer))
                renderer->set_enabled(enabled);
}

// Works on a by-value copy, so the result must be written back through the target's setter. For
// example (0.2, 0.4, 0.6, 1) with alpha 0.5 gives (0.2, 0.4, 0.6, 0.5). The alpha is not clamped
// here.
Color WithAlpha(Color color, float alpha)
{
    color.a = alpha;
    return color;
}
} // namespace

Ref<vxAlphaTransition_RendererMaterial> vxAlphaTransition_RendererMaterial::CreateTransition(Ref<Renderer> a_oRenderer, bool a_bSameMaterialForAllRenderers,
                                                                                               Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    return CreateTransition(One(a_oRenderer), a_bSameMaterialForAllRenderers, a_rGameObject, a_bManageActivation);
}

Ref<vxAlphaTransition_RendererMaterial> vxAlphaTransition_RendererMaterial::CreateTransition(Ref<ListOf<Renderer>> a_oRenderers,
                                                                                               bool a_bSameMaterialForAllRenderers,
                                                                                               Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    // The pointer to member tells the shared template which list to fill, since each kind names
    // its list differently.
    Ref<vxAlphaTransition_RendererMaterial> transition =
        Create(&vxAlphaTransition_RendererMaterial::renderers, a_oRenderers, a_rGameObject, a_bManageActivation);
    // BeforeInitializeTransition reads this flag, so it has to be set before the transition is
    // initialised. Switching it on later leaves no shared material, and the value changes then
    // write no colour.
    transition->sameMaterialForAllRenderers = a_bSameMaterialForAllRenderers;
    return transition;
}

// Puts one material on all live renderers so that a fade step costs a single colour write. It does
// so only in shared mode and only when the first entry is alive, because that entry supplies the
// material.
void vxAlphaTransition_RendererMaterial::BeforeInitializeTransition()
{
    // Cleared before the early return, so that a repeated initialisation cannot keep fading the
    // material of an earlier one.
    m_oSharedMaterialDuplicate = nullptr;
    // A destroyed first renderer has no material to copy.
    if (!sameMaterialForAllRenderers || renderers->get_Count() == 0 || !Object::op_Implicit((*renderers)[0]))
        return;
    // The first renderer's material replaces whatever the other renderers were using, and nothing
    // in this class puts their own materials back.
    m_oSharedMaterialDuplicate = (*renderers)[0]->get_material();
    // Starts at 0, so the first renderer is also pointed at the material that the fade will
    // change.
    for (int32_t i = 0; i < renderers->get_Count(); ++i)
        if (Object::op_Implicit((*renderers)[i]))
            (*renderers)[i]->set_sharedMaterial(m_oSharedMaterialDuplicate);
}

// The targets are renderers themselves, so they are switched directly, with no component lookup as
// in EnableRenderers.
void vxAlphaTransition_RendererMaterial::ActivateRenderers(bool a_bActivate)
{
    for (int32_t i = 0; i < renderers->get_Count(); ++i)
        if (Object::op_Implicit((*renderers)[i]))
            (*renderers)[i]->set_enabled(a_bActivate);
}

// Takes one of three paths after the activation step: one write to the shared material, no write
// when shared mode has no live material, or one write per live renderer.
void vxAlphaTransition_RendererMaterial::OnInterpolatedValueChange(float a_fInterpolatedValue)
{
    // The test is strict: 0 and below switch rendering off, while 0.01 already switches it on. It
    // stands ahead of the returns below, so shared mode gets the switching too, even without a
    // material.
    if (manageActivation)
        ActivateRenderers(a_fInterpolatedValue > 0.0F);
    if (sameMaterialForAllRenderers && Object::op_Implicit(m_oSharedMaterialDuplicate))
    {
        // The colour is read afresh at each step, so a change of red, green or blue made elsewhere
        // during the fade survives.
        m_oSharedMaterialDuplicate->set_color(WithAlpha(m_oSharedMaterialDuplicate->get_color(), a_fInterpolatedValue));
        return;
    }
    // Shared mode whose material was never set up or has been destroyed ends here; without this
    // return it would fall into the loop and fade each renderer's own material instead.
    if (sameMaterialForAllRenderers)
        return;
    for (int32_t i = 0; i < renderers->get_Count(); ++i)
        if (Object::op_Implicit((*renderers)[i]))
        {
            // Held in a local so that the colour is read from and written to the same material
            // object.
            Ref<QuarnEngine::Material> material = (*renderers)[i]->get_material();
            material->set_color(WithAlpha(material->get_color(), a_fInterpolatedValue));
        }
}

Ref<vxAlphaTransition_SpriteRenderer> vxAlphaTransition_SpriteRenderer::CreateTransition(Ref<SpriteRenderer> a_oSpriteRenderer,
                                                                                           Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    return CreateTransition(One(a_oSpriteRenderer), a_rGameObject, a_bManageActivation);
}

Ref<vxAlphaTransition_SpriteRenderer> vxAlphaTransition_SpriteRenderer::CreateTransition(Ref<ListOf<SpriteRenderer>> oSpriteRenderers,
                                                                                           Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    // Sprites need no extra setup, so what Create returns is ready to hand out.
    return Create(&vxAlphaTransition_SpriteRenderer::sprites, oSpriteRenderers, a_rGameObject, a_bManageActivation);
}

// Switches the sprite renderer components and not their game objects, so other components on those
// objects keep running.
void vxAlphaTransition_SpriteRenderer::ActivateSpriteRendereres(bool a_bActivate)
{
    for (int32_t i = 0; i < sprites->get_Count(); ++i)
        if (Object::op_Implicit((*sprites)[i]))
            (*sprites)[i]->set_enabled(a_bActivate);
}

// The colour belongs to the sprite renderer itself, so no material is fetched or replaced and
// sprites sharing a material can fade separately. Rendering is switched first: a step from 0 to
// 0.1 enables the sprite and then gives it alpha 0.1.
void vxAlphaTransition_SpriteRenderer::OnInterpolatedValueChange(float a_fInterpolatedValue)
{
    if (manageActivation)
        ActivateSpriteRendereres(a_fInterpolatedValue > 0.0F);
    for (int32_t i = 0; i < sprites->get_Count(); ++i)
        if (Object::op_Implicit((*sprites)[i]))
            (*sprites)[i]->set_color(WithAlpha((*sprites)[i]->get_color(), a_fInterpolatedValue));
}

Ref<vxAlphaTransition_TextMesh> vxAlphaTransition_TextMesh::CreateTransition(Ref<TextMesh> a_oTextMesh, Ref<GameObject> a_rGameObject,
                                                                               bool a_bManageActivation)
{
    return CreateTransition(One(a_oTextMesh), a_rGameObject, a_bManageActivation);
}

Ref<vxAlphaTransition_TextMesh> vxAlphaTransition_TextMesh::CreateTransition(Ref<ListOf<TextMesh>> a_oTextMeshes, Ref<GameObject> a_rGameObject,
                                                                               bool a_bManageActivation)
{
    return Create(&vxAlphaTransition_TextMesh::textMeshes, a_oTextMeshes, a_rGameObject, a_bManageActivation);
}

// A text mesh holds the text and its colour but is drawn by a renderer on the same object, so the
// switch goes through that renderer.
void vxAlphaTransition_TextMesh::ActivateTextMeshes(bool a_bActivate) { EnableRenderers(textMeshes, a_bActivate); }

// The alpha goes into the text mesh's own colour; its renderer is involved only when
// manageActivation is set. A target without a renderer therefore still has its colour updated.
void vxAlphaTransition_TextMesh::OnInterpolatedValueChange(float a_fInterpolatedValue)
{
    if (manageActivation)
        ActivateTextMeshes(a_fInterpolatedValue > 0.0F);
    for (int32_t i = 0; i < textMeshes->get_Count(); ++i)
        if (Object::op_Implicit((*textMeshes)[i]))
            (*textMeshes)[i]->set_color(WithAlpha((*textMeshes)[i]->get_color(), a_fInterpolatedValue));
}

Ref<vxAlphaTransition_TextMeshColor> vxAlphaTransition_TextMeshColor::CreateTransition(Ref<vxTextMeshColor> a_rTextMeshColor,
                                                                                         Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    return CreateTransition(One(a_rTextMeshColor), a_rGameObject, a_bManageActivation);
}

Ref<vxAlphaTransition_TextMeshColor> vxAlphaTransition_TextMeshColor::CreateTransition(Ref<ListOf<vxTextMeshColor>> a_oTextMeshColors,
                                                                                         Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    return Create(&vxAlphaTransition_TextMeshColor::textMeshColors, a_oTextMeshColors, a_rGameObject, a_bManageActivation);
}

// The colour component does no drawing that could be switched here, so the renderer beside it on
// the same object is enabled or disabled.
void vxAlphaTransition_TextMeshColor::ActivateRenderers(bool a_bActivate) { EnableRenderers(textMeshColors, a_bActivate); }

void vxAlphaTransition_TextMeshColor::OnInterpolatedValueChange(float a_fInterpolatedValue)
{
    if (manageActivation)
        ActivateRenderers(a_fInterpolatedValue > 0.0F);
    // The Color property of the component is read and written in place of the text mesh's colour,
    // so the component stays the owner of the value.
    for (int32_t i = 0; i < textMeshColors->get_Count(); ++i)
        if (Object::op_Implicit((*textMeshColors)[i]))
            (*textMeshColors)[i]->set_Color(WithAlpha((*textMeshColors)[i]->get_Color(), a_fInterpolatedValue));
}

Ref<vxAlphaTransition_VertexColor> vxAlphaTransition_VertexColor::CreateTransition(Ref<vxVertexColor> a_rVertexColor, Ref<GameObject> a_rGameObject,
                                                                                     bool a_bManageActivation)
{
    return CreateTransition(One(a_rVertexColor), a_rGameObject, a_bManageActivation);
}

Ref<vxAlphaTransition_VertexColor> vxAlphaTransition_VertexColor::CreateTransition(Ref<ListOf<vxVertexColor>> a_oVertexColors,
                                                                                     Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    return Create(&vxAlphaTransition_VertexColor::vertexColors, a_oVertexColors, a_rGameObject, a_bManageActivation);
}

// Goes through the renderer on the target's object, as the text mesh kinds do.
void vxAlphaTransition_VertexColor::ActivateRenderers(bool a_bActivate) { EnableRenderers(vertexColors, a_bActivate); }

void vxAlphaTransition_VertexColor::OnInterpolatedValueChange(float a_fInterpolatedValue)
{
    if (manageActivation)
        ActivateRenderers(a_fInterpolatedValue > 0.0F);
    for (int32_t i = 0; i < vertexColors->get_Count(); ++i)
        if (Ref<vxVertexColor> target = (*vertexColors)[i]; Object::op_Implicit(target))
        {
            // This colour is a plain field, so storing it runs no code of the component.
            target->vertexColor = WithAlpha(target->vertexColor, a_fInterpolatedValue);
            // Has to follow the assignment: the component is asked to bring its colour up to date,
            // and called earlier it would still see the previous alpha.
            target->UpdateColorIfNeeded();
        }
}
} // namespace vx

// Finds the canvas renderer once for play mode, and removes the component when there is nothing
// for it to drive.
void CanvasRendererAlpha::Awake()
{
    // ExecuteInEditMode lets this run in the editor as well. Without the test, a component placed
    // on an object that has no canvas renderer yet would reach the Destroy call there.
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    canvasRenderer = GetComponent<QuarnEngine::CanvasRenderer>();
    if (!Object::op_Implicit(canvasRenderer))
        Object::Destroy(this);
}

// Writes alpha on every pass, not just when it changes, so an animated or edited field takes
// effect and an alpha set earlier in the frame by other code is overwritten.
void CanvasRendererAlpha::LateUpdate()
{
    if (!QuarnEngine::Application::get_isPlaying())
    {
        // Awake stores nothing outside play mode, so the lookup is repeated here, which also picks
        // up a canvas renderer added or removed while editing.
        canvasRenderer = GetComponent<QuarnEngine::CanvasRenderer>();
        if (!Object::op_Implicit(canvasRenderer))
            return;
    }
    // Destroyed at the end of the frame in which Awake found none.
    if (Object::op_Implicit(canvasRenderer))
        canvasRenderer->SetAlpha(alpha);
}

// Copies the whole colour, alpha included, in one direction. Both references must be assigned
// before this runs, and LateUpdate runs it each frame.
void LinkCanvasRenderersColor::UpdateLink() { canvasTo->SetColor(canvasFrom->GetColor()); }

// Registers the class under string names with the builder. Names and signatures here have to be
// kept in step with the class declaration when a member is added, renamed or given other
// parameters.
OXBIND_DEFINE_CLASS(vx, vxAlphaTransition_RendererMaterial)
void vx::vxAlphaTransition_RendererMaterial::Bind(ClassBuilder<vxAlphaTransition_RendererMaterial>& c)
{
    using Self = vxAlphaTransition_RendererMaterial;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Alpha/vxAlphaTransition_RendererMaterial"_s);
    c.Field("renderers", &Self::renderers);
    c.Field("sameMaterialForAllRenderers", &Self::sameMaterialForAllRenderers);
    c.Field("manageActivation", &Self::manageActivation);
    // Runtime state that BeforeInitializeTransition rebuilds, so it is kept out of the saved data.
    c.Field("m_oSharedMaterialDuplicate", &Self::m_oSharedMaterialDuplicate, Access::Private).NotSerialized();
    // Both factories share one name, so the signature picks the function. A default argument is
    // not part of a function's type, which is why the trailing bool is spelled out.
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<Renderer>, bool, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<ListOf<Renderer>>, bool, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Override("BeforeInitializeTransition", &Self::BeforeInitializeTransition, Access::Protected);
    // The signature is given because the class also brings the base's functions of this name into
    // scope, and the bare name could then stand for several.
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&Self::OnInterpolatedValueChange), Access::Protected);
    c.Method("ActivateRenderers", &Self::ActivateRenderers, Access::Private);
}

// No private field is registered, as this kind keeps no state besides its target list and the
// flag.
OXBIND_DEFINE_CLASS(vx, vxAlphaTransition_SpriteRenderer)
void vx::vxAlphaTransition_SpriteRenderer::Bind(ClassBuilder<vxAlphaTransition_SpriteRenderer>& c)
{
    using Self = vxAlphaTransition_SpriteRenderer;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Alpha/vxAlphaTransition_SpriteRenderer"_s);
    c.Field("sprites", &Self::sprites);
    c.Field("manageActivation", &Self::manageActivation);
    // Registered like the renderer factories but without the shared-material bool, which exists
    // only for that kind.
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<SpriteRenderer>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<ListOf<SpriteRenderer>>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&Self::OnInterpolatedValueChange), Access::Protected);
    c.Method("ActivateSpriteRendereres", &Self::ActivateSpriteRendereres, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxAlphaTransition_TextMesh)
void vx::vxAlphaTransition_TextMesh::Bind(ClassBuilder<vxAlphaTransition_TextMesh>& c)
{
    using Self = vxAlphaTransition_TextMesh;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Alpha/vxAlphaTransition_TextMesh"_s);
    c.Field("textMeshes", &Self::textMeshes);
    c.Field("manageActivation", &Self::manageActivation);
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<TextMesh>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<ListOf<TextMesh>>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&Self::OnInterpolatedValueChange), Access::Protected);
    // The public fields and factories are open to callers, whereas this helper is registered as
    // private because the value change is what drives it.
    c.Method("ActivateTextMeshes", &Self::ActivateTextMeshes, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxAlphaTransition_TextMeshColor)
void vx::vxAlphaTransition_TextMeshColor::Bind(ClassBuilder<vxAlphaTransition_TextMeshColor>& c)
{
    using Self = vxAlphaTransition_TextMeshColor;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Alpha/vxAlphaTransition_TextMeshColor"_s);
    c.Field("textMeshColors", &Self::textMeshColors);
    c.Field("manageActivation", &Self::manageActivation);
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<vxTextMeshColor>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<ListOf<vxTextMeshColor>>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&Self::OnInterpolatedValueChange), Access::Protected);
    // ActivateRenderers is also a method of the material and vertex-colour kinds; each
    // registration refers to its own class through Self.
    c.Method("ActivateRenderers", &Self::ActivateRenderers, Access::Private);
}

// The targets' vertexColor field is not registered here, since it belongs to the target component
// and not to the transition.
OXBIND_DEFINE_CLASS(vx, vxAlphaTransition_VertexColor)
void vx::vxAlphaTransition_VertexColor::Bind(ClassBuilder<vxAlphaTransition_VertexColor>& c)
{
    using Self = vxAlphaTransition_VertexColor;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Alpha/vxAlphaTransition_VertexColor"_s);
    c.Field("vertexColors", &Self::vertexColors);
    c.Field("manageActivation", &Self::manageActivation);
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<vxVertexColor>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<Self>(Ref<ListOf<vxVertexColor>>, Ref<GameObject>, bool)>(&Self::CreateTransition));
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&Self::OnInterpolatedValueChange), Access::Protected);
    c.Method("ActivateRenderers", &Self::ActivateRenderers, Access::Private);
}

// The empty first argument stands where the other classes give their namespace, because this class
// is declared at global scope.
OXBIND_DEFINE_CLASS(, CanvasRendererAlpha)
void CanvasRendererAlpha::Bind(ClassBuilder<CanvasRendererAlpha>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/UI/CanvasRendererAlpha"_s);
    // Makes the alpha visible while editing, and is the reason both Awake and LateUpdate ask
    // whether the application is playing.
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("alpha", &CanvasRendererAlpha::alpha);
    // Found again by Awake or LateUpdate, so there is no need to save it.
    c.Field("canvasRenderer", &CanvasRendererAlpha::canvasRenderer, Access::Private).NotSerialized();
    c.Method("Awake", &CanvasRendererAlpha::Awake, Access::Private);
    c.Method("LateUpdate", &CanvasRendererAlpha::LateUpdate, Access::Private);
}

OXBIND_DEFINE_CLASS(, LinkCanvasRenderersColor)
void LinkCanvasRenderersColor::Bind(ClassBuilder<LinkCanvasRenderersColor>& c)
{
    // There is no ExecuteInEditMode here, unlike CanvasRendererAlpha, so in the editor the colour
    // follows only when something calls the public UpdateLink.
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/UI/LinkCanvasRenderersColor"_s);
    c.Field("canvasFrom", &LinkCanvasRenderersColor::canvasFrom);
    c.Field("canvasTo", &LinkCanvasRenderersColor::canvasTo);
    c.Method("UpdateLink", &LinkCanvasRenderersColor::UpdateLink);
    c.Method("LateUpdate", &LinkCanvasRenderersColor::LateUpdate, Access::Private);
}
