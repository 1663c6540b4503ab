#pragma once

// The screen texture element: a texture drawn as a pixel rectangle over a camera's image,
// optionally as a nine-slice whose borders (in texture pixels) keep their size while the middle
// stretches. Its rectangle is the transform's world position and lossy scale in viewport units plus
// a pixel inset. The free DrawGUITexture functions draw textures into rectangles of the immediate-mode
// GUI (y downward) through the same built-in GUI texture shader.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Texture;
namespace Quarn
{
class Material;
}
namespace Lumaform
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)

    GUITexture(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass() {}
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return CalculateDrawBox(cameraRect); }

    // Both rebuild the property sheet, also for an unchanged value.
    void SetTexture(Texture* texture);
    void SetColor(const ColorRGBAf& color);
    Texture* GetTexture() const;
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetBorders(int left, int right, int top, int bottom);

    void BuildSheet();
    // The pixel rectangle for the camera's pixel rectangle, before rounding.
    Rectf CalculateDrawBox(const Rectf& cameraRect) const;
    // Draws the element's nine-slice into the pixel rectangle (y upward).
    void DrawGUITexture(const Rectf& rect);

    const Lumaform::PropertySheet* GetSheet() const { return m_Sheet; }

protected:
    ~GUITexture() override;

private:
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    Lumaform::PropertySheet* m_Sheet;
    int m_TextureWidth;
    int m_TextureHeight;
    int m_TextureMipLimit;
};

// Makes the GUI texture material on first call.
void InitializeGUIShaders();
// The GUI texture material (null until made or when the shader is missing).
Quarn::Material* GetGUITextureMaterial();

// Binds the texture to "_MainTex" of the sheet with the coordinate scale its device size needs.
void HandleGUITextureProps(Lumaform::PropertySheet* sheet, Texture* texture);

// Draws a texture, or the source part of it (0..1), into a screen rectangle of the immediate-mode GUI
// (y downward) with the colour, nine-slice borders in texture pixels and a material (null: the GUI
// texture material).
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Quarn::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Quarn::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Quarn::Material* material);

void RegisterClass_GUITexture();
