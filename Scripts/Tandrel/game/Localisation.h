// Tandrel.Language picks the game's language (the stored choice, else the device's) from the supported
// list; Tandrel.Localisation loads that language's translations from its XML text resource and answers
// lookups by id, reversing each line for flipped languages; LocalisedString, LocalisedUIText put them on
// screen (LocalisedTextMesh, with the font of the language, is in FontLocalisation.h).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::UI
{
class Text;
}

namespace Tandrel
{
using Oxbind::Ref;
class GameEvent;

class LanguageDefinition final : public System::Object
{
    OXBIND_CLASS(LanguageDefinition, System::Object)
public:
    LanguageDefinition() = default;
    LanguageDefinition(QuarnEngine::SystemLanguage a_eSystemLanguage, Ref<System::String> a_oLanguageCode)
        : systemLanguage(a_eSystemLanguage), languageCode(a_oLanguageCode)
    {
    }

    QuarnEngine::SystemLanguage systemLanguage = QuarnEngine::SystemLanguage::Afrikaans;
    Ref<System::String> languageCode;
    bool rightToLeft = false;
    bool flip = false;
};

class Language : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Language, QuarnEngine::MonoBehaviour)
public:
    bool overrideSystemLanguageInEditor = false;
    QuarnEngine::SystemLanguage editorOverrideSystemLanguage = QuarnEngine::SystemLanguage::English;
    QuarnEngine::SystemLanguage defaultSystemLanguage = QuarnEngine::SystemLanguage::English;
    Ref<System::Collections::Generic::List<LanguageDefinition>> supportedLanguages = DefaultSupportedLanguages();

    static Ref<GameEvent> onLanguageChange;
    static Ref<System::String> mc_oSelectedLanguageCodeSaveKey();
    static Ref<System::String> mc_oUndefinedLanguageCode();

    // The live instance or null; never makes one.
    static Ref<Language> get_Instance();
    Ref<LanguageDefinition> get_SelectedLanguage() { return m_rSelectedLanguage; }
    Ref<System::String> get_SelectedLanguageCode() { return m_oSelectedLanguageCode; }
    // Stores the code under "SelectedLanguageCode", then selects it.
    void set_SelectedLanguageCode(Ref<System::String> value);
    Ref<System::String> get_DefaultLanguageCode();
    void SetLanguageCodeFromHTML(Ref<System::String> a_oLanguageCode);

private:
    Ref<LanguageDefinition> m_rSelectedLanguage;
    Ref<System::String> m_oSelectedLanguageCode;
    Ref<System::Collections::Generic::Dictionary<QuarnEngine::SystemLanguage, LanguageDefinition>>
        m_oLanguageDefinitionBySystemLanguage =
            Oxbind::New<System::Collections::Generic::Dictionary<QuarnEngine::SystemLanguage, LanguageDefinition>>();
    Ref<System::Collections::Generic::Dictionary<System::String, LanguageDefinition>> m_oLanguageDefinitionByLanguageCode =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, LanguageDefinition>>();

    static Ref<Language> ms_oInstance;

    // English, "en", neither flag.
    static Ref<System::Collections::Generic::List<LanguageDefinition>> DefaultSupportedLanguages();

    Ref<System::String> get__SelectedLanguageCode() { return m_oSelectedLanguageCode; }
    // Selects without storing; a code no supported language has falls back to DefaultLanguageCode.
    void set__SelectedLanguageCode(Ref<System::String> value);
    void Awake();
    void FillDictionnary();
    void Initialize();
    void OnLanguageChange();
};

class Localisation : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Localisation, QuarnEngine::MonoBehaviour)
public:
    static Ref<System::String> GetString(Ref<System::String> a_oID);
    // The live instance, built first (and loaded at once) when there is none.
    static Ref<Localisation> get_Instance();
    static Ref<Localisation> CreateInstance();

    Ref<System::String> _GetOrientedString(Ref<System::String> a_oID);
    Ref<System::String> _GetString(Ref<System::String> a_oID);
    // Reverses each line, keeping the lines' order, empty lines and line feeds; surrogate pairs stay whole.
    static Ref<System::String> FlipString(Ref<System::String> a_oText);
    static Ref<System::String> Reverse(Ref<System::String> a_oText);
    void LoadLocalisationXML();

private:
    Ref<System::Collections::Generic::Dictionary<System::String, System::String>> m_oCurrentLanguageTranslationsById =
        Oxbind::New<System::Collections::Generic::Dictionary<System::String, System::String>>();

    static Ref<Localisation> ms_oInstance;

    void Awake();
    void OnDestroy();
};

class LocalisedString final : public System::Object
{
    OXBIND_CLASS(LocalisedString, System::Object)
public:
    Ref<System::String> get_Value() { return Localisation::GetString(localisationID); }
    Ref<System::String> get_LocalisationID() { return localisationID; }

private:
    friend class LocalisedUIText;
    Ref<System::String> localisationID;
};

class LocalisedUIText : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LocalisedUIText, QuarnEngine::MonoBehaviour)
public:
    enum class ECaseMode : int32_t
    {
        None = 0,
        ForceUpperCase = 1,
        ForceLowerCase = 2
    };

    Ref<System::String> prefix = System::String::get_Empty();
    Ref<LocalisedString> localisedText = Oxbind::New<LocalisedString>();
    Ref<System::String> suffixe = System::String::get_Empty();
    ECaseMode caseMode = ECaseMode::None;

    void UpdateText();

private:
    Ref<QuarnEngine::UI::Text> uiText;

    void Awake();
};
} // namespace Tandrel
OXBIND_ENUM(Tandrel::LocalisedUIText::ECaseMode)
