/*
 * Exercises text generation, fonts and text meshes through the scripting interface and turns the
 * results into noted lines that the tests compare word for word. TextTable::Start takes one
 * generator through a sequence in which later steps build on the layout that earlier ones left,
 * and disposes it at the end. LaysOut tells a new layout from a reused one by writing into the
 * native record. TextMeshWriter::Start counts glyph texture rebuilds and leaves a text mesh in the
 * state that the drawing test reads back as pixels.
 */
#include "Tests/Scripts/QuarnEngine/TextScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using namespace Oxbind::Literals;
using Oxbind::Ref;
using System::String;

namespace
{
using namespace QuarnEngine;
using NoteText::R;
using NoteText::Yes;

// Whether the population reached the native generator: the native record's vertex count is marked
// first, and only a layout writes it.
bool LaysOut(const Ref<TextGenerator>& generator, Ref<String> text, const TextGenerationSettings& settings)
{
    auto* native = static_cast<ScriptingTextGenerator*>(generator->m_Ptr);
    // No layout can produce -1, so even one without vertices would be noticed. When the layout is
    // reused the mark stays in the record, so read counts after a call that did lay out.
    native->m_VertexCount = -1;
    generator->Populate(text, settings);
    return native->m_VertexCount != -1;
}

std::string Counts(const Ref<TextGenerator>& generator)
{
    return std::to_string(generator->get_vertexCount()) + "/" + std::to_string(generator->get_characterCount()) + "/" +
           std::to_string(generator->get_lineCount()) + " visible " + std::to_string(generator->get_characterCountVisible());
}

std::string Text(const Color& c)
{
    return "(" + R(c.r) + ", " + R(c.g) + ", " + R(c.b) + ", " + R(c.a) + ")";
}
} // namespace

