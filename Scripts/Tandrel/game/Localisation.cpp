/*
 * Keeps the selected language and turns text ids into strings of that language. Language picks a
 * code from the stored preference or the system language, keeps the matching LanguageDefinition
 * beside it and raises onLanguageChange. Localisation loads the XML asset named after that code
 * into a table; GetString reads the table and flips the text where the language asks for it, and
 * LocalisedUIText writes it to a Text component. Both managers keep their first instance across
 * scene loads. A Language must exist before Localisation loads, since loading asks it for the
 * code.
 */
#include "Scripts/Tandrel/game/Localisation.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Xml.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using QuarnEngine::Debug;
using QuarnEngine::Object;
using QuarnEngine::SystemLanguage;
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using namespace Oxbind::Literals;

namespace Tandrel
{
// Static, so listeners can subscribe without a Language instance; it stays null until the first
// one does, hence the test before Invoke.
Ref<GameEvent> Language::onLanguageChange;
Ref<Language> Language::ms_oInstance;
Ref<Localisation> Localisation::ms_oInstance;

Ref<List<LanguageDefinition>> Language::DefaultSupportedLanguages()
{
    Ref<List<LanguageDefinition>> languages = New<List<LanguageDefinition>>();
    languages->Add(New<LanguageDefinition>(SystemLanguage::English, "en"_s));
    return languages;
}

Ref<String> Language::mc_oSelectedLanguageCodeSaveKey()
{
    // The preference is saved under this name; with another name, choices that players have
    // already stored would no longer be found.
    return "SelectedLanguageCode"_s;
}

Ref<String> Language::mc_oUndefinedLanguageCode()
{
    // Passed as the default when the preference is read, so that getting it back means nothing was
    // stored. No supported language may use this text as its code.
    return "Undefined Language Code"_s;
}

Ref<Language> Language::get_Instance()
{
    // Whatever the engine's comparison counts as null is returned as a plain nullptr, so callers
    // such as _GetOrientedString can test the result with ==.
    return Object::op_Equality(ms_oInstance, nullptr) ? nullptr : ms_oInstance;
}

void Language::Awake()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
    {
        Object::DontDestroyOnLoad(get_gameObject());
        ms_oInstance = this;
        // The dictionaries must be filled before Initialize, which checks the stored code against
        // them and takes the default from them.
        FillDictionnary();
        Initialize();
    }
    else
        Object::Destroy(get_gameObject());
}

void Language::FillDictionnary()
{
    // Cleared first, because Add would refuse the entries left by an earlier fill.
    m_oLanguageDefinitionBySystemLanguage->Clear();
    m_oLanguageDefinitionByLanguageCode->Clear();
    for (const Ref<LanguageDefinition>& definition : *supportedLanguages)
    {
        // Add refuses a second entry of the same language or code.
        m_oLanguageDefinitionBySystemLanguage->Add(definition->systemLanguage, definition);
        m_oLanguageDefinitionByLanguageCode->Add(definition->languageCode, definition);
    }
}

Ref<String> Language::get_DefaultLanguageCode()
{
    SystemLanguage language = QuarnEngine::Application::get_systemLanguage();
    if (overrideSystemLanguageInEditor && QuarnEngine::Application::get_isEditor())
        language = editorOverrideSystemLanguage;
    Ref<LanguageDefinition> definition;
    if (m_oLanguageDefinitionBySystemLanguage->TryGetValue(language, definition))
        return definition->languageCode;
    // The last resort has no fallback of its own: defaultSystemLanguage must be among
    // supportedLanguages, or get_Item throws.
    return m_oLanguageDefinitionBySystemLanguage->get_Item(defaultSystemLanguage)->languageCode;
}

void Language::Initialize()
{
    Ref<String> stored = QuarnEngine::PlayerPrefs::GetString(mc_oSelectedLanguageCodeSaveKey(), mc_oUndefinedLanguageCode());
    // Both branches use the setter that does not save. A default taken from the system language is
    // therefore not written to the preferences, and the next run follows the system language again
    // until a choice is made.
    if (String::Equals(stored, mc_oUndefinedLanguageCode()))
        set__SelectedLanguageCode(get_DefaultLanguageCode());
    else
        set__SelectedLanguageCode(stored);
}

void Language::set_SelectedLanguageCode(Ref<String> value)
{
    // An explicit choice is stored, which makes Initialize prefer it over the system language on
    // the next run.
    QuarnEngine::PlayerPrefs::SetString(mc_oSelectedLanguageCodeSaveKey(), value);
    set__SelectedLanguageCode(value);
}

