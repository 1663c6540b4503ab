/*
 * Maps each font of the reference language to the entry at the same index in the selected
 * language's list, and restyles text meshes through that map. Awake indexes languageFonts by
 * language code and then derives the map, which therefore holds for the language selected at that
 * moment. The two text components record their mesh's font and size in Awake, before anything is
 * changed, and pass that record to ApplyFontLocalisation on each update. While no FontLocalisation
 * instance exists, that call leaves the mesh as it is.
 */
#include "Scripts/Tandrel/game/FontLocalisation.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using QuarnEngine::TextMesh;
using System::String;

namespace Tandrel
{
Ref<FontLocalisation> FontLocalisation::ms_oInstance;

// Style and letter case are not recorded, since the language entry replaces them outright when
// applied.
void TextMeshFontParameters::CopyFrom(Ref<TextMesh> a_rTextMesh)
{
    font = a_rTextMesh->get_font();
    characterSize = a_rTextMesh->get_characterSize();
}

// The engine's equality also counts a destroyed object as null; returning a real nullptr then lets
// callers use a plain comparison.
Ref<FontLocalisation> FontLocalisation::get_Instance()
{
    return Object::op_Equality(ms_oInstance, nullptr) ? nullptr : ms_oInstance;
}

void FontLocalisation::Awake()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
    {
        // The object outlives scene loads, so a copy that wakes in a later scene finds
        // ms_oInstance set and destroys its own game object.
        Object::DontDestroyOnLoad(get_gameObject());
        ms_oInstance = this;
        // Initialize looks language codes up in the dictionary filled here, so this call comes
        // first.
        FillDictionnary();
        Initialize();
    }
    else
        Object::Destroy(get_gameObject());
}

void FontLocalisation::FillDictionnary()
{
    m_oFontSchemeByLanguageCode->Clear();
    // Add throws on a key already present, so each languageCode may appear only once in the list.
    for (const Ref<LanguageFonts>& fonts : *languageFonts)
        m_oFontSchemeByLanguageCode->Add(fonts->languageCode, fonts);
}

void FontLocalisation::Initialize()
{
    m_oReferenceFontToCurrentLanguageFont->Clear();
    Ref<String> selected = Language::get_Instance()->get_SelectedLanguageCode();
    // The indexer throws on a missing key, so languageFonts must hold an entry for
    // referenceLanguageCode; the selected language may be missing.
    Ref<LanguageFonts> reference = m_oFontSchemeByLanguageCode->get_Item(referenceLanguageCode);
    Ref<LanguageFonts> current;
    // The selected code is tried first, then the "fallback" entry, then the reference itself. In
    // that last case each font maps to its own entry, whose size offset, style and case still
    // apply.
    if (!m_oFontSchemeByLanguageCode->TryGetValue(selected, current) &&
        !m_oFontSchemeByLanguageCode->TryGetValue(String::New("fallback"), current))
        current = reference;
    Ref<System::Collections::Generic::List<LanguageFont>> referenceFonts = reference->get_Fonts();
    Ref<System::Collections::Generic::List<LanguageFont>> currentFonts = current->get_Fonts();
    for (int32_t i = 0; i < referenceFonts->get_Count(); ++i)
    {
        Ref<LanguageFont> referenceFont = (*referenceFonts)[i];
        // With three reference fonts and two current ones, index 2 maps to its own reference
        // entry; surplus current fonts are ignored.
        Ref<LanguageFont> target = i < currentFonts->get_Count() ? (*currentFonts)[i] : referenceFont;
        // The reference font is the key, so one font may not fill two places in the reference
        // list: the second Add would throw.
        m_oReferenceFontToCurrentLanguageFont->Add(referenceFont->font, target);
    }
}

void FontLocalisation::ApplyFontLocalisation(Ref<TextMesh> a_rTextMesh, Ref<TextMeshFontParameters> a_rParameters)
{
    if (get_Instance() == nullptr || Language::get_Instance() == nullptr)
        return;
    get_Instance()->_ApplyFontLocalisation(a_rTextMesh, a_rParameters);
}

void FontLocalisation::_ApplyFontLocalisation(Ref<TextMesh> a_rTextMesh, Ref<TextMeshFontParameters> a_rParameters)
{
    Ref<LanguageFont> entry;
    // Looked up by the recorded font, not the mesh's present one, which after a first pass may be
    // a localised font that is no key. A font outside the reference scheme leaves the mesh
    // untouched.
    if (a_rParameters->font == nullptr || !m_oReferenceFontToCurrentLanguageFont->TryGetValue(a_rParameters->font, entry))
        return;
    a_rTextMesh->set_font(entry->font);
    // A font's glyph texture is reached through its own material, so the renderer's material has
    // to change with the font or the wrong glyphs would be drawn.
    a_rTextMesh->get_renderer()->set_sharedMaterial(a_rTextMesh->get_font()->get_material());
    // The offset is relative: a recorded size of 0.1 with an offset of 0.2 gives 0.12, and an
    // offset of 0 keeps the size.
    a_rTextMesh->set_characterSize(a_rParameters->characterSize * (entry->characterScaleOffset + 1.0F));
    a_rTextMesh->set_fontStyle(entry->fontStyle);
    vx::vxComponentBuilderUtility::GetOrAddComponent<vx::vxTextMeshCase>(a_rTextMesh->get_gameObject())->textCase = entry->textCase;
}

