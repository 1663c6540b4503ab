/*
 * Turns a component's text into geometry in a mesh the component owns, and points the game
 * object's MeshRenderer at it. Waking on an active object, or a setter that sees a new value,
 * leads to ApplyToMesh, which takes the shared generator's layout, scales and flips it into local
 * space and copies it. SetupMeshRenderer only attaches the mesh. The mesh is remembered by pointer
 * and instance id together, so that one destroyed elsewhere is noticed before the pointer is used.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(TextMesh)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TextMesh)

namespace
{
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    // The handler is registered for TextMesh's class id, which is what makes this cast valid. Only
    // the mesh is attached here; no text is laid out.
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}

MeshRenderer* RendererOf(const GameObject& gameObject)
{
    return static_cast<MeshRenderer*>(gameObject.QueryComponentExactTypeImplementation(ClassID_MeshRenderer));
}

// The built-in font, asked for again while the resources lack it; kept by instance id so a destroyed
// font is never reached.
Font* BuiltinFont()
{
    static int fontID = 0;
    if (fontID != 0)
        if (Font* font = dynamic_cast<Font*>(Object::IDToPointerNoThreadCheck(fontID)))
            return font;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf"));
    fontID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

// Byte-wise up to the length or a zero byte, as scripts compare strings they hand over.
bool SameText(const QuarnStr& stored, const char* text)
{
    // The text must not be null. Comparing sizes first keeps a prefix from matching: "ab" and
    // "abc" differ before any byte is compared.
    const size_t length = std::strlen(text);
    return stored.size() == length && std::strncmp(stored.c_str(), text, length) == 0;
}
} // namespace

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_OffsetZ(0.0F), m_Alignment(0), m_Anchor(0), m_CharacterSize(1.0F), m_LineSpacing(1.0F),
      m_TabSize(4.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255), m_RichText(true), m_ReportedNoFont(false),
      m_Mesh(nullptr), m_MeshInstanceID(0)
{
}

TextMesh::~TextMesh()
{
    // Engine clean-up may have destroyed every object already.
    if (m_Mesh != nullptr && Object::IDToPointerNoThreadCheck(m_MeshInstanceID) == m_Mesh)
        DestroySingleObject(m_Mesh);
}

void TextMesh::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_TextMesh, kDidAddComponent, &OnDidAddComponent, 0);
}

// Restores the layout settings only. Text, font, font size and style, colour and the rich text
// flag keep their values, and the mesh is not rebuilt.
void TextMesh::Reset()
{
    m_OffsetZ = 0.0F;
    m_CharacterSize = 1.0F;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
}

// The order, the names and the two Align calls make up the stored layout, so changing one changes
// how saved data is read. The mesh, its id and the no-font flag are runtime state and stay out.
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TextMesh)

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const GameObject* gameObject = GetGameObjectPtr();
    // Inactive objects make no mesh on loading.
    if (gameObject != nullptr && gameObject->IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

Mesh* TextMesh::GetMesh()
{
    // A mesh destroyed behind the component's back is made again.
    if (m_Mesh == nullptr || Object::IDToPointerNoThreadCheck(m_MeshInstanceID) != m_Mesh)
    {
        m_Mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // The mesh can be rebuilt from the stored fields, so it is kept out of saved data.
        m_Mesh->SetHideFlags(kHideAndDontSave);
        m_MeshInstanceID = m_Mesh->GetInstanceID();
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return BuiltinFont();
}

void TextMesh::SetText(const char* text)
{
    if (SameText(m_Text, text))
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(PPtr<Font> font)
{
    // Compares ids, so neither reference has to be resolved to a font.
    if (font.GetInstanceID() == m_Font.GetInstanceID())
        return;
    m_Font = font;
    ApplyToMesh();
}

void TextMesh::SetFontStyle(int style)
{
    if (style == m_FontStyle)
        return;
    m_FontStyle = style;
    ApplyToMesh();
}

void TextMesh::SetCharacterSize(float size)
{
    if (size == m_CharacterSize)
        return;
    m_CharacterSize = size;
    ApplyToMesh();
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    // The colour is handed to the generator with the text, so a new one needs a new layout.
    ApplyToMesh();
}

void TextMesh::SetupMeshRenderer()
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (MeshRenderer* renderer = RendererOf(*gameObject))
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
}

void TextMesh::ApplyToMesh()
{
    Mesh& mesh = *GetMesh();
    Font* font = GetFont();
    if (font == nullptr)
    {
        // Without any font there is no scale to lay the text out at: the mesh stays empty.
        if (!m_ReportedNoFont)
            ErrorStringObject("TextMesh has no font and the built-in font could not be loaded.", GetInstanceID());
        // Nothing here clears the flag, so each component reports this once, however often it is
        // rebuilt.
        m_ReportedNoFont = true;
        mesh.Clear(false);
        mesh.SetBounds(AABB(Vector3f::zero, Vector3f::zero));
    }
    else
    {
        const UTF16String text(m_Text.c_str());
        TextMeshGenerator2& generated = TextMeshGenerator2::Get(text, font, m_Anchor, m_Alignment, 0.0F, m_TabSize,
                                                                m_LineSpacing, m_RichText, false, m_Color, m_FontSize,
                                                                m_FontStyle);
        const float w = generated.GetRect().width;
        const float h = generated.GetRect().height;
        Vector2f offset = generated.GetTextOffset(Rectf(0.0F, 0.0F, -w, h * 2.0F));
        // The generator centres center-aligned lines on x = 0 and ends right-aligned ones there.
        if (m_Alignment == 1)
            offset.x += w * 0.5F;
        else if (m_Alignment == 2)
            offset.x += w;
        // Local units per layout unit: character size 2 with a pixel scale of 0.1 gives 0.2, so a
        // block 200 wide becomes 40.
        const float e = m_CharacterSize * font->GetPixelScale();
        Matrix4x4f matrix;
        // The offset is in layout units and is scaled here. m_OffsetZ goes in unscaled, as a local
        // distance.
        matrix.SetTranslate(Vector3f(offset.x * e, offset.y * e, m_OffsetZ));
        // The negative y scale mirrors the layout vertically: with e = 0.1, layout y = 10 ends up
        // 1 below the offset.
        matrix.Scale(Vector3f(e, -e, e));
        if (const Mesh* source = generated.GetMesh())
        {
            mesh.CopyTransformed(*source, matrix);
            AABB bounds;
            TransformAABB(source->GetBounds(), matrix, bounds);
            mesh.SetBounds(bounds);
        }
    }
    // Attached again on each rebuild, because GetMesh may have replaced a destroyed mesh. Unlike
    // SetupMeshRenderer, this does not ask whether the object is active.
    if (const GameObject* gameObject = GetGameObjectPtr())
        if (MeshRenderer* renderer = RendererOf(*gameObject))
            renderer->SetSharedMesh(PPtr<Mesh>(&mesh));
}