void Language::SetLanguageCodeFromHTML(Ref<String> a_oLanguageCode)
{
    set_SelectedLanguageCode(a_oLanguageCode);
}

void Language::set__SelectedLanguageCode(Ref<String> value)
{
    if (value == nullptr || !m_oLanguageDefinitionByLanguageCode->ContainsKey(value))
    {
        // Selecting a code without an entry would leave the code and the entry apart.
        Ref<String> fallback = get_DefaultLanguageCode();
        Debug::LogWarning("Unsupported language code : "_s + (value == nullptr ? "null"_s : value) +
                          ", using : "_s + fallback);
        value = fallback;
    }
    // Compared after the fallback, so an unsupported code requested while the default is already
    // selected changes nothing and raises no event.
    if (String::Equals(value, m_oSelectedLanguageCode))
        return;
    m_oSelectedLanguageCode = value;
    // The definition is refreshed before the event, so listeners that ask for the selected
    // language get the entry that belongs to the new code.
    OnLanguageChange();
    if (onLanguageChange != nullptr)
        onLanguageChange->Invoke();
}

void Language::OnLanguageChange()
{
    // get_Item throws on an unknown code; set__SelectedLanguageCode has already replaced such a
    // code with the default's.
    m_rSelectedLanguage = m_oLanguageDefinitionByLanguageCode->get_Item(m_oSelectedLanguageCode);
}

// --- Localisation --------------------------------------------------------------------------------

Ref<String> Localisation::GetString(Ref<String> a_oID)
{
    return get_Instance()->_GetOrientedString(a_oID);
}

Ref<Localisation> Localisation::get_Instance()
{
    // The result of the build is not used: the new component's Awake sets ms_oInstance, which is
    // read afterwards.
    if (Object::op_Equality(ms_oInstance, nullptr))
        vx::vxComponentBuilderUtility::BuildComponent<Localisation>();
    return ms_oInstance;
}

Ref<Localisation> Localisation::CreateInstance()
{
    return vx::vxComponentBuilderUtility::BuildComponent<Localisation>();
}

void Localisation::Awake()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
    {
        Object::DontDestroyOnLoad(get_gameObject());
        // Set before loading, so the instance is in place even when the asset is missing and the
        // table stays empty.
        ms_oInstance = this;
        LoadLocalisationXML();
    }
    else
        Object::Destroy(get_gameObject());
}

void Localisation::OnDestroy()
{
    // Compared by plain reference, so a duplicate that Awake destroyed does not clear the instance
    // that stays. Once the field is cleared, get_Instance builds a new component on the next
    // request.
    if (ms_oInstance == Ref<Localisation>(this))
        ms_oInstance = nullptr;
}

void Localisation::LoadLocalisationXML()
{
    // The table holds one language at a time. It is emptied before the asset is looked up, so a
    // missing asset leaves no strings of the former language and _GetString answers with the ids.
    // The code is read once per call, so a later change of language needs another load.
    m_oCurrentLanguageTranslationsById->Clear();
    Ref<String> code = Language::get_Instance()->get_SelectedLanguageCode();
    // Looked up in the build's resources table by name; a code never reaches the file system.
    Ref<QuarnEngine::TextAsset> asset = QuarnEngine::Resources::Load<QuarnEngine::TextAsset>(code);
    if (Object::op_Equality(asset, nullptr))
    {
        Debug::LogError("Localisation file not found at : "_s + code);
        return;
    }
    Ref<System::Xml::XmlDocument> document = New<System::Xml::XmlDocument>();
    try
    {
        document->LoadXml(asset->get_text());
    }
    catch (const Oxbind::ScriptException& e)
    {
        Ref<System::Xml::XmlException> failure = e.As<System::Xml::XmlException>();
        // Only malformed XML is logged here; another script exception is rethrown unchanged to the
        // caller.
        if (failure == nullptr)
            throw;
        Debug::LogError("Error parsing : "_s + asset->get_name() + "Msg : "_s + failure->get_Message());
    }
    Ref<System::Xml::XmlNodeList> entries = document->GetElementsByTagName("String"_s);
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<System::Xml::XmlElement> entry = Oxbind::Cast<System::Xml::XmlElement>(entries->Item(i));
        // An entry without an id stops the loading (NullReferenceException); earlier ones stay.
        Ref<String> id = entry->GetAttributeNode("id"_s)->get_Value();
        Ref<String> text = entry->get_InnerText();
        Ref<String> held;
        // The first entry of an id wins. For two entries "play" with the texts "Play" and "Start",
        // the table keeps "Play" and the error names both.
        if (m_oCurrentLanguageTranslationsById->TryGetValue(id, held))
            Debug::LogError("The translation for "_s + id + " in "_s + code + " Already exist : "_s + held +
                            "\nThe new translation : "_s + text + " will be ignored."_s);
        else
            m_oCurrentLanguageTranslationsById->Add(id, text);
    }
}