void LocalisedTextMeshFont::Awake()
{
    m_rTextMesh = GetComponent<TextMesh>();
    // Has to precede the apply call, which may overwrite the font and size being recorded.
    m_oInitialTextMeshFontParameters->CopyFrom(m_rTextMesh);
    FontLocalisation::ApplyFontLocalisation(m_rTextMesh, m_oInitialTextMeshFontParameters);
}

void LocalisedTextMeshFont::UpdateFont()
{
    FontLocalisation::ApplyFontLocalisation(m_rTextMesh, m_oInitialTextMeshFontParameters);
}

void LocalisedTextMesh::Awake()
{
    m_rTextMesh = GetComponent<TextMesh>();
    m_oInitialTextMeshFontParameters->CopyFrom(m_rTextMesh);
    UpdateText();
}

// Relies on the mesh and the record that Awake sets up, so it must not be called earlier.
void LocalisedTextMesh::UpdateText()
{
    m_rTextMesh->set_text(prefix + Localisation::GetString(localisedText->get_LocalisationID()) + suffixe);
    FontLocalisation::ApplyFontLocalisation(m_rTextMesh, m_oInitialTextMeshFontParameters);
}
} // namespace Tandrel

using namespace Tandrel;

OXBIND_DEFINE_CLASS(Tandrel, LanguageFont)
void LanguageFont::Bind(ClassBuilder<LanguageFont>& c)
{
    c.Serializable();
    c.Field("font", &LanguageFont::font);
    c.Field("characterScaleOffset", &LanguageFont::characterScaleOffset);
    c.Field("textCase", &LanguageFont::textCase);
    c.Field("fontStyle", &LanguageFont::fontStyle);
}

OXBIND_DEFINE_CLASS(Tandrel, FontLocalisationScheme)
void FontLocalisationScheme::Bind(ClassBuilder<FontLocalisationScheme>& c)
{
    c.Field("fonts", &FontLocalisationScheme::fonts);
}

// get_Fonts reads through fontLocalisationScheme, so an entry that Initialize uses must have its
// scheme set; several language codes can share one scheme.
OXBIND_DEFINE_CLASS(Tandrel, LanguageFonts)
void LanguageFonts::Bind(ClassBuilder<LanguageFonts>& c)
{
    c.Serializable();
    c.Field("languageCode", &LanguageFonts::languageCode);
    c.Field("fontLocalisationScheme", &LanguageFonts::fontLocalisationScheme);
    c.Property("Fonts", &LanguageFonts::get_Fonts);
}

OXBIND_DEFINE_CLASS(Tandrel, TextMeshFontParameters)
void TextMeshFontParameters::Bind(ClassBuilder<TextMeshFontParameters>& c)
{
    c.Field("font", &TextMeshFontParameters::font);
    c.Field("characterSize", &TextMeshFontParameters::characterSize);
    c.Method("CopyFrom", &TextMeshFontParameters::CopyFrom);
}

OXBIND_DEFINE_CLASS(Tandrel, FontLocalisation)
void FontLocalisation::Bind(ClassBuilder<FontLocalisation>& c)
{
    c.Field("referenceLanguageCode", &FontLocalisation::referenceLanguageCode);
    c.Field("languageFonts", &FontLocalisation::languageFonts);
    // Both dictionaries are derived data, cleared and rebuilt from languageFonts; edit that list,
    // not these.
    c.Field("m_oFontSchemeByLanguageCode", &FontLocalisation::m_oFontSchemeByLanguageCode, Access::Private);
    c.Field("m_oReferenceFontToCurrentLanguageFont", &FontLocalisation::m_oReferenceFontToCurrentLanguageFont, Access::Private);
    c.StaticField("ms_oInstance", &FontLocalisation::ms_oInstance, Access::Private);
    c.Property("Instance", &FontLocalisation::get_Instance);
    c.Method("ApplyFontLocalisation", &FontLocalisation::ApplyFontLocalisation);
    c.Method("_ApplyFontLocalisation", &FontLocalisation::_ApplyFontLocalisation);
    c.Method("Awake", &FontLocalisation::Awake, Access::Private);
    c.Method("FillDictionnary", &FontLocalisation::FillDictionnary, Access::Private);
    c.Method("Initialize", &FontLocalisation::Initialize, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, LocalisedTextMeshFont)
void LocalisedTextMeshFont::Bind(ClassBuilder<LocalisedTextMeshFont>& c)
{
    c.Field("m_rTextMesh", &LocalisedTextMeshFont::m_rTextMesh, Access::Private);
    c.Field("m_oInitialTextMeshFontParameters", &LocalisedTextMeshFont::m_oInitialTextMeshFontParameters, Access::Private);
    c.Method("UpdateFont", &LocalisedTextMeshFont::UpdateFont);
    c.Method("Awake", &LocalisedTextMeshFont::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, LocalisedTextMesh)
void LocalisedTextMesh::Bind(ClassBuilder<LocalisedTextMesh>& c)
{
    c.Field("prefix", &LocalisedTextMesh::prefix);
    c.Field("localisedText", &LocalisedTextMesh::localisedText);
    c.Field("suffixe", &LocalisedTextMesh::suffixe);
    c.Field("m_rTextMesh", &LocalisedTextMesh::m_rTextMesh, Access::Private);
    c.Field("m_oInitialTextMeshFontParameters", &LocalisedTextMesh::m_oInitialTextMeshFontParameters, Access::Private);
    c.Method("UpdateText", &LocalisedTextMesh::UpdateText);
    c.Method("Awake", &LocalisedTextMesh::Awake, Access::Private);
}
