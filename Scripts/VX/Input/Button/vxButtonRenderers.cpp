#include "Scripts/VX/Input/Button/vxButtonRenderers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Color;
using QuarnEngine::Object;

namespace vx
{
namespace
{
Ref<vxButton::OnButtonDelegate> Handler(vxButtonRenderer* self, void (vxButtonRenderer::*fn)())
{
    return Oxbind::NewDelegate<vxButton::OnButtonDelegate>(self, fn);
}

// The new red, green and blue; the old alpha when it is kept.
Color Blend(Color a_oNew, Color a_oCurrent, bool a_bKeepAlpha)
{
    if (a_bKeepAlpha)
        a_oNew.a = a_oCurrent.a;
    return a_oNew;
}

template <class T>
void ResolveOnThisObject(QuarnEngine::Component& self, Ref<T>& target)
{
    if (Object::op_Equality(target, nullptr))
        target = self.GetComponent<T>();
}
} // namespace

void vxButtonRenderer::OnEnable()
{
    if (Object::op_Implicit(button))
        Initialize();
}

void vxButtonRenderer::Initialize()
{
    if (button->get_enabled())
    {
        if (button->get_Pressed())
            OnDown();
        else
        {
            m_bWaitForDown = false;
            SetUp();
        }
    }
    button->onUp = System::Delegate::Combine(button->onUp, Handler(this, &vxButtonRenderer::OnUp));
    button->onDown = System::Delegate::Combine(button->onDown, Handler(this, &vxButtonRenderer::OnDown));
}

void vxButtonRenderer::OnDisable()
{
    if (Object::op_Implicit(button))
        Terminate();
}

void vxButtonRenderer::Terminate()
{
    button->onUp = System::Delegate::Remove(button->onUp, Handler(this, &vxButtonRenderer::OnUp));
    button->onDown = System::Delegate::Remove(button->onDown, Handler(this, &vxButtonRenderer::OnDown));
}

void vxButtonRenderer::OnDown()
{
    if (downDelay <= 0.0F)
    {
        m_bWaitForDown = false;
        SetDown();
        return;
    }
    m_bWaitForDown = true;
    m_fWaitTimeRemainingBeforeDown = downDelay;
}

void vxButtonRenderer::OnUp()
{
    m_bWaitForDown = false;
    SetUp();
}

void vxButtonRenderer::Update()
{
    if (!m_bWaitForDown)
        return;
    m_fWaitTimeRemainingBeforeDown -= QuarnEngine::Time::get_deltaTime();
    if (m_fWaitTimeRemainingBeforeDown <= 0.0F)
    {
        m_bWaitForDown = false;
        SetDown();
    }
}

void vxButtonRenderer_GameObjectActivation::Activate(Objects a_rGameObjects, bool a_bActivate)
{
    if (a_rGameObjects == nullptr)
        return;
    for (const Ref<QuarnEngine::GameObject>& object : *a_rGameObjects)
        if (Object::op_Implicit(object))
            object->SetActive(a_bActivate);
}

void vxButtonRenderer_GameObjectActivation::SetUp()
{
    Activate(activateOnDown, false);
    Activate(activateOnUp, true);
}

void vxButtonRenderer_GameObjectActivation::SetDown()
{
    Activate(activateOnUp, false);
    Activate(activateOnDown, true);
}

void vxButtonRenderer_Material::SetUp()
{
    if (Object::op_Implicit(buttonRenderer))
        buttonRenderer->set_material(up);
}

void vxButtonRenderer_Material::SetDown()
{
    if (Object::op_Implicit(buttonRenderer))
        buttonRenderer->set_material(down);
}

// The kinds that look their target up in Start resolve it here too: the first Initialize (from
// OnEnable) comes before Start.
void vxButtonRenderer_MaterialColor::Initialize()
{
    if (Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<QuarnEngine::SpriteRenderer>();
    vxButtonRenderer::Initialize();
}

void vxButtonRenderer_MaterialColor::Start()
{
    if (Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<QuarnEngine::SpriteRenderer>();
}

void vxButtonRenderer_MaterialColor::SetColor(Color a_oColor)
{
    if (!Object::op_Implicit(spriteRenderer))
        return;
    Ref<QuarnEngine::Material> material = spriteRenderer->get_material();
    material->set_color(Blend(a_oColor, material->get_color(), dontControlAlpha));
}

void vxButtonRenderer_SpriteColor::Initialize()
{
    ResolveOnThisObject(*this, spriteRenderer);
    vxButtonRenderer::Initialize();
}

void vxButtonRenderer_SpriteColor::Start() { ResolveOnThisObject(*this, spriteRenderer); }

void vxButtonRenderer_SpriteColor::SetColor(Color a_oColor)
{
    if (Object::op_Implicit(spriteRenderer))
        spriteRenderer->set_color(Blend(a_oColor, spriteRenderer->get_color(), dontControlAlpha));
}

void vxButtonRenderer_SpriteTexture::Initialize()
{
    ResolveOnThisObject(*this, spriteRenderer);
    vxButtonRenderer::Initialize();
}

void vxButtonRenderer_SpriteTexture::Start() { ResolveOnThisObject(*this, spriteRenderer); }

void vxButtonRenderer_SpriteTexture::SetSprite(Ref<QuarnEngine::Sprite> a_rSprite)
{
    if (Object::op_Implicit(spriteRenderer))
        spriteRenderer->set_sprite(a_rSprite);
}

void vxButtonRenderer_TextColor::Initialize()
{
    ResolveOnThisObject(*this, textMesh);
    vxButtonRenderer::Initialize();
}

void vxButtonRenderer_TextColor::Start() { ResolveOnThisObject(*this, textMesh); }

void vxButtonRenderer_TextColor::SetColor(Color a_oColor)
{
    if (Object::op_Implicit(textMesh))
        textMesh->set_color(Blend(a_oColor, textMesh->get_color(), dontControlAlpha));
}

void vxButtonRenderer_Texture::Initialize()
{
    if (Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<QuarnEngine::SpriteRenderer>();
    vxButtonRenderer::Initialize();
}

void vxButtonRenderer_Texture::Start()
{
    if (Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<QuarnEngine::SpriteRenderer>();
}

void vxButtonRenderer_Texture::SetSprite(Ref<QuarnEngine::Texture> a_rSprite)
{
    if (Object::op_Implicit(spriteRenderer))
        spriteRenderer->get_material()->set_mainTexture(a_rSprite);
}

void vxButtonRenderer_VertexColorComponent::Awake() { m_rButtonVertexColor = GetComponent<vxVertexColor>(); }

void vxButtonRenderer_VertexColorComponent::SetColor(Color a_oColor)
{
    if (Object::op_Implicit(m_rButtonVertexColor))
        m_rButtonVertexColor->set_VertexColor(Blend(a_oColor, m_rButtonVertexColor->get_VertexColor(), dontControlAlpha));
}

void vxButtonRenderer_VertexColorComponentIntensity::Awake() { m_rButtonVertexColor = GetComponent<vxVertexColor>(); }

void vxButtonRenderer_VertexColorComponentIntensity::SetUp()
{
    if (Object::op_Implicit(m_rButtonVertexColor))
        m_rButtonVertexColor->set_Intensity(intensityUp);
}

void vxButtonRenderer_VertexColorComponentIntensity::SetDown()
{
    if (Object::op_Implicit(m_rButtonVertexColor))
        m_rButtonVertexColor->set_Intensity(intensityDown);
}

void vxButtonRenderer_VertexColorIntensity::Awake() { m_rButtonMeshFilter = GetComponent<QuarnEngine::MeshFilter>(); }

void vxButtonRenderer_VertexColorIntensity::SetUp()
{
    if (Object::op_Implicit(m_rButtonMeshFilter))
        vxMeshColorUtility::SetVertexColorIntensity(m_rButtonMeshFilter->get_mesh(), intensityUp);
}

void vxButtonRenderer_VertexColorIntensity::SetDown()
{
    if (Object::op_Implicit(m_rButtonMeshFilter))
        vxMeshColorUtility::SetVertexColorIntensity(m_rButtonMeshFilter->get_mesh(), intensityDown);
}

void vxButtonRenderer_TextMeshColor::SetColor(Color a_oColor)
{
    if (Object::op_Implicit(textMeshColor))
        textMeshColor->set_Color(Blend(a_oColor, textMeshColor->get_Color(), dontControlAlpha));
}

void vxButtonRenderer_VertexColor::SetUp()
{
    if (Object::op_Implicit(buttonVertexColor))
        buttonVertexColor->set_VertexColor(up);
}

void vxButtonRenderer_VertexColor::SetDown()
{
    if (Object::op_Implicit(buttonVertexColor))
        buttonVertexColor->set_VertexColor(down);
}
} // namespace vx

namespace
{
template <class R>
void Menu(ClassBuilder<R>& c, const char* name)
{
    c.template Attribute<QuarnEngine::AddComponentMenu>(System::String::New((std::string("VX/Input/Button/Renderer/") + name).c_str()));
}
} // namespace

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer)
void vx::vxButtonRenderer::Bind(ClassBuilder<vxButtonRenderer>& c)
{
    using R = vxButtonRenderer;
    c.Abstract();
    Menu(c, "vxButtonRenderer");
    c.Field("button", &R::button);
    c.Field("downDelay", &R::downDelay);
    c.Field("m_bWaitForDown", &R::m_bWaitForDown, Access::Private).NotSerialized();
    c.Field("m_fWaitTimeRemainingBeforeDown", &R::m_fWaitTimeRemainingBeforeDown);
    c.Abstract("SetUp", &R::SetUp, Access::Protected);
    c.Abstract("SetDown", &R::SetDown, Access::Protected);
    c.Virtual("OnEnable", &R::OnEnable, Access::Protected);
    c.Virtual("OnDisable", &R::OnDisable, Access::Protected);
    c.Virtual("Update", &R::Update, Access::Protected);
    c.Virtual("Initialize", &R::Initialize);
    c.Method("Terminate", &R::Terminate);
    c.Method("AfterRuntimeCreation", &R::AfterRuntimeCreation);
    c.Method("OnDown", &R::OnDown);
    c.Method("OnUp", &R::OnUp);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_Template)
void vx::vxButtonRenderer_Template::Bind(ClassBuilder<vxButtonRenderer_Template>& c)
{
    using R = vxButtonRenderer_Template;
    Menu(c, "vxButtonRenderer_Template");
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_GameObjectActivation)
void vx::vxButtonRenderer_GameObjectActivation::Bind(ClassBuilder<vxButtonRenderer_GameObjectActivation>& c)
{
    using R = vxButtonRenderer_GameObjectActivation;
    Menu(c, "vxButtonRenderer_GameObjectActivation");
    c.Field("activateOnUp", &R::activateOnUp);
    c.Field("activateOnDown", &R::activateOnDown);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Method("Activate", &R::Activate, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_Material)
void vx::vxButtonRenderer_Material::Bind(ClassBuilder<vxButtonRenderer_Material>& c)
{
    using R = vxButtonRenderer_Material;
    Menu(c, "vxButtonRenderer_Material");
    c.Field("buttonRenderer", &R::buttonRenderer);
    c.Field("up", &R::up);
    c.Field("down", &R::down);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_MaterialColor)
void vx::vxButtonRenderer_MaterialColor::Bind(ClassBuilder<vxButtonRenderer_MaterialColor>& c)
{
    using R = vxButtonRenderer_MaterialColor;
    Menu(c, "vxButtonRenderer_MaterialColor");
    c.Field("spriteRenderer", &R::spriteRenderer);
    c.Field("colorUp", &R::colorUp);
    c.Field("colorDown", &R::colorDown);
    c.Field("dontControlAlpha", &R::dontControlAlpha);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Override("Initialize", &R::Initialize);
    c.Method("SetColor", &R::SetColor, Access::Private);
    c.Method("Start", &R::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_SpriteColor)
void vx::vxButtonRenderer_SpriteColor::Bind(ClassBuilder<vxButtonRenderer_SpriteColor>& c)
{
    using R = vxButtonRenderer_SpriteColor;
    Menu(c, "vxButtonRenderer_SpriteColor");
    c.Field("spriteRenderer", &R::spriteRenderer);
    c.Field("colorUp", &R::colorUp);
    c.Field("colorDown", &R::colorDown);
    c.Field("dontControlAlpha", &R::dontControlAlpha);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Override("Initialize", &R::Initialize);
    c.Method("SetColor", &R::SetColor, Access::Private);
    c.Method("Start", &R::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_SpriteTexture)
void vx::vxButtonRenderer_SpriteTexture::Bind(ClassBuilder<vxButtonRenderer_SpriteTexture>& c)
{
    using R = vxButtonRenderer_SpriteTexture;
    Menu(c, "vxButtonRenderer_SpriteTexture");
    c.Field("spriteRenderer", &R::spriteRenderer);
    c.Field("spriteUp", &R::spriteUp);
    c.Field("spriteDown", &R::spriteDown);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Override("Initialize", &R::Initialize);
    c.Method("SetSprite", &R::SetSprite, Access::Private);
    c.Method("Start", &R::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_TextColor)
void vx::vxButtonRenderer_TextColor::Bind(ClassBuilder<vxButtonRenderer_TextColor>& c)
{
    using R = vxButtonRenderer_TextColor;
    Menu(c, "vxButtonRenderer_TextColor");
    c.Field("textMesh", &R::textMesh);
    c.Field("colorUp", &R::colorUp);
    c.Field("colorDown", &R::colorDown);
    c.Field("dontControlAlpha", &R::dontControlAlpha);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Override("Initialize", &R::Initialize);
    c.Method("SetColor", &R::SetColor, Access::Private);
    c.Method("Start", &R::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_Texture)
void vx::vxButtonRenderer_Texture::Bind(ClassBuilder<vxButtonRenderer_Texture>& c)
{
    using R = vxButtonRenderer_Texture;
    Menu(c, "vxButtonRenderer_Texture");
    c.Field("spriteRenderer", &R::spriteRenderer);
    c.Field("spriteUp", &R::spriteUp);
    c.Field("spriteDown", &R::spriteDown);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Override("Initialize", &R::Initialize);
    c.Method("SetSprite", &R::SetSprite, Access::Private);
    c.Method("Start", &R::Start, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_VertexColorComponent)
void vx::vxButtonRenderer_VertexColorComponent::Bind(ClassBuilder<vxButtonRenderer_VertexColorComponent>& c)
{
    using R = vxButtonRenderer_VertexColorComponent;
    Menu(c, "vxButtonRenderer_VertexColorComponent");
    c.Field("colorUp", &R::colorUp);
    c.Field("colorDown", &R::colorDown);
    c.Field("dontControlAlpha", &R::dontControlAlpha);
    c.Field("m_rButtonVertexColor", &R::m_rButtonVertexColor, Access::Private).NotSerialized();
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Method("SetColor", &R::SetColor, Access::Private);
    c.Method("Awake", &R::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_VertexColorComponentIntensity)
void vx::vxButtonRenderer_VertexColorComponentIntensity::Bind(ClassBuilder<vxButtonRenderer_VertexColorComponentIntensity>& c)
{
    using R = vxButtonRenderer_VertexColorComponentIntensity;
    Menu(c, "vxButtonRenderer_VertexColorComponentIntensity");
    c.Field("intensityUp", &R::intensityUp);
    c.Field("intensityDown", &R::intensityDown);
    c.Field("m_rButtonVertexColor", &R::m_rButtonVertexColor, Access::Private).NotSerialized();
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Method("Awake", &R::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_VertexColorIntensity)
void vx::vxButtonRenderer_VertexColorIntensity::Bind(ClassBuilder<vxButtonRenderer_VertexColorIntensity>& c)
{
    using R = vxButtonRenderer_VertexColorIntensity;
    Menu(c, "vxButtonRenderer_VertexColorIntensity");
    c.Field("intensityUp", &R::intensityUp);
    c.Field("intensityDown", &R::intensityDown);
    c.Field("m_rButtonMeshFilter", &R::m_rButtonMeshFilter, Access::Private).NotSerialized();
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Method("Awake", &R::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_TextMeshColor)
void vx::vxButtonRenderer_TextMeshColor::Bind(ClassBuilder<vxButtonRenderer_TextMeshColor>& c)
{
    using R = vxButtonRenderer_TextMeshColor;
    Menu(c, "vxButtonRenderer_TextMeshColor");
    c.Field("textMeshColor", &R::textMeshColor);
    c.Field("up", &R::up);
    c.Field("down", &R::down);
    c.Field("dontControlAlpha", &R::dontControlAlpha);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
    c.Method("SetColor", &R::SetColor, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxButtonRenderer_VertexColor)
void vx::vxButtonRenderer_VertexColor::Bind(ClassBuilder<vxButtonRenderer_VertexColor>& c)
{
    using R = vxButtonRenderer_VertexColor;
    Menu(c, "vxButtonRenderer_VertexColor");
    c.Field("buttonVertexColor", &R::buttonVertexColor);
    c.Field("up", &R::up);
    c.Field("down", &R::down);
    c.Override("SetUp", &R::SetUp, Access::Protected);
    c.Override("SetDown", &R::SetDown, Access::Protected);
}
