// Alpha transitions: float interpolations whose value is the alpha of every target's colour (renderer
// materials, sprite renderers, text meshes, text-mesh colour and vertex-colour components), optionally
// switching the targets' rendering off at alpha 0. With them, CanvasRendererAlpha holds a canvas
// renderer at one alpha and LinkCanvasRenderersColor copies one canvas renderer's colour to another.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Scripts/VX/TextMesh/vxTextMeshColor.h"
#include "Scripts/VX/Transition/vxInterpolation.h"

namespace vx
{
using Oxbind::Ref;
// An alias for the engine-side list type. Template arguments are deduced through it, so the
// helpers in the source can take a list of any target type.
template <class T>
using ListOf = System::Collections::Generic::List<T>;

// Fades renderers through their materials. It is the one kind here with a choice between a
// material for each renderer and a single one for the whole group.
class vxAlphaTransition_RendererMaterial : public vxFloatInterpolation
{
    OXBIND_CLASS(vxAlphaTransition_RendererMaterial, vxFloatInterpolation)
public:
    // Created along with the object, so the factories can append at once. Entries may die during a
    // fade and are then skipped, not removed.
    Ref<ListOf<QuarnEngine::Renderer>> renderers = Oxbind::New<ListOf<QuarnEngine::Renderer>>();
    // When true, the first renderer's material is put on the whole group at initialisation, so the
    // others lose their own look. The first entry must be alive at that moment.
    bool sameMaterialForAllRenderers = false;
    // When true, rendering is off at values of 0 or less and on above 0. When false, the enabled
    // state is never touched by the transition.
    bool manageActivation = false;

    // The shared-material flag has no default and stands before the game object, so a caller must
    // decide it, while a_bManageActivation may be left out.
    static Ref<vxAlphaTransition_RendererMaterial> CreateTransition(Ref<QuarnEngine::Renderer> a_oRenderer, bool a_bSameMaterialForAllRenderers,
                                                                    Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);
    static Ref<vxAlphaTransition_RendererMaterial> CreateTransition(Ref<ListOf<QuarnEngine::Renderer>> a_oRenderers, bool a_bSameMaterialForAllRenderers,
                                                                    Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    // Sets up or clears the shared material, and must have run before the values arrive when
    // sameMaterialForAllRenderers is set.
    void BeforeInitializeTransition() override;
    // An override hides the base's other functions of the same name; the using-declaration below
    // keeps them callable on this class.
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;

private:
    // Null outside shared mode, and also in shared mode when the list was empty or its first
    // renderer was dead at initialisation.
    Ref<QuarnEngine::Material> m_oSharedMaterialDuplicate;
    void ActivateRenderers(bool a_bActivate);
};

// Fades sprites through the colour of the sprite renderer, so it needs no material handling and no
// preparing step.
class vxAlphaTransition_SpriteRenderer : public vxFloatInterpolation
{
    OXBIND_CLASS(vxAlphaTransition_SpriteRenderer, vxFloatInterpolation)
public:
    // The same sprite may be listed twice without harm to the result, since the alpha is assigned
    // and not multiplied.
    Ref<ListOf<QuarnEngine::SpriteRenderer>> sprites = Oxbind::New<ListOf<QuarnEngine::SpriteRenderer>>();
    bool manageActivation = false;

    static Ref<vxAlphaTransition_SpriteRenderer> CreateTransition(Ref<QuarnEngine::SpriteRenderer> a_oSpriteRenderer,
                                                                  Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);
    static Ref<vxAlphaTransition_SpriteRenderer> CreateTransition(Ref<ListOf<QuarnEngine::SpriteRenderer>> oSpriteRenderers,
                                                                  Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;

private:
    // Acts on the enabled flag of the listed components, not on the activity of their objects.
    void ActivateSpriteRendereres(bool a_bActivate);
};

// Fades text through the text mesh's colour and switches the renderer found on the same object.
class vxAlphaTransition_TextMesh : public vxFloatInterpolation
{
    OXBIND_CLASS(vxAlphaTransition_TextMesh, vxFloatInterpolation)
public:
    Ref<ListOf<QuarnEngine::TextMesh>> textMeshes = Oxbind::New<ListOf<QuarnEngine::TextMesh>>();
    bool manageActivation = false;

    static Ref<vxAlphaTransition_TextMesh> CreateTransition(Ref<QuarnEngine::TextMesh> a_oTextMesh, Ref<QuarnEngine::GameObject> a_rGameObject,
                                                            bool a_bManageActivation = false);
    static Ref<vxAlphaTransition_TextMesh> CreateTransition(Ref<ListOf<QuarnEngine::TextMesh>> a_oTextMeshes,
                                                            Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;

private:
    // Has an effect only on live text meshes whose object carries a renderer.
    void ActivateTextMeshes(bool a_bActivate);
};

// Like the text mesh kind, but writes to the component that holds the text's colour.
class vxAlphaTransition_TextMeshColor : public vxFloatInterpolation
{
    OXBIND_CLASS(vxAlphaTransition_TextMeshColor, vxFloatInterpolation)
public:
    Ref<ListOf<vxTextMeshColor>> textMeshColors = Oxbind::New<ListOf<vxTextMeshColor>>();
    bool manageActivation = false;

    static Ref<vxAlphaTransition_TextMeshColor> CreateTransition(Ref<vxTextMeshColor> a_rTextMeshColor, Ref<QuarnEngine::GameObject> a_rGameObject,
                                                                 bool a_bManageActivation = false);
    static Ref<vxAlphaTransition_TextMeshColor> CreateTransition(Ref<ListOf<vxTextMeshColor>> a_oTextMeshColors,
                                                                 Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;

private:
    void ActivateRenderers(bool a_bActivate);
};

// Fades the colour held by a vertex-colour component and then asks that component to apply it, a
// second step the other kinds do not need.
class vxAlphaTransition_VertexColor : public vxFloatInterpolation
{
    OXBIND_CLASS(vxAlphaTransition_VertexColor, vxFloatInterpolation)
public:
    Ref<ListOf<vxVertexColor>> vertexColors = Oxbind::New<ListOf<vxVertexColor>>();
    bool manageActivation = false;

    static Ref<vxAlphaTransition_VertexColor> CreateTransition(Ref<vxVertexColor> a_rVertexColor, Ref<QuarnEngine::GameObject> a_rGameObject,
                                                               bool a_bManageActivation = false);
    static Ref<vxAlphaTransition_VertexColor> CreateTransition(Ref<ListOf<vxVertexColor>> a_oVertexColors,
                                                               Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;

private:
    void ActivateRenderers(bool a_bActivate);
};
} // namespace vx

// Holds a canvas renderer on the same object at a fixed or animated alpha, both in play mode and
// while editing.
class CanvasRendererAlpha : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(CanvasRendererAlpha, QuarnEngine::MonoBehaviour)
public:
    // Starts fully opaque. The value is passed on as it is, without clamping.
    float alpha = 1.0F;

private:
    // Cached by Awake in play mode and looked up on each pass in the editor.
    Oxbind::Ref<QuarnEngine::CanvasRenderer> canvasRenderer;
    void Awake();
    void LateUpdate();
};

// A one-way link: changes made directly to canvasTo are replaced at the next LateUpdate.
class LinkCanvasRenderersColor : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LinkCanvasRenderersColor, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<QuarnEngine::CanvasRenderer> canvasFrom;
    Oxbind::Ref<QuarnEngine::CanvasRenderer> canvasTo;
    void UpdateLink();

private:
    // Runs late so that colour changes made during the frame's Update calls are copied in the same
    // frame.
    void LateUpdate() { UpdateLink(); }
};
