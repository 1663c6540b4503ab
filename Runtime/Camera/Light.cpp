/*
 * Holds a light's stored settings and the values derived from them for rendering. Precalc is the
 * centre: it picks the attenuation texture, matrix kind and shader keyword from type and cookie,
 * converts the colour, derives the spot factors and refreshes halo and flare. SetPropsToLumaform,
 * SetLightKeyword and GetMatrix read those results, so a change to type, cookie, colour, intensity
 * or spot angle needs a Precalc before they run. Halo and flare are made only while the light is
 * in the light manager. The vertex light is cached apart and rebuilt on demand once
 * m_CachedGfxLightValid is cleared.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The light's culling mask is stored as a "BitField" of version 2.
struct StoredLayerMask
{
    uint32_t m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kHideInEditorMask | kBitFieldMask);
    }
};
// Light::Transfer views m_CullingMask as a StoredLayerMask through a reinterpret_cast, so the two
// must have the same size.
static_assert(sizeof(StoredLayerMask) == sizeof(BitField));
} // namespace

IMPLEMENT_CLASS_HAS_INIT(Light)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Light)

void ShadowSettings::Reset()
{
    m_Type = kShadowNone;
    // -1 leaves the resolution to the quality settings, see GetFinalShadowResolution.
    m_Resolution = -1;
    m_Strength = 1.0f;
    m_Bias = 0.05f;
    m_Softness = 4.0f;
    m_SoftnessFade = 1.0f;
}

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kSettingsFieldMask);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_Softness, "m_Softness");
    transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

// The two spot factors belong to the default angle of 30 degrees and must change with it. Precalc
// replaces them and the other derived members when the light awakes.
Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Type(kLightPoint), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_Intensity(1.0f), m_Range(10.0f),
      m_SpotAngle(30.0f), m_CookieSize(10.0f), m_DrawHalo(false), m_ActuallyLightmapped(false),
      m_RenderMode(kLightRenderModeAuto), m_Lightmapping(1), m_WorldPosition(0.0f, 0.0f, 0.0f),
      m_ConvertedFinalColor(1.0f, 1.0f, 1.0f, 1.0f), m_CotanHalfSpotAngle(3.7320507f),
      m_InvCosHalfSpotAngle(1.0352762f), m_TextureMatrixKind(kLightMatrixPoint), m_LightKeyword(kLightKeywordDirectional),
      m_HaloHandle(0), m_FlareHandle(-1), m_CachedGfxLightValid(false)
{
    m_Shadows.Reset();
    m_CullingMask.m_Bits = ~0u;
    m_WorldToLocalMatrix.SetIdentity();
    m_CachedGfxLight.position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_CachedGfxLight.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    m_CachedGfxLight.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    m_CachedGfxLight.range = 0.0f;
    m_CachedGfxLight.quadAtten = 0.0f;
    m_CachedGfxLight.spotAngle = 0.0f;
    m_CachedGfxLight.type = kLightDirectional;
}

Light::~Light()
{
    // The manager reaches this light through m_ListNode, so a light destroyed while still linked
    // has to be taken out first.
    if (m_ListNode.linked)
        GetLightManager().RemoveLight(*this);
}

void Light::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kTransformChanged, &Light::OnTransformChanged, ClassID_int);
}

void Light::CleanupClass() {}

void Light::OnTransformChanged(Object* receiver, int, MessageData&)
{
    // InitializeClass registers this handler for ClassID_Light, so the receiver is a Light and the
    // static cast holds.
    static_cast<Light*>(receiver)->TransformChanged();
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kSettingsFieldMask);
    transfer.Transfer(m_Color, "m_Color", kSettingsFieldMask);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kSettingsFieldMask);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kSettingsFieldMask);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kSettingsFieldMask);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kLightmapFieldMask);
    // The two bools before this can leave the stream unaligned, so it is padded ahead of the next
    // field.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(reinterpret_cast<StoredLayerMask&>(m_CullingMask), "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Light)

void Light::Reset()
{
    Super::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Lightmapping = 1;
    m_RenderMode = kLightRenderModeAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = ~0u;
    // Reset does not call Precalc, so the factors for 30 degrees are set by hand along with the
    // angle.
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        const bool cube = cookie->GetClassID() == ClassID_Cubemap;
        // A point light takes a cubemap, the other types a flat texture. The comparison is true
        // when the two disagree: a flat texture on a point light gives false != true, and the
        // cookie is dropped.
        if (cube != (m_Type == kLightPoint))
            m_Cookie = nullptr;
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = nullptr;
        }
    }
    // std::max(0, NaN) gives 0, so a NaN range or cookie size lights and culls as 0; std::clamp
    // keeps a NaN, which is neither below nor above its bounds.
    m_Range = std::max(0.0f, m_Range);
    // The limits keep Precalc's divisions defined: at 0 degrees the sine of the half angle is 0,
    // and at 180 its cosine is.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::RefreshTransform()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    // Without a transform the last matrix and position stay in use.
    if (transform == nullptr)
        return;
    // Leaving the scale out keeps light space in world units, so range and cookie size mean the
    // same however the object is scaled.
    m_WorldToLocalMatrix = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

Vector3f Light::GetWorldDirection() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    // The light shines along its local +Z axis; without a transform the world's +Z stands in.
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    if ((mode & kDidLoadFromDisk) == 0 && GetEnabled() && gameObject != nullptr && gameObject->IsActive())
    {
        RefreshTransform();
        SetupHalo();
        SetupFlare();
    }
    m_CachedGfxLightValid = false;
    // Runs on every awake, since the loaded fields may bring a new type, cookie, colour or angle.
    // It also repeats the halo and flare setup, now with the new converted colour.
    Precalc();
}

void Light::AddToManager()
{
    RefreshTransform();
    GetLightManager().AddLight(*this);
    // Halo and flare follow AddLight because both ask IsAddedToManager and would otherwise make
    // nothing.
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (m_ListNode.linked)
        GetLightManager().RemoveLight(*this);
    // The light has left the manager, so both calls now take their delete branch and give back any
    // handle they hold.
    SetupHalo();
    SetupFlare();
}

void Light::SetupHalo()
{
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    HaloManager* halos = GetHaloManagerPtr();
    if (halos == nullptr)
        return;
    if (m_DrawHalo && gameObject != nullptr && gameObject->IsActive() && GetEnabled() && IsAddedToManager())
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->m_HaloStrength : 0.0f;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // A handle of 0 means no halo. If AddHalo answers 0, nothing is drawn and the next call
        // tries again.
        if (m_HaloHandle == 0)
            return;
        // Uses the colour as set, not the converted one. Halo strength 0.5, intensity 2 and alpha
        // 1 multiply to 1 and leave it unchanged.
        const ColorRGBA32 color(m_Color * (strength * m_Intensity * m_Color.a));
        Transform* transform = gameObject->QueryComponentTransform();
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        // The strength scales the size too: range 10 at strength 0.5 gives 5.
        halos->UpdateHalo(m_HaloHandle, position, color, strength * m_Range, 1u << gameObject->GetLayer());
    }
    else if (m_HaloHandle != 0)
    {
        halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

Flare* Light::GetFlare() const
{
    return m_Flare;
}

void Light::SetFlare(Flare* flare)
{
    m_Flare = flare;
    SetupFlare();
}

void Light::SetupFlare()
{
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    Flare* flare = m_Flare;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (flare != nullptr && settings != nullptr && gameObject != nullptr && gameObject->IsActive() && GetEnabled() && IsAddedToManager())
    {
        const bool directional = m_Type == kLightDirectional;
        Transform* transform = gameObject->QueryComponentTransform();
        // A directional light passes its direction in place of a position, and the flag given to
        // UpdateFlare tells the two apart.
        const Vector3f position = directional ? GetWorldDirection()
                                              : (transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0));
        FlareManager& manager = FlareManager::Get();
        // Here -1 means no flare, while the halo handle uses 0.
        if (m_FlareHandle == -1)
            m_FlareHandle = manager.AddFlare();
        manager.UpdateFlare(m_FlareHandle, flare, position, directional, settings->m_FlareStrength,
                            m_ConvertedFinalColor, settings->m_FlareFadeSpeed, 1u << gameObject->GetLayer(), 6u);
    }
    else if (m_FlareHandle != -1)
    {
        FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::TransformChanged()
{
    // A light outside the manager can skip this, because AddToManager reads the transform when the
    // light joins.
    if (IsAddedToManager())
    {
        RefreshTransform();
        Precalc();
    }
    // Cleared in either case, as ComputeGfxLight reads the transform by itself.
    m_CachedGfxLightValid = false;
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    // SetupVertexLight renews red, green and blue on each call, but alpha is copied only when the
    // cached light is rebuilt.
    m_CachedGfxLightValid = false;
    Precalc();
}

Texture* Light::GetCookie() const
{
    return m_Cookie;
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie = cookie;
    Precalc();
}

Texture* Light::GetAttenuationTexture() const
{
    return m_AttenuationTexture;
}

void Light::Precalc()
{
    Texture* cookie = m_Cookie;
    switch (m_Type)
    {
    case kLightSpot:
        // A spot light without a cookie borrows the default one from the render settings. Without
        // settings the texture stays null and SetPropsToLumaform binds none.
        if (cookie == nullptr)
            if (const RenderSettings* settings = GetRenderSettingsPtr())
                cookie = settings->GetDefaultSpotCookie();
        m_AttenuationTexture = cookie;
        m_TextureMatrixKind = kLightMatrixSpot;
        m_LightKeyword = kLightKeywordSpot;
        break;
    case kLightDirectional:
        m_AttenuationTexture = cookie;
        m_TextureMatrixKind = cookie != nullptr ? kLightMatrixDirectionalCookie : kLightMatrixNone;
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightPoint:
        // A cookie takes the place of the built-in attenuation texture, and the keyword below
        // changes with it.
        m_AttenuationTexture = cookie != nullptr ? cookie : static_cast<Texture*>(builtintex::GetAttenuationTexture());
        m_TextureMatrixKind = kLightMatrixPoint;
        m_LightKeyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    // An area light or an unknown type keeps the texture, matrix kind and keyword it had before.
    default:
        break;
    }

    ColorRGBAf color = m_Color;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    // Intensity is applied after the conversion, so doubling it doubles the result in linear space
    // as well. Alpha is scaled too.
    m_ConvertedFinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                                       color.a * m_Intensity);

    // Half the spot angle in radians: 30 degrees give 0.2618, hence a cotangent of 3.732 and an
    // inverse cosine of 1.035.
    const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979323846f;
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);

    // These come last because the flare is drawn with the converted colour computed above.
    SetupHalo();
    SetupFlare();
}

void Light::SetPropsToLumaform(float multiplier) const
{
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf& c = m_ConvertedFinalColor;
    Lumaform::FastPropertyName lightColor;
    lightColor.Init("_LightColor0");
    if (lightColor.IsBuiltinVector())
        device.GetBuiltinParamValues().SetVectorParam(
            lightColor.BuiltinIndex(), Vector4f(c.r * multiplier, c.g * multiplier, c.b * multiplier, c.a * multiplier));
    if (Texture* texture = m_AttenuationTexture)
        if (Lumaform::g_GlobalProperties != nullptr)
        {
            Lumaform::FastPropertyName name;
            name.Init("_LightTexture0");
            Lumaform::g_GlobalProperties->SetTexture(name, texture);
        }
}

void Light::SetLightKeyword() const
{
    // One light keyword applies at a time, so the whole group is cleared before the one chosen by
    // Precalc is enabled.
    g_ShaderKeywords.DisableMask(kLightKeywordMask);
    g_ShaderKeywords.Enable(m_LightKeyword);
}

void Light::GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    switch (m_TextureMatrixKind)
    {
    case kLightMatrixSpot:
    {
        Matrix4x4f p;
        p.SetIdentity();
        // Makes w = 2 * z * tan(half angle), so after the division by w the cone's edge lies 0.5
        // from the centre. At 90 degrees and z = 4, a point at x = 4 gives 4 / 8 = 0.5; the range
        // scales both sides and cancels out.
        p.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        p.Get(3, 3) = 0.0f;
        Matrix4x4f s;
        s.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        Matrix4x4f ps;
        MultiplyMatrices4x4(&p, &s, &ps);
        // The steps apply from right to left: into light space, then the scale by the range, then
        // the projection.
        MultiplyMatrices4x4(&ps, &worldToLight, &out);
        break;
    }
    case kLightMatrixPoint:
    {
        Matrix4x4f s;
        // Brings the edge of the range to length 1: with range 10, a point 5 units away ends up at
        // 0.5.
        s.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        MultiplyMatrices4x4(&s, &worldToLight, &out);
        break;
    }
    case kLightMatrixDirectionalCookie:
    {
        Matrix4x4f t;
        // One cookie spans m_CookieSize units centred on the light: with size 10, x = 5 becomes 5
        // / 10 + 0.5 = 1 and x = -5 becomes 0. The zero z scale drops the depth.
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f s;
        s.SetScale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f));
        Matrix4x4f ts;
        MultiplyMatrices4x4(&t, &s, &ts);
        MultiplyMatrices4x4(&ts, &worldToLight, &out);
        break;
    }
    // A directional light without a cookie has no matrix, and out stays as the caller passed it.
    default:
        break;
    }
}

void Light::ComputeGfxLight(GfxVertexLight& out) const
{
    out.type = m_Type;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    // The live transform comes first, since m_WorldPosition can be older: TransformChanged
    // refreshes it only for lights in the manager.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
    const Vector3f forward = GetWorldDirection();
    switch (m_Type)
    {
    case kLightSpot:
        out.position = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotAngle = m_SpotAngle;
        out.quadAtten = CalcQuadFac(m_Range);
        break;
    case kLightDirectional:
        // A w of 0 marks a direction, while the spot and point cases store a position with w = 1.
        out.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.quadAtten = 0.0f;
        // Lights without a cone carry -1 as their angle.
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.position = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.spotAngle = -1.0f;
        out.quadAtten = CalcQuadFac(m_Range);
        break;
    // Only type, colour and range are set for an area light; the other fields keep their earlier
    // values.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    out.color = m_ConvertedFinalColor;
    out.range = m_Range;
}

void Light::SetupVertexLight(int index, float multiplier)
{
    if (!m_CachedGfxLightValid)
    {
        ComputeGfxLight(m_CachedGfxLight);
        m_CachedGfxLightValid = true;
    }
    // Starts from the converted colour on each call, because scaling the cached one again would
    // pile up the multipliers of earlier calls.
    m_CachedGfxLight.color.r = m_ConvertedFinalColor.r * multiplier;
    m_CachedGfxLight.color.g = m_ConvertedFinalColor.g * multiplier;
    m_CachedGfxLight.color.b = m_ConvertedFinalColor.b * multiplier;
    GetGfxDevice().SetLight(index, m_CachedGfxLight);
}

int Light::GetFinalShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings, a default-constructed setting supplies the resolution.
    return quality != nullptr ? quality->GetCurrent().shadowResolution : QualitySettings::QualitySetting().shadowResolution;
}

bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        // GetMatrix divides by the range, so lights with a range close to 0 are turned away; a NaN
        // range fails the comparison too.
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return m_Range >= 1e-8f;
    default:
        return true;
    }
}

float Light::AttenuateNormalized(float x)
{
    // Falls off as 1 / (25x + 1): 1 at x = 0 and about 0.059 at x = 0.64.
    const float a = 1.0f / (x * 25.0f + 1.0f);
    if (x < 0.64000005f)
        return a;
    if (x > 1.0f)
        return 0.0f;
    // Fades the curve linearly to 0 at x = 1, so there is no visible step at the edge. At x = 0.82
    // the factor is 0.5, and the result is about 0.0465 * 0.5 = 0.023.
    return a * ((x - 0.64000005f) / -0.35999995f + 1.0f);
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewPort, bool intoRenderTexture, GfxDevice& device)
{
    Rectf rect = lightRect;
    // The light's rectangle is given in fractions of the viewport: x 0.25 and width 0.5 in a
    // viewport 800 wide become 200 and 400.
    rect.x *= viewPort.width;
    rect.width *= viewPort.width;
    rect.y *= viewPort.height;
    rect.height *= viewPort.height;
    // In a render texture the rectangle stays relative to the viewport's corner; otherwise the
    // viewport's offset is added.
    if (!intoRenderTexture)
    {
        rect.x += viewPort.x;
        rect.y += viewPort.y;
    }
    int viewport[4];
    RectfToViewport(rect, viewport);
    // Works on the integer rectangle, so it has to follow the conversion and precede the device
    // call.
    FlipScreenRectIfNeeded(device, viewport);
    device.SetScissorRect(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ClearScissorRect(bool oldScissor, const int oldRect[4], GfxDevice& device)
{
    // Restores the state the caller saved before setting a light's scissor; oldRect is read only
    // if scissoring was on.
    if (oldScissor)
        device.SetScissorRect(oldRect[0], oldRect[1], oldRect[2], oldRect[3]);
    else
        device.DisableScissor();
}