Ref<String> Localisation::_GetString(Ref<String> a_oID)
{
    Ref<String> translation;
    if (m_oCurrentLanguageTranslationsById->TryGetValue(a_oID, translation))
        return translation;
    Debug::LogWarning("Localised string not found : "_s + a_oID);
    // A missing translation shows up on screen as its id, so callers get usable text instead of
    // null.
    return a_oID;
}

Ref<String> Localisation::_GetOrientedString(Ref<String> a_oID)
{
    Ref<String> text = _GetString(a_oID);
    Ref<Language> language = Language::get_Instance();
    // Without a language or its definition the text is returned in stored order. Otherwise the
    // definition's flip flag decides, not rightToLeft.
    if (language == nullptr || language->get_SelectedLanguage() == nullptr)
        return text;
    return language->get_SelectedLanguage()->flip ? FlipString(text) : text;
}

namespace
{
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendReversed(std::u16string& out, std::u16string_view line)
{
    for (size_t end = line.size(); end > 0;)
    {
        size_t begin = end - 1;
        // A character outside the basic plane takes two UTF-16 units, high before low, and must
        // move as one or the result is invalid text. For the units a, b, high, low, the first step
        // takes the last two together and the output is high, low, b, a. A lone surrogate is moved
        // as a single unit.
        if (begin > 0 && IsLowSurrogate(line[begin]) && IsHighSurrogate(line[begin - 1]))
            --begin;
        out.append(line.substr(begin, end - begin));
        end = begin;
    }
}
} // namespace

Ref<String> Localisation::FlipString(Ref<String> a_oText)
{
    std::u16string_view text = a_oText->View();
    std::u16string result;
    size_t lineStart = 0;
    // Lines are reversed one by one and keep their order: "ab\ncd" becomes "ba\ndc". Reversing the
    // whole text would put the last line on top.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != u'\n')
            continue;
        AppendReversed(result, text.substr(lineStart, i - lineStart));
        result += u'\n';
        lineStart = i + 1;
    }
    // The last line has no newline to trigger the loop. After a trailing newline this part is
    // empty and adds nothing, so the newline itself is kept.
    AppendReversed(result, text.substr(lineStart));
    return String::NewUtf16(result);
}

Ref<String> Localisation::Reverse(Ref<String> a_oText)
{
    std::u16string result;
    // Newlines are not treated apart here, unlike in FlipString: "ab\ncd" becomes "dc\nba".
    AppendReversed(result, a_oText->View());
    return String::NewUtf16(result);
}

// --- Texts ---------------------------------------------------------------------------------------

void LocalisedUIText::Awake()
{
    // The Text has to sit on the same game object, and it must be fetched before UpdateText writes
    // to it.
    uiText = GetComponent<QuarnEngine::UI::Text>();
    UpdateText();
}

void LocalisedUIText::UpdateText()
{
    // The parts are joined before the case is changed, so the prefix and suffix are converted too:
    // "Level " and "one" with ForceUpperCase give "LEVEL ONE". A flip has already been applied
    // inside GetString and leaves the prefix and suffix as they are.
    Ref<String> text = prefix + Localisation::GetString(localisedText->localisationID) + suffixe;
    if (caseMode == ECaseMode::ForceUpperCase)
        text = text->ToUpper();
    else if (caseMode == ECaseMode::ForceLowerCase)
        text = text->ToLower();
    uiText->set_text(text);
}
} // namespace Tandrel

using namespace Tandrel;

OXBIND_DEFINE_CLASS(Tandrel, LanguageDefinition)
void LanguageDefinition::Bind(ClassBuilder<LanguageDefinition>& c)
{
    c.Serializable();
    c.Field("systemLanguage", &LanguageDefinition::systemLanguage);
    c.Field("languageCode", &LanguageDefinition::languageCode);
    c.Field("rightToLeft", &LanguageDefinition::rightToLeft);
    c.Field("flip", &LanguageDefinition::flip);
}

