// Button renderers: the up and down looks of a logical button. The base follows the button's down and
// up events (subscribed exactly while enabled) with an optional delay before the down look; each
// variant says what up and down mean for one kind of target.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Scripts/VX/TextMesh/vxTextMeshColor.h"

namespace vx
{
using Oxbind::Ref;

// Abstract base: a variant supplies the two looks, while event handling and the delay stay here.
// OnEnable, OnDisable and Update are virtual, so a variant that overrides one of them replaces the
// base's work unless it also calls the base version.
class vxButtonRenderer : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxButtonRenderer, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    // Wait before the down look; the default of 0 asks for none.
    float downDelay = 0.0F;

private:
    bool m_bWaitForDown = false;

public:
    float m_fWaitTimeRemainingBeforeDown = 0.0F;

    // Overridden by the material colour, sprite colour, sprite texture, text colour and texture
    // variants. The other variants run this version, so a change here reaches them directly and
    // the five only where they call it.
    virtual void Initialize();
    void Terminate();
    // Goes through the virtual call, so a variant's own Initialize runs. There is no guard here
    // against a second call.
    void AfterRuntimeCreation() { Initialize(); }
    void OnDown();
    void OnUp();

protected:
    // Pure virtual: a variant that leaves out either look stays abstract and cannot be
    // instantiated.
    virtual void SetUp() = 0;
    virtual void SetDown() = 0;
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void Update();
};

// Both looks are empty, so this variant is concrete and still gets the base's event handling, but
// draws nothing.
class vxButtonRenderer_Template : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_Template, vxButtonRenderer)
protected:
    void SetUp() override {}
    void SetDown() override {}
};

class vxButtonRenderer_GameObjectActivation : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_GameObjectActivation, vxButtonRenderer)
public:
    using Objects = Ref<Oxbind::Array<QuarnEngine::GameObject>>;
    // Starts as an empty array, not as null. The initializer runs for each construction, so
    // instances do not share an array.
    Objects activateOnUp = Oxbind::Array<QuarnEngine::GameObject>::New(0);
    Objects activateOnDown = Oxbind::Array<QuarnEngine::GameObject>::New(0);

protected:
    void SetUp() override;
    void SetDown() override;

private:
    void Activate(Objects a_rGameObjects, bool a_bActivate);
};

// Holds a whole material for each look. Unlike the colour variants it has no usable defaults, so
// both materials have to be assigned.
class vxButtonRenderer_Material : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_Material, vxButtonRenderer)
public:
    Ref<QuarnEngine::Renderer> buttonRenderer;
    Ref<QuarnEngine::Material> up;
    Ref<QuarnEngine::Material> down;

protected:
    void SetUp() override;
    void SetDown() override;
};

// The colour kinds: both looks go through SetColor.
class vxButtonRenderer_MaterialColor : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_MaterialColor, vxButtonRenderer)
public:
    // Takes a general Renderer despite the field's name; the sprite colour variant below is the
    // one that asks for a SpriteRenderer.
    Ref<QuarnEngine::Renderer> spriteRenderer;
    // Opaque white for up against opaque black for down, so the two defaults already differ.
    QuarnEngine::Color colorUp = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    QuarnEngine::Color colorDown = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 1.0F);
    bool dontControlAlpha = false;
    void Initialize() override;

protected:
    // Reads the field at each call: a colour changed at run time is used from the next SetUp on,
    // not at once.
    void SetUp() override { SetColor(colorUp); }
    void SetDown() override { SetColor(colorDown); }

private:
    void SetColor(QuarnEngine::Color a_oColor);
    void Start();
};

// Same fields and defaults as the material colour variant, but with a SpriteRenderer as target.
// The two share no colour base class, so a change to one has to be repeated in the other.
class vxButtonRenderer_SpriteColor : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_SpriteColor, vxButtonRenderer)
public:
    Ref<QuarnEngine::SpriteRenderer> spriteRenderer;
    QuarnEngine::Color colorUp = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    QuarnEngine::Color colorDown = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 1.0F);
    bool dontControlAlpha = false;
    void Initialize() override;

protected:
    void SetUp() override { SetColor(colorUp); }
    void SetDown() override { SetColor(colorDown); }

private:
    void SetColor(QuarnEngine::Color a_oColor);
    void Start();
};

// The looks differ in which Sprite reference reaches SetSprite; no colour is involved.
class vxButtonRenderer_SpriteTexture : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_SpriteTexture, vxButtonRenderer)
public:
    Ref<QuarnEngine::SpriteRenderer> spriteRenderer;
    Ref<QuarnEngine::Sprite> spriteUp;
    Ref<QuarnEngine::Sprite> spriteDown;
    void Initialize() override;