namespace QuarnEngineTests
{
void TextTable::Start()
{
    Ref<Font> dynamic = Resources::Load<Font>("Fonts/Dynamic"_s);
    Ref<Font> fixed = Resources::Load<Font>("Fonts/Static"_s);
    Note("fonts: dynamic " + Yes(dynamic->get_dynamic()) + " size " + std::to_string(dynamic->get_fontSize()) + " has A " +
         Yes(dynamic->HasCharacter(u'A')) + "; static " + Yes(fixed->get_dynamic()) + " size " + std::to_string(fixed->get_fontSize()));

    Ref<TextGenerator> generator = Oxbind::New<TextGenerator>();
    TextGenerationSettings settings;
    settings.font = dynamic;
    settings.color = Color(0.5f, 0, 0, 1);
    settings.lineSpacing = 1;
    settings.richText = true;
    settings.generationExtents = Vector2(300, 100);
    settings.pivot = Vector2(0.5f, 0.5f);
    // Kept in a local because the operands of + have no fixed order of evaluation: the layout must
    // be done before Counts reads it. For "abc" the test expects 16 vertices, four for each of 4
    // characters, one more than the 3 visible letters.
    const bool first = LaysOut(generator, "abc"_s, settings);
    Note("abc: laid out " + Yes(first) + " counts " + Counts(generator) + " verts " + std::to_string(generator->get_verts()->get_Count()) +
         " same list " + Yes(generator->get_verts().Get() == generator->get_verts().Get()));
    Note("equal settings lay out again: " + Yes(LaysOut(generator, "abc"_s, settings)));
    // One copy collects the changes, so each call differs from the one before in a single field.
    // On a 0 to 255 scale red 0.5 is 127.5 and 0.501 is about 127.8; both round to 128, and the
    // test expects no new layout.
    TextGenerationSettings changed = settings;
    changed.color = Color(0.501f, 0, 0, 1);
    const bool colour = LaysOut(generator, "abc"_s, changed);
    // The nearest float is one step above 1, so an exact comparison would see a change; the
    // expected "no" needs a tolerance, which 1.00001 must exceed.
    changed.lineSpacing = 1.0000001f;
    const bool close = LaysOut(generator, "abc"_s, changed);
    changed.lineSpacing = 1.00001f;
    const bool apart = LaysOut(generator, "abc"_s, changed);
    changed.generateOutOfBounds = true;
    const bool outOfBounds = LaysOut(generator, "abc"_s, changed);
    Note("colour 0.501 " + Yes(colour) + ", spacing 1.0000001 " + Yes(close) + ", 1.00001 " + Yes(apart) + ", out of bounds only " +
         Yes(outOfBounds) + ", another string " + Yes(LaysOut(generator, "abd"_s, changed)));
    // Text and settings repeat the call before, so a new layout can come only from the
    // invalidation.
    generator->Invalidate();
    Note("after Invalidate: " + Yes(LaysOut(generator, "abd"_s, changed)));

    // Preferred sizes lay out without wrapping: wider than the extents.
    TextGenerationSettings narrow = settings;
    narrow.generationExtents = Vector2(20, 100);
    // The second measurement has extents 300 wide instead of 20; exact equality shows that the
    // extents have no part in the preferred width.
    const float width = generator->GetPreferredWidth("a long line of text"_s, narrow);
    Note("preferred width over 20: " + Yes(width > 20) + ", as the unwrapped line " +
         Yes(width == generator->GetPreferredWidth("a long line of text"_s, settings)));

    // Static fonts take no size or style: the warning once while the settings stay.
    TextGenerationSettings sized = settings;
    sized.font = fixed;
    sized.fontSize = 14;
    generator->Populate("x"_s, sized);
    generator->Populate("x"_s, sized);

    // A null font: invalid and nothing counted; the list still takes the last layout's vertices.
    generator->Populate("abc"_s, settings);
    Ref<TextGenerator::VertexList> list = Oxbind::New<TextGenerator::VertexList>();
    TextGenerationSettings none = settings;
    none.font = nullptr;
    // The test expects false and zero counts, while GetVertices still fills the list with the 16
    // vertices of "abc" and both arrays come back empty.
    const bool valid = generator->Populate("abc"_s, none);
    generator->GetVertices(list);
    Note("null font: valid " + Yes(valid) + " counts " + Counts(generator) + " list " + std::to_string(list->get_Count()) + " array " +
         std::to_string(generator->GetVerticesArray()->get_Length()) + " lines " + std::to_string(generator->GetLinesArray()->get_Length()));
    Note("null list: " + Outcome([&] { generator->GetCharacters(nullptr); }));

    Ref<System::IDisposable> disposable = generator;
    disposable->Dispose();
    // Called outside Outcome, so an exception from the repeated Dispose would escape Start and the
    // remaining notes would be missing. The generator's other checks have to come before this.
    disposable->Dispose();
    Note("disposed twice, then: " + Outcome([&] { generator->get_vertexCount(); }));

    Ref<TextMesh> label = GameObject::Find("Label"_s)->GetComponent<TextMesh>();
    // Red 1.2 and blue -1 come back limited to 1 and 0. Green 0.5 becomes 128 of 255, about
    // 0.5020, so the getter returns the stored byte colour and not the value set.
    label->set_color(Color(1.2f, 0.5f, -1, 1));
    Note("text mesh colour " + Text(label->get_color()) + " is 128/255 " + Yes(label->get_color().g == 128 / 255.0f));
}

namespace
{
// At file level because the callback is a plain function with no object to count in.
int gTextureRebuilds = 0;
void NoteTextureRebuilt()
{
    ++gTextureRebuilds;
}
} // namespace

void TextMeshWriter::Start()
{
    Ref<Font> font = Resources::Load<Font>("Fonts/Drawn"_s);
    // The drawing test runs for several GLES versions, so a count from an earlier run in the same
    // process must not carry over.
    gTextureRebuilds = 0;
    font->set_textureRebuildCallback(Oxbind::NewDelegate<Font::FontTextureRebuildCallback>(&NoteTextureRebuilt));
    Ref<GameObject> labelObject = GameObject::Find("Label"_s);
    // The scene gives this renderer no material, and the glyphs need the one that belongs to the
    // font.
    labelObject->GetComponent<Renderer>()->set_sharedMaterial(font->get_material());
    Ref<TextMesh> label = labelObject->GetComponent<TextMesh>();
    label->set_font(font);
    label->set_color(Color(1.2f, 0.5f, -1, 1));
    label->set_text("\u2588"_s);
    Note("block: font the same " + Yes(Object::op_Equality(label->get_font(), font)) + ", has it " + Yes(font->HasCharacter(u'\u2588')) +
         ", rebuilds " + std::to_string(gTextureRebuilds));
    // Every printable character of the first 256 codes, twice over: more than the first texture holds.
    std::u16string all;
    // Each round adds 189 characters, 94 from 0x21 to 0x7e and 95 from 0xa1 to 0xff, so the text
    // has 378. The gap leaves out the control codes and the no-break space.
    for (int round = 0; round < 2; ++round)
        for (char16_t c = u'!'; c <= u'\u00ff'; ++c)
            if (c < 0x7f || c > 0xa0)
                all.push_back(c);
    label->set_text(String::NewUtf16(all));
    // Read straight after set_text: the expected 1 means the rebuild happens within that call, not
    // at drawing.
    Note("long text: rebuilds " + std::to_string(gTextureRebuilds));
    // The drawing test samples this block's pixels, so it must be the last text set; the count is
    // expected to stay at 1.
    label->set_text("\u2588"_s);
    Note("block again: rebuilds " + std::to_string(gTextureRebuilds));

    Ref<GUIText> caption = GameObject::Find("Caption"_s)->GetComponent<GUIText>();
    Ref<Material> first = caption->get_material();
    // A second read must return the instance made by the first, not a copy of it, so the name
    // carries "(Instance)" once.
    Ref<Material> second = caption->get_material();
    Note("caption material \"" + first->get_name()->ToUTF8() + "\", again the same " + Yes(Object::op_Equality(first, second)) + " \"" +
         second->get_name()->ToUTF8() + "\"");
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, TextMeshWriter)
void QuarnEngineTests::TextMeshWriter::Bind(Oxbind::ClassBuilder<TextMeshWriter>& c)
{
    // The string is the name the method is bound under, and it does not follow a rename of the C++
    // function.
    c.Method("Start", &TextMeshWriter::Start);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, TextTable)
void QuarnEngineTests::TextTable::Bind(Oxbind::ClassBuilder<TextTable>& c)
{
    c.Method("Start", &TextTable::Start);
}
