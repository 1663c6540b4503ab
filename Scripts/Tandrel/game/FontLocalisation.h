// Tandrel.FontLocalisation swaps the fonts texts were authored with (the reference language's scheme)
// for the fonts of the selected language's scheme, role by role, with its size offset, style and letter
// case. LocalisedTextMeshFont applies it to a text mesh whose text is not translated; LocalisedTextMesh
// also sets the translated text.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"

namespace Tandrel
{
using Oxbind::Ref;

class LanguageFont final : public System::Object
{
    OXBIND_CLASS(LanguageFont, System::Object)
public:
    Ref<QuarnEngine::Font> font;
    float characterScaleOffset = 0.0F;
    vx::ETextCase textCase = vx::ETextCase::Free;
    QuarnEngine::FontStyle fontStyle = QuarnEngine::FontStyle::Normal;
};

class FontLocalisationScheme : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(FontLocalisationScheme, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::Generic::List<LanguageFont>> fonts =
        Oxbind::New<System::Collections::Generic::List<LanguageFont>>();
};

class LanguageFonts final : public System::Object
{
    OXBIND_CLASS(LanguageFonts, System::Object)
public:
    Ref<System::String> languageCode;
    Ref<FontLocalisationScheme> fontLocalisationScheme;

    Ref<System::Collections::Generic::List<LanguageFont>> get_Fonts() { return fontLocalisationScheme->fonts; }
};

class TextMeshFontParameters final : public System::Object
{
    OXBIND_CLASS(TextMeshFontParameters, System::Object)
public:
    Ref<QuarnEngine::Font> font;
    float characterSize = 0.0F;

    void CopyFrom(Ref<QuarnEngine::TextMesh> a_rTextMesh);
};

class FontLocalisation : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(FontLocalisation, QuarnEngine::MonoBehaviour)
public:
    Ref<System::String> referenceLanguageCode = System::String::New("en");
    Ref<System::Collections::Generic::List<LanguageFonts>> languageFonts =
        Oxbind::New<System::Collections::Generic::List<LanguageFonts>>();

    // The live instance or null; never makes one.
    static Ref<FontLocalisation> get_Instance();
    // Nothing without a FontLocalisation or a Language instance.
    static void ApplyFontLocalisation(Ref<QuarnEngine::TextMesh> a_rTextMesh, Ref<TextMeshFontParameters> a_rParameters);
    // Always from the authored parameters, so applying twice gives the same result.
    void _ApplyFontLocalisation(Ref<QuarnEngine::TextMesh> a_rTextMesh, Ref<TextMeshFontParameters> a_rParameters);

private:
    Ref<System::Collections::Generic::Dictionary<System::String, LanguageFonts>> m_oFontSchemeByLanguageCode =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, LanguageFonts>>();
    Ref<System::Collections::Generic::Dictionary<QuarnEngine::Font, LanguageFont>> m_oReferenceFontToCurrentLanguageFont =
        Oxbind::New<System::Collections::Generic::Dictionary<QuarnEngine::Font, LanguageFont>>();

    static Ref<FontLocalisation> ms_oInstance;

    void Awake();
    void FillDictionnary();
    void Initialize();
};

class LocalisedTextMeshFont : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LocalisedTextMeshFont, QuarnEngine::MonoBehaviour)
public:
    void UpdateFont();

private:
    Ref<QuarnEngine::TextMesh> m_rTextMesh;
    Ref<TextMeshFontParameters> m_oInitialTextMeshFontParameters = Oxbind::New<TextMeshFontParameters>();

    void Awake();
};

class LocalisedTextMesh : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LocalisedTextMesh, QuarnEngine::MonoBehaviour)
public:
    Ref<System::String> prefix = System::String::get_Empty();
    Ref<LocalisedString> localisedText = Oxbind::New<LocalisedString>();
    Ref<System::String> suffixe = System::String::get_Empty();

    void UpdateText();

private:
    Ref<QuarnEngine::TextMesh> m_rTextMesh;
    Ref<TextMeshFontParameters> m_oInitialTextMeshFontParameters = Oxbind::New<TextMeshFontParameters>();

    void Awake();
};
} // namespace Tandrel