protected:
    void SetUp() override { SetSprite(spriteUp); }
    void SetDown() override { SetSprite(spriteDown); }

private:
    void SetSprite(Ref<QuarnEngine::Sprite> a_rSprite);
    void Start();
};

// The colour variant for a TextMesh, again a separate copy of the same fields and defaults.
class vxButtonRenderer_TextColor : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_TextColor, vxButtonRenderer)
public:
    Ref<QuarnEngine::TextMesh> textMesh;
    QuarnEngine::Color colorUp = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    QuarnEngine::Color colorDown = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 1.0F);
    bool dontControlAlpha = false;
    void Initialize() override;

protected:
    void SetUp() override { SetColor(colorUp); }
    void SetDown() override { SetColor(colorDown); }

private:
    void SetColor(QuarnEngine::Color a_oColor);
    void Start();
};

// The fields keep sprite names but hold Textures, and the target is a general Renderer, so a
// Sprite cannot be assigned here.
class vxButtonRenderer_Texture : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_Texture, vxButtonRenderer)
public:
    Ref<QuarnEngine::Renderer> spriteRenderer;
    Ref<QuarnEngine::Texture> spriteUp;
    Ref<QuarnEngine::Texture> spriteDown;
    void Initialize() override;

protected:
    void SetUp() override { SetSprite(spriteUp); }
    void SetDown() override { SetSprite(spriteDown); }

private:
    void SetSprite(Ref<QuarnEngine::Texture> a_rSprite);
    void Start();
};

// The target reference is private and has no setter, so it cannot be assigned from outside as the
// public one of vxButtonRenderer_VertexColor can.
class vxButtonRenderer_VertexColorComponent : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_VertexColorComponent, vxButtonRenderer)
public:
    QuarnEngine::Color colorUp = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    QuarnEngine::Color colorDown = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 1.0F);
    bool dontControlAlpha = false;

protected:
    void SetUp() override { SetColor(colorUp); }
    void SetDown() override { SetColor(colorDown); }

private:
    Ref<vxVertexColor> m_rButtonVertexColor;
    void SetColor(QuarnEngine::Color a_oColor);
    void Awake();
};

// Describes each look by one number instead of a colour: by default 0.75 for down against 1.0 for
// up, three quarters of it.
class vxButtonRenderer_VertexColorComponentIntensity : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_VertexColorComponentIntensity, vxButtonRenderer)
public:
    float intensityUp = 1.0F;
    float intensityDown = 0.75F;

protected:
    void SetUp() override;
    void SetDown() override;

private:
    Ref<vxVertexColor> m_rButtonVertexColor;
    void Awake();
};

// Same two intensities as the variant above, but the reference it keeps is a MeshFilter instead of
// a vxVertexColor.
class vxButtonRenderer_VertexColorIntensity : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_VertexColorIntensity, vxButtonRenderer)
public:
    float intensityUp = 1.0F;
    float intensityDown = 0.75F;

protected:
    void SetUp() override;
    void SetDown() override;

private:
    Ref<QuarnEngine::MeshFilter> m_rButtonMeshFilter;
    void Awake();
};

class vxButtonRenderer_TextMeshColor : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_TextMeshColor, vxButtonRenderer)
public:
    Ref<vxTextMeshColor> textMeshColor;
    // Both colours start as transparent black, so up and down are the same until they are set,
    // unlike the white and black defaults above.
    QuarnEngine::Color up = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 0.0F);
    QuarnEngine::Color down = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 0.0F);
    bool dontControlAlpha = false;

protected:
    void SetUp() override { SetColor(up); }
    void SetDown() override { SetColor(down); }

private:
    void SetColor(QuarnEngine::Color a_oColor);
};

// Shares the equal transparent defaults of the text mesh variant, but has neither a
// dontControlAlpha switch nor a SetColor helper.
class vxButtonRenderer_VertexColor : public vxButtonRenderer
{
    OXBIND_CLASS(vxButtonRenderer_VertexColor, vxButtonRenderer)
public:
    Ref<vxVertexColor> buttonVertexColor;
    QuarnEngine::Color up = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 0.0F);
    QuarnEngine::Color down = QuarnEngine::Color(0.0F, 0.0F, 0.0F, 0.0F);

protected:
    void SetUp() override;
    void SetDown() override;
};
} // namespace vx
