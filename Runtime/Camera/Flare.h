#pragma once

// The lens-flare asset (a row of textured quads along the line from the light through the screen
// centre), the camera component that lets a camera draw flares, and the program-wide manager that
// fades each light's flare per camera and draws it.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class ChannelAssigns;
namespace Quarn
{
class Material;
}
class Texture;

struct FlareElement
{
    int32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.0f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_UseLightColor = false;
    bool m_Rotate = false;
    bool m_Zoom = false;
    bool m_Fade = false;

    static const char* GetTypeString() { return "FlareElement"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One element's image rectangle: u of the first and second vertex pair, image-space v of the
// bottom and top (before the flip 1 - v).
struct FlareImageRect
{
    float a, b, c, d;
};

class Flare : public NamedObject
{
    REGISTER_DERIVED_CLASS(Flare, NamedObject)

    Flare(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Draws the flare at view-space position `position` with visibility and tint.
    void Render(const Vector3f& position, float visibility, const ColorRGBAf& tint, const ChannelAssigns& channels);

    static FlareImageRect GetImageRect(int layout, int image, float hx, float hy);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    std::vector<FlareElement> m_Elements;
    int m_TextureLayout = 0;
    bool m_UseFog = true;

protected:
    ~Flare() override;

private:
    PPtr<Texture> m_FlareTexture;
    float m_HalfTexelX = -1.0f;
    float m_HalfTexelY = -1.0f;
};

class FlareLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(FlareLayer, Behaviour)

    FlareLayer(MemLabelId label, ObjectCreationMode mode);
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~FlareLayer() override;
};

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
        Vector3f position = Vector3f(0, 0, 0);
        int flare = 0;
        uint32_t layers = ~0u;
        uint32_t ignoreLayers = ~0u;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // The singleton; looks for the flare material until its shader is found.
    static FlareManager& Get();
    // Ends the singleton (engine shutdown and tests).
    static void Cleanup();

    int AddFlare();
    void UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, unsigned layers, unsigned ignoreLayers);
    void DeleteFlare(int index);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void Update();
    // Update's work with the frame's time step given.
    void UpdateVisibility(float timeStep);
    void RenderFlares();

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    // The camera's fade values, or null when the camera draws no flares.
    const std::vector<float>* GetVisibility(const Camera& camera) const;

private:
    std::map<const Camera*, std::vector<float> > m_FlareVisibility;
    std::vector<FlareEntry> m_Flares;
    PPtr<Quarn::Material> m_Material;
};

void RegisterClass_Flare();
void RegisterClass_FlareLayer();
