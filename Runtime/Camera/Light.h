#pragma once

// The light component: one real-time light's kind, colour, range and cone, cookie, shadow settings
// and render mode. Keeps the values the render loops need without recomputing them per draw (world
// position and world-to-light matrix, final colour, cone trigonometry, the texture bound as
// "_LightTexture0", the light keyword and the lookup-matrix kind) and is listed in the light
// manager while it is enabled and active.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Flare;
class GfxDevice;
class Texture;
struct MessageData;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum ShadowType
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2,
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeForcePixel = 1,
    kLightRenderModeForceVertex = 2,
};

enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

enum LightTextureMatrixKind
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixNone = 3,
};

struct ShadowSettings
{
    int m_Type;
    int m_Resolution;
    float m_Strength;
    float m_Bias;
    float m_Softness;
    float m_SoftnessFade;

    void Reset();
    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The light manager's intrusive list links; unlinked while both are null.
struct LightListNode
{
    class Light* prev = nullptr;
    class Light* next = nullptr;
    bool linked = false;
};

class Light : public Behaviour
{
    REGISTER_DERIVED_CLASS(Light, Behaviour)

    Light(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void AddToManager() override;
    void RemoveFromManager() override;

    void TransformChanged();
    void SetColor(const ColorRGBAf& color);
    void Precalc();
    // "_LightColor0" = final colour × multiplier; "_LightTexture0" when the light has a texture.
    void SetPropsToLumaform(float multiplier) const;
    void SetLightKeyword() const;
    void GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    void ComputeGfxLight(GfxVertexLight& out) const;
    void SetupVertexLight(int index, float multiplier);
    int GetFinalShadowResolution() const;
    bool IsValidToRender() const;
    static float CalcQuadFac(float range) { return 25.0f / (range * range); }
    float AttenuateApprox(float distanceSqr) const { return 1.0f / (1.0f + CalcQuadFac(m_Range) * distanceSqr); }
    // 1 / (1 + 25 d) up to d = 0.64, then faded linearly to 0 at d = 1; 0 beyond.
    static float AttenuateNormalized(float distanceSqr);
    // Adds, updates or (when the light no longer shows one) deletes the light's halo and flare.
    void SetupHalo();
    void SetupFlare();
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    void SetDrawHalo(bool drawHalo) { m_DrawHalo = drawHalo; SetupHalo(); }

    // ---- Stored fields ----
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; Precalc(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; m_CachedGfxLightValid = false; Precalc(); }
    float GetRange() const { return m_Range; }
    void SetRange(float range) { m_Range = range; m_CachedGfxLightValid = false; }
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle) { m_SpotAngle = angle; m_CachedGfxLightValid = false; Precalc(); }
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowSettings& GetShadowSettingsForEdit() { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool value) { m_ActuallyLightmapped = value; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    unsigned GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(unsigned mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmappingForBake() const { return m_Lightmapping; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }

    // ---- Derived values ----
    LightListNode& GetListNode() { return m_ListNode; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    const ColorRGBAf& GetConvertedFinalColor() const { return m_ConvertedFinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    Texture* GetAttenuationTexture() const;
    int GetTextureMatrixKind() const { return m_TextureMatrixKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    // The light's forward direction (the transform's local +z in world space) or (0, 0, 1) without one.
    Vector3f GetWorldDirection() const;

protected:
    ~Light() override;

private:
    static void OnTransformChanged(Object* receiver, int, MessageData&);
    void RefreshTransform();

    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int m_RenderMode;
    BitField m_CullingMask;
    int m_Lightmapping;

    LightListNode m_ListNode;
    Matrix4x4f m_WorldToLocalMatrix;
    Vector3f m_WorldPosition;
    ColorRGBAf m_ConvertedFinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    PPtr<Texture> m_AttenuationTexture;
    int m_TextureMatrixKind;
    int m_LightKeyword;
    int m_HaloHandle;
    int m_FlareHandle;
    GfxVertexLight m_CachedGfxLight;
    bool m_CachedGfxLightValid;
};

void RegisterClass_Light();

// Restricts drawing to a light's screen rectangle (viewport-relative) inside the camera's pixel rectangle.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewPort, bool intoRenderTexture, GfxDevice& device);
void ClearScissorRect(bool oldScissor, const int oldRect[4], GfxDevice& device);