OXBIND_DEFINE_CLASS(Tandrel, Language)
void Language::Bind(ClassBuilder<Language>& c)
{
    c.Field("overrideSystemLanguageInEditor", &Language::overrideSystemLanguageInEditor);
    c.Field("editorOverrideSystemLanguage", &Language::editorOverrideSystemLanguage);
    c.Field("defaultSystemLanguage", &Language::defaultSystemLanguage);
    c.Field("supportedLanguages", &Language::supportedLanguages);
    c.Field("m_rSelectedLanguage", &Language::m_rSelectedLanguage, Access::Private);
    c.Field("m_oSelectedLanguageCode", &Language::m_oSelectedLanguageCode, Access::Private);
    c.Field("m_oLanguageDefinitionBySystemLanguage", &Language::m_oLanguageDefinitionBySystemLanguage, Access::Private);
    c.Field("m_oLanguageDefinitionByLanguageCode", &Language::m_oLanguageDefinitionByLanguageCode, Access::Private);
    c.StaticField("onLanguageChange", &Language::onLanguageChange);
    c.StaticField("ms_oInstance", &Language::ms_oInstance, Access::Private);
    c.Property("Instance", &Language::get_Instance);
    c.Property("SelectedLanguage", &Language::get_SelectedLanguage);
    c.Property("SelectedLanguageCode", &Language::get_SelectedLanguageCode, &Language::set_SelectedLanguageCode);
    // The underscored property is the setter that checks the code and raises the event without
    // saving; the public one above saves first and then goes through it.
    c.Property("_SelectedLanguageCode", &Language::get__SelectedLanguageCode, &Language::set__SelectedLanguageCode, Access::Private);
    c.Property("DefaultLanguageCode", &Language::get_DefaultLanguageCode);
    c.Method("SetLanguageCodeFromHTML", &Language::SetLanguageCodeFromHTML);
    c.Method("Awake", &Language::Awake, Access::Private);
    c.Method("FillDictionnary", &Language::FillDictionnary, Access::Private);
    c.Method("Initialize", &Language::Initialize, Access::Private);
    c.Method("OnLanguageChange", &Language::OnLanguageChange, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, Localisation)
void Localisation::Bind(ClassBuilder<Localisation>& c)
{
    c.Field("m_oCurrentLanguageTranslationsById", &Localisation::m_oCurrentLanguageTranslationsById, Access::Private);
    c.StaticField("ms_oInstance", &Localisation::ms_oInstance, Access::Private);
    c.Method("GetString", &Localisation::GetString);
    c.Property("Instance", &Localisation::get_Instance);
    c.Method("CreateInstance", &Localisation::CreateInstance);
    c.Method("_GetOrientedString", &Localisation::_GetOrientedString);
    c.Method("_GetString", &Localisation::_GetString);
    c.Method("FlipString", &Localisation::FlipString);
    c.Method("Reverse", &Localisation::Reverse);
    c.Method("LoadLocalisationXML", &Localisation::LoadLocalisationXML);
    c.Method("Awake", &Localisation::Awake, Access::Private);
    c.Method("OnDestroy", &Localisation::OnDestroy, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, LocalisedString)
void LocalisedString::Bind(ClassBuilder<LocalisedString>& c)
{
    c.Serializable();
    c.Field("localisationID", &LocalisedString::localisationID, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Property("Value", &LocalisedString::get_Value);
}

OXBIND_DEFINE_CLASS(Tandrel, LocalisedUIText)
void LocalisedUIText::Bind(ClassBuilder<LocalisedUIText>& c)
{
    c.Field("prefix", &LocalisedUIText::prefix);
    c.Field("localisedText", &LocalisedUIText::localisedText);
    c.Field("suffixe", &LocalisedUIText::suffixe);
    c.Field("caseMode", &LocalisedUIText::caseMode);
    c.Field("uiText", &LocalisedUIText::uiText, Access::Private);
    c.Method("UpdateText", &LocalisedUIText::UpdateText);
    c.Method("Awake", &LocalisedUIText::Awake, Access::Private);
}

OXBIND_DEFINE_ENUM(Tandrel::LocalisedUIText, ECaseMode)
{
    // None has no branch in UpdateText, so the joined text keeps its own case.
    c.Value("None", LocalisedUIText::ECaseMode::None);
    c.Value("ForceUpperCase", LocalisedUIText::ECaseMode::ForceUpperCase);
    c.Value("ForceLowerCase", LocalisedUIText::ECaseMode::ForceLowerCase);
}
