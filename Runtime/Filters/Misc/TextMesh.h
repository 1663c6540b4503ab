#pragma once

// The text mesh: a string shown as geometry in the scene. The text is laid out by the shared text
// mesh generator with a font, copied into a mesh of the component's own in the game object's local
// space, and handed to the mesh renderer beside it, which draws it with its own materials.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Font;
class Mesh;

class TextMesh : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Component)

    TextMesh(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The owned mesh, made on first use.
    Mesh* GetMesh();
    // The assigned font, else the built-in font; null when neither can be had.
    Font* GetFont() const;

    // Setters rebuild the mesh only when the value changes.
    void SetText(const char* text);
    void SetFont(PPtr<Font> font);
    void SetFontStyle(int style);
    void SetCharacterSize(float size);
    void SetColor(ColorRGBA32 color);
    // Layout settings the setters above do not cover (tests and the data builder); no rebuild.
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    void SetOffsetZ(float offset) { m_OffsetZ = offset; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetRichText(bool richText) { m_RichText = richText; }

    const QuarnStr& GetText() const { return m_Text; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    float GetOffsetZ() const { return m_OffsetZ; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    ColorRGBA32 GetColor() const { return m_Color; }
    bool GetRichText() const { return m_RichText; }

    // Gives the owned mesh to the game object's mesh renderer (active game objects only).
    void SetupMeshRenderer();
    // Lays the text out again and copies it into the owned mesh.
    void ApplyToMesh();

protected:
    ~TextMesh() override;

private:
    QuarnStr m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    bool m_ReportedNoFont;
    Mesh* m_Mesh;
    int m_MeshInstanceID;
};

void RegisterClass_TextMesh();
