// The language and its translations: the choice at start (stored, device, default), the table read
// from the language's XML text resource with its faults, flipped languages and the localised texts;
// the fonts of the language's scheme put on text meshes role by role.
// The device language is read once per process: each case runs in its own.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/Tandrel/game/FontLocalisation.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"
#include "Tests/Support/DynamicFontResource.h"

using ::testing::ElementsAre;
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::SystemLanguage;
using System::String;
using Tandrel::Language;
using Tandrel::LanguageDefinition;
using Tandrel::Localisation;
using namespace Oxbind::Literals;

namespace
{
// Builds a text asset when the writer calls the lambda, which is after this function has returned,
// so the path and the text are captured by value. The path is captured as a bare pointer and must
// outlive the call, as the string literals below do. It is also the language code under which the
// table is looked up.
SceneResource Text(const char* path, std::string text)
{
    return {path, [path, text](SerializedFileWriter& writer, int file) -> Object& {
                TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID_TextAsset, 0, kMemBaseObject, kObjectCreateLocked));
                asset->Reset();
                asset->SetName(path);
                asset->SetScript(text);
                writer.AddObject(file, *asset);
                return *asset;
            }};
}

// Global because the delegate below wraps a plain function without an object. The test that counts
// sets it to zero just before it installs the listener.
int gLanguageChanges = 0;
void CountLanguageChange()
{
    ++gLanguageChanges;
}

class LocalisationScripts : public GameScripts
{
protected:
    std::vector<SceneResource> Resources() const override
    {
        // One entry per reading rule: an id used twice, a string nested two elements deep with
        // character references, an element of another name, and a Windows line end inside a value.
        // The last literal is split before its b because a hex escape swallows all hex digits that
        // follow it, and b is one.
        return {Text("en", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Strings>\r\n"
                           "  <String id=\"Tap\">A</String>\r\n"
                           "  <Group><Menu><String id=\"Score\">Score &amp; &#x263A; &lt;best&gt;</String></Menu></Group>\r\n"
                           "  <Other id=\"Ignored\">no</Other>\r\n"
                           "  <String id=\"Lines\">one\r\ntwo</String>\r\n"
                           "  <String id=\"Tap\">B</String>\r\n"
                           "</Strings>"),
                Text("fr", "<r><String id=\"Tap\">Touche</String></r>"),
                Text("he", "<r><String id=\"Two\">ab\ncd</String><String id=\"Empty\">\n\nab\n</String>"
                           "<String id=\"Pair\">a\xF0\x9F\x98\x80" "b</String></r>")};
    }

    // A language component with these entries (English first), awake before the table is read.
    static Ref<Language> MakeLanguage(std::vector<std::pair<SystemLanguage, const char*>> extra, bool flipLast = false)
    {
        // The component's constructor already supplies the English entry, so the extra ones follow
        // from index 1. All of them are added while the object is still inactive, so the component
        // finds the full list when it wakes.
        Ref<Language> language = Inactive("Language")->AddComponent<Language>();
        for (const auto& [system, code] : extra)
            language->supportedLanguages->Add(New<LanguageDefinition>(system, String::New(code)));
        // The flag goes to the last entry of the list: with one extra language the count is 2 and
        // index 1 is flipped. Without extras the same line would flip English.
        if (flipLast)
            language->supportedLanguages->get_Item(language->supportedLanguages->get_Count() - 1)->flip = true;
        Activate(language);
        return language;
    }

    // An id without a translation comes back as the id itself, so a miss shows as a plain string
    // and never as null.
    static std::string Get(const char* id) { return Localisation::GetString(String::New(id))->ToUTF8(); }

    // Log messages that begin with `prefix`, cut at the prefix's length plus `more` characters.
    std::vector<std::string> Logged(const std::string& prefix, size_t more = 0) const
    {
        // The cut never fails on a short message, since substr stops at its end. With more left at
        // 0 each hit is reduced to the prefix, and the result then tells how many messages
        // matched, not what followed.
        std::vector<std::string> found;
        for (const std::string& message : LogMessages())
            if (message.rfind(prefix, 0) == 0)
                found.push_back(message.substr(0, prefix.size() + more));
        return found;
    }

    // The marker is returned when no choice has been stored, which tells that state apart from any
    // language code the tests store.
    static std::string StoredChoice() { return PlayerPrefs::GetString("SelectedLanguageCode", "<none>"); }
};

TEST_F(LocalisationScripts, TheTableTakesNestedStringsInOrderDecodedAndTheFirstOfTwo)
{
    // Set before the player starts, because the device language is read once and later changes
    // would go unseen. The final 1 replaces a LANG the environment already holds.
    setenv("LANG", "en_GB.UTF-8", 1);
    Start();
    MakeLanguage({});
    EXPECT_EQ("A", Get("Tap"));
    // The value lies inside Group and Menu, so this also shows that depth does not matter. The
    // reference &#x263A; becomes the three UTF-8 bytes E2 98 BA.
    EXPECT_EQ("Score & \xE2\x98\xBA <best>", Get("Score"));
    // XML turns a carriage return and line feed pair into a single line feed, so the table never
    // holds the carriage return of the source.
    EXPECT_EQ("one\ntwo", Get("Lines"));
    EXPECT_THAT(Logged("The translation for "),
                ElementsAre("The translation for ")) << "one duplicate error";
    // The whole message serves as the prefix, so the match covers its full text, including which
    // of the two values is kept.
    const std::string duplicate = "The translation for Tap in en Already exist : A\nThe new translation : B will be ignored.";
    EXPECT_THAT(Logged(duplicate), ElementsAre(duplicate));
    // Has to come before the lookups of unknown ids below, which log exactly this message.
    EXPECT_TRUE(Logged("Localised string not found : ").empty());

    EXPECT_EQ("Ignored", Get("Ignored")) << "other elements are no entries";
    EXPECT_EQ("Foo", Get("Foo"));
    // Seven characters are the length of "Ignored". "Foo" has three, so the second line also shows
    // that nothing follows the id in the message.
    EXPECT_THAT(Logged("Localised string not found : ", 7),
                ElementsAre("Localised string not found : Ignored", "Localised string not found : Foo"));

    // Localised texts: the serialized id, and the UI text whose case covers its prefix and suffix.
    Ref<QuarnEngine::GameObject> object = Inactive("Label");
    Ref<QuarnEngine::UI::Text> uiText = object->AddComponent<QuarnEngine::UI::Text>();
    Ref<Tandrel::LocalisedUIText> label = object->AddComponent<Tandrel::LocalisedUIText>();
    label->prefix = "best: "_s;
    // The id is written through the field's record, the way a scene's serialized value arrives,
    // and before anything asks for the translation.
    ScriptField<Ref<String>>(label->localisedText, "localisationID") = "Score"_s;
    label->suffixe = " !é"_s;
    label->caseMode = Tandrel::LocalisedUIText::ECaseMode::ForceUpperCase;
    // The translation itself is untouched by prefix, suffix and case mode, although upper case is
    // already set; those take effect in the text that the label writes to the UI component.
    EXPECT_EQ("Score & \xE2\x98\xBA <best>", label->localisedText->get_Value()->ToUTF8());
    Activate(label);
    // Waking the label writes the text. The case change reaches beyond ASCII: é (C3 A9) in the
    // suffix becomes É (C3 89).
    EXPECT_EQ("BEST: SCORE & \xE2\x98\xBA <BEST> !\xC3\x89", uiText->get_text()->ToUTF8());
    label->caseMode = Tandrel::LocalisedUIText::ECaseMode::ForceLowerCase;
    // The label composes the text again from its parts. Had it started from the text already
    // shown, the prefix and suffix would appear twice.
    label->UpdateText();
    EXPECT_EQ("best: score & \xE2\x98\xBA <best> !\xC3\xA9", uiText->get_text()->ToUTF8());
}

TEST_F(LocalisationScripts, AFlippedLanguageReversesEachLineAndKeepsTheirOrder)
{
    setenv("LANG", "he_IL.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::Hebrew, "he"}}, true);
    // Reversing the whole value at once would give "dc\nba", with the lines swapped; each line is
    // turned on its own instead.
    EXPECT_EQ("ba\ndc", Get("Two"));
    // Empty lines count as lines: the two leading breaks and the trailing one stay where they
    // were, and only "ab" is turned.
    EXPECT_EQ("\n\nba\n", Get("Empty"));
    // The character between the letters takes two UTF-16 units. Turning the string unit by unit
    // would put them in the wrong order and leave no valid character.
    EXPECT_EQ("b\xF0\x9F\x98\x80" "a", Get("Pair")) << "a surrogate pair stays whole";
    EXPECT_EQ("ooF", Get("Foo")) << "the missing id is flipped like a translation";
    EXPECT_EQ("cba", Localisation::Reverse("abc"_s)->ToUTF8());
}

// German is a supported entry here but has no text resource. The English table does have "Tap", as
// "A", so getting the id back shows that no other language's table steps in.
TEST_F(LocalisationScripts, AMissingResourceLeavesTheTableEmpty)
{
    setenv("LANG", "de_DE.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::German, "de"}});
    EXPECT_EQ("Tap", Get("Tap"));
    EXPECT_THAT(Logged("Localisation file not found at : ", 2), ElementsAre("Localisation file not found at : de"));
    EXPECT_THAT(Logged("Localised string not found : ", 3), ElementsAre("Localised string not found : Tap"));
}

TEST_F(LocalisationScripts, NoStoredChoiceFollowsTheDeviceAndStartUpStoresNothing)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    Start();
    Ref<Language> language = MakeLanguage({{SystemLanguage::French, "fr"}});
    EXPECT_EQ("fr", language->get_SelectedLanguageCode()->ToUTF8());
    // The code and the entry are read separately, because both have to move together whenever the
    // selection changes.
    EXPECT_EQ("fr", language->get_SelectedLanguage()->languageCode->ToUTF8());
    EXPECT_EQ("Touche", Get("Tap"));
    EXPECT_EQ("<none>", StoredChoice());

    // Writing the selected code stores it again but changes nothing; another code runs the listeners.
    gLanguageChanges = 0;
    // Installed after the component is awake, so the selection made at start is not counted. Plain
    // assignment also replaces whatever listeners were there.
    Language::onLanguageChange = Oxbind::NewDelegate<Tandrel::GameEvent>(&CountLanguageChange);
    // "fr" is already selected, so the listener stays silent, yet the stored value goes from none
    // to "fr": from now on it is an explicit choice and no longer follows the device.
    language->set_SelectedLanguageCode("fr"_s);
    EXPECT_EQ(0, gLanguageChanges);
    EXPECT_EQ("fr", StoredChoice());
    language->set_SelectedLanguageCode("en"_s);
    EXPECT_EQ(1, gLanguageChanges);
    EXPECT_EQ("en", StoredChoice());
    EXPECT_EQ("en", language->get_SelectedLanguage()->languageCode->ToUTF8());
    // The delegate is static and would outlive this part of the test, so the counter is taken off
    // before another language component wakes.
    Language::onLanguageChange = nullptr;

    // A second copy destroys itself; the first stays.
    Ref<Language> copy = MakeLanguage({});
    // Destruction takes effect at the end of a frame, so one has to run before the check. The
    // reference in copy still points to the script object afterwards, which is why the engine's
    // own equality is asked instead of a plain null test.
    Frame();
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(copy, nullptr));
    EXPECT_EQ(language, Language::get_Instance());
}

TEST_F(LocalisationScripts, ADeviceLanguageWithoutAnEntryGivesTheDefault)
{
    setenv("LANG", "ja_JP.UTF-8", 1);
    Start();
    Ref<Language> language = MakeLanguage({{SystemLanguage::French, "fr"}});
    EXPECT_EQ("en", language->get_SelectedLanguageCode()->ToUTF8());
    EXPECT_EQ("en", language->get_DefaultLanguageCode()->ToUTF8());
    // Falling back to the default is not a choice by the player either, so nothing is stored.
    EXPECT_EQ("<none>", StoredChoice());
}

TEST_F(LocalisationScripts, AStoredChoiceWinsAndAnUnsupportedOneFallsBack)
{
    setenv("LANG", "en_US.UTF-8", 1);
    Start();
    // Written before the component wakes, since the selection is made from it then. The device
    // says English, so "fr" can come from nowhere but the store.
    PlayerPrefs::SetString("SelectedLanguageCode", "fr");
    Ref<Language> language = MakeLanguage({{SystemLanguage::French, "fr"}});
    EXPECT_EQ("fr", language->get_SelectedLanguageCode()->ToUTF8());
    EXPECT_EQ("Touche", Get("Tap"));

    // A code no entry has selects the device's instead, entry and code together.
    language->set_SelectedLanguageCode("xx"_s);
    // The result is "en" and not the "fr" selected until now: an unknown code does not leave the
    // former selection in place.
    EXPECT_EQ("en", language->get_SelectedLanguageCode()->ToUTF8());
    EXPECT_EQ("en", language->get_SelectedLanguage()->languageCode->ToUTF8());
    EXPECT_THAT(Logged("Unsupported language code : "), ElementsAre("Unsupported language code : "));
}

// A new language component and a new localised text before they wake; the stored value that stands
// for no choice is taken as none, without a complaint.
TEST_F(LocalisationScripts, NewComponentsHoldTheirDefaultsAndTheUndefinedCodeMeansNoChoice)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    Start();
    // Left inactive until the end of the test, so the values read first are those of construction,
    // before waking can change them.
    Ref<Language> language = Inactive("Language")->AddComponent<Language>();
    EXPECT_FALSE(language->overrideSystemLanguageInEditor);
    // Compared as numbers, so a renumbered enum fails here even when its names still agree.
    EXPECT_EQ(10, static_cast<int32_t>(language->editorOverrideSystemLanguage));
    EXPECT_EQ(10, static_cast<int32_t>(language->defaultSystemLanguage));
    // An assertion that stops the test, because the next step takes the entry at index 0.
    ASSERT_EQ(1, language->supportedLanguages->get_Count());
    Ref<LanguageDefinition> english = language->supportedLanguages->get_Item(0);
    EXPECT_EQ(SystemLanguage::English, english->systemLanguage);
    EXPECT_EQ("en", english->languageCode->ToUTF8());
    EXPECT_FALSE(english->rightToLeft);
    EXPECT_FALSE(english->flip);
    // The constructor takes language and code and leaves both direction flags off. An entry that
    // needs flipping has to be marked afterwards, as MakeLanguage does.
    Ref<LanguageDefinition> built = New<LanguageDefinition>(SystemLanguage::Hebrew, "he"_s);
    EXPECT_FALSE(built->rightToLeft);
    EXPECT_FALSE(built->flip);
    // The other tests write this key as a literal. If it changed here alone, they would store a
    // choice that the component never looks for.
    EXPECT_EQ("SelectedLanguageCode", Language::mc_oSelectedLanguageCodeSaveKey()->ToUTF8());
    EXPECT_EQ("Undefined Language Code", Language::mc_oUndefinedLanguageCode()->ToUTF8());

    using Tandrel::LocalisedUIText;
    Ref<LocalisedUIText> text = Inactive("Text")->AddComponent<LocalisedUIText>();
    EXPECT_EQ("", text->prefix->ToUTF8());
    EXPECT_EQ("", text->suffixe->ToUTF8());
    EXPECT_EQ(LocalisedUIText::ECaseMode::None, text->caseMode);
    const std::pair<LocalisedUIText::ECaseMode, int32_t> modes[] = {
        {LocalisedUIText::ECaseMode::None, 0}, {LocalisedUIText::ECaseMode::ForceUpperCase, 1}, {LocalisedUIText::ECaseMode::ForceLowerCase, 2}};
    for (const auto& [mode, value] : modes)
        EXPECT_EQ(value, static_cast<int32_t>(mode));

    PlayerPrefs::SetString("SelectedLanguageCode", "Undefined Language Code");
    language->supportedLanguages->Add(New<LanguageDefinition>(SystemLanguage::French, "fr"_s));
    Activate(language);
    EXPECT_EQ("fr", language->get_SelectedLanguageCode()->ToUTF8());
    // This check carries the case. Treating the marker as an unknown code would also end at the
    // device's "fr", and the missing complaint is what tells the two apart.
    EXPECT_THAT(Logged("Unsupported language code"), ElementsAre());
}

// Keeps the helpers of the base fixture and replaces just the resources, so that the one table
// present is the damaged one.
class BrokenTranslations : public LocalisationScripts
{
protected:
    std::vector<SceneResource> Resources() const override
    {
        return {Text("en", "<r><String id=\"A\">a</String><String id=\"B\">b</String><String id=\"C\">c</r>")};
    }
};

TEST_F(BrokenTranslations, UnreadableXmlKeepsTheEntriesReadBeforeTheFault)
{
    setenv("LANG", "en_US.UTF-8", 1);
    Start();
    MakeLanguage({});
    // Both strings are closed before the fault and were already in the table when reading stopped;
    // an error does not throw the table away.
    EXPECT_EQ("a", Get("A"));
    EXPECT_EQ("b", Get("B"));
    // The 100 extra characters exceed the rest of the message, so it is compared whole. Position
    // 72 counts from 1: the root tag takes 3 characters, two full strings 25 each, the open third
    // one 16, and after the two characters of the closing bracket the wrong name begins at 72.
    EXPECT_THAT(Logged("Error parsing : enMsg : ", 100),
                ElementsAre("Error parsing : enMsg : mismatched tag Line 1, position 72."));
}
} // namespace

namespace
{
using Tandrel::FontLocalisation;
using Tandrel::LanguageFont;

// Three reference fonts of "en" and two of the other language's scheme, each with its own material.
class FontLocalisationScripts : public LocalisationScripts
{
protected:
    std::vector<SceneResource> Resources() const override
    {
        // The translation tables stay in the list, since one of the font tests also shows a
        // translated text.
        std::vector<SceneResource> resources = LocalisationScripts::Resources();
        static const char* const kFonts[][3] = {{"Fonts/R1", "R1", "R1 glyphs"}, {"Fonts/R2", "R2", "R2 glyphs"},
                                                {"Fonts/R3", "R3", "R3 glyphs"}, {"Fonts/C1", "C1", "C1 glyphs"},
                                                {"Fonts/C2", "C2", "C2 glyphs"}};
        for (const auto& font : kFonts)
            resources.push_back(DejaVuDynamicFont({.path = font[0], .name = font[1], .textureName = font[2], .material = true}));
        return resources;
    }

    static Ref<QuarnEngine::Font> FontNamed(const char* name)
    {
        // The tests compare fonts and materials by identity, so they rely on repeated loads of one
        // path giving the same object.
        return QuarnEngine::Resources::Load<QuarnEngine::Font>(String::New(std::string("Fonts/") + name));
    }

    static Ref<LanguageFont> Entry(const char* font, float offset, vx::ETextCase textCase, QuarnEngine::FontStyle style)
    {
        Ref<LanguageFont> entry = New<LanguageFont>();
        entry->font = FontNamed(font);
        // The offset is relative to the authored size, which is multiplied by 1 plus the offset:
        // size 2 with -0.5 gives 1, and with 0.25 gives 2.5.
        entry->characterScaleOffset = offset;
        entry->textCase = textCase;
        entry->fontStyle = style;
        return entry;
    }

    // The scheme "en" of R1..R3 (offset 0, bold, upper case on R3) and `code`'s scheme of C1 (-0.5,
    // italic, lower case) and C2; awake after the language.
    static Ref<FontLocalisation> MakeFontLocalisation(const char* code)
    {
        using vx::ETextCase;
        using QuarnEngine::FontStyle;
        // Wraps a list of fonts as one language's scheme. The position in the list is the font's
        // role, so the order of the arguments matters. The scheme's object is never activated; it
        // merely holds the list.
        auto scheme = [](const char* languageCode, std::initializer_list<Ref<LanguageFont>> fonts) {
            Ref<Tandrel::FontLocalisationScheme> component = Inactive(languageCode)->AddComponent<Tandrel::FontLocalisationScheme>();
            for (const Ref<LanguageFont>& font : fonts)
                component->fonts->Add(font);
            Ref<Tandrel::LanguageFonts> entry = New<Tandrel::LanguageFonts>();
            entry->languageCode = String::New(languageCode);
            entry->fontLocalisationScheme = component;
            return entry;
        };
        Ref<FontLocalisation> localisation = Inactive("FontLocalisation")->AddComponent<FontLocalisation>();
        // The reference scheme, against which a text's authored font is matched to find its role.
        // R1 pairs with C1 and R2 with C2 in the scheme below, while R3 has no partner there.
        localisation->languageFonts->Add(scheme("en", {Entry("R1", 0.0F, ETextCase::Free, FontStyle::Normal),
                                                       Entry("R2", 0.25F, ETextCase::Free, FontStyle::Bold),
                                                       Entry("R3", 0.0F, ETextCase::UpperCase, FontStyle::Bold)}));
        localisation->languageFonts->Add(scheme(code, {Entry("C1", -0.5F, ETextCase::LowerCase, FontStyle::Italic),
                                                       Entry("C2", 0.0F, ETextCase::Free, FontStyle::Normal)}));
        // Both schemes are complete before the component wakes, and callers make the language
        // first so that a selected code exists by then.
        Activate(localisation);
        return localisation;
    }

    // A text mesh authored with `font` at size 2, with a material of its own.
    static Ref<QuarnEngine::TextMesh> AuthoredText(Ref<QuarnEngine::GameObject> object, const char* font)
    {
        Ref<QuarnEngine::MeshRenderer> renderer = object->AddComponent<QuarnEngine::MeshRenderer>();
        Ref<QuarnEngine::TextMesh> text = object->AddComponent<QuarnEngine::TextMesh>();
        text->set_font(FontNamed(font));
        text->set_characterSize(2.0F);
        text->set_text("Authored"_s);
        // Each text starts with the material of R2, whatever its font. For a text in R1 or R3 a
        // changed material therefore shows that the font's entry was applied.
        renderer->set_sharedMaterial(FontNamed("R2")->get_material());
        return text;
    }

    static Ref<QuarnEngine::Material> MaterialOf(const Ref<QuarnEngine::TextMesh>& text)
    {
        // The shared material is the assigned object itself, which the comparison by identity
        // needs.
        return text->get_renderer()->get_sharedMaterial();
    }
    static vx::ETextCase CaseOf(const Ref<QuarnEngine::TextMesh>& text)
    {
        Ref<vx::vxTextMeshCase> textCase = text->GetComponent<vx::vxTextMeshCase>();
        // A text without the case component reads as -1 instead of being dereferenced. That keeps
        // "no component" apart from a component set to Free.
        return textCase == nullptr ? static_cast<vx::ETextCase>(-1) : textCase->textCase;
    }
};

TEST_F(FontLocalisationScripts, AFallbackSchemeServesALanguageWithoutOneRoleByRole)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::French, "fr"}});
    // No scheme carries the code "fr", so the one registered under "fallback" is used for it.
    MakeFontLocalisation("fallback");

    Ref<QuarnEngine::GameObject> first = Inactive("First");
    Ref<QuarnEngine::TextMesh> firstText = AuthoredText(first, "R1");
    Ref<Tandrel::LocalisedTextMeshFont> firstFont = first->AddComponent<Tandrel::LocalisedTextMeshFont>();
    Activate(firstFont);
    EXPECT_EQ(FontNamed("C1"), firstText->get_font());
    EXPECT_EQ(FontNamed("C1")->get_material(), MaterialOf(firstText)) << "the new font's material, not the text's own";
    // Authored size 2 times (1 - 0.5). The second update must give 1 again; working from the
    // current size would give 0.5.
    EXPECT_FLOAT_EQ(1.0F, firstText->get_characterSize());
    EXPECT_EQ(vx::ETextCase::LowerCase, CaseOf(firstText));
    firstFont->UpdateFont();
    EXPECT_FLOAT_EQ(1.0F, firstText->get_characterSize()) << "from the authored size again";

    // The third role has no entry in the two-role scheme: it keeps its reference entry.
    Ref<QuarnEngine::GameObject> third = Inactive("Third");
    Ref<QuarnEngine::TextMesh> thirdText = AuthoredText(third, "R3");
    Ref<Tandrel::LocalisedTextMesh> translated = third->AddComponent<Tandrel::LocalisedTextMesh>();
    translated->prefix = "<"_s;
    ScriptField<Ref<String>>(translated->localisedText, "localisationID") = "Tap"_s;
    translated->suffixe = ">"_s;
    Activate(translated);
    // Straight after waking the text still has the translation's own case. The case component
    // changes it during the next frame, so a check for upper case needs a frame first.
    EXPECT_EQ("<Touche>", thirdText->get_text()->ToUTF8());
    EXPECT_EQ(FontNamed("R3"), thirdText->get_font());
    // The font stays R3, but the material moves from R2's to R3's: the reference entry is really
    // applied and not just skipped.
    EXPECT_EQ(FontNamed("R3")->get_material(), MaterialOf(thirdText));
    EXPECT_EQ(vx::ETextCase::UpperCase, CaseOf(thirdText));
    Frame();
    EXPECT_EQ("<TOUCHE>", thirdText->get_text()->ToUTF8()) << "the case component holds the case after the frame";

    // A font no reference role has keeps everything.
    Ref<QuarnEngine::GameObject> other = Inactive("Other");
    Ref<QuarnEngine::TextMesh> otherText = AuthoredText(other, "C2");
    Activate(other->AddComponent<Tandrel::LocalisedTextMeshFont>());
    // C2 does belong to the fallback scheme, but roles are looked up by the reference fonts alone,
    // so this text has none and is left as authored, without a case component.
    EXPECT_EQ(FontNamed("C2"), otherText->get_font());
    EXPECT_EQ(FontNamed("R2")->get_material(), MaterialOf(otherText));
    EXPECT_FLOAT_EQ(2.0F, otherText->get_characterSize());
    EXPECT_EQ(nullptr, other->GetComponent<vx::vxTextMeshCase>());
}

TEST_F(FontLocalisationScripts, WithoutAnySchemeForTheLanguageTheReferenceEntriesStillApply)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::French, "fr"}});
    // Neither "fr" nor "fallback" has a scheme this time, so the entry of the reference scheme is
    // used with its own offset: 2 times (1 + 0.25) is 2.5.
    MakeFontLocalisation("de");
    Ref<QuarnEngine::GameObject> object = Inactive("Second");
    Ref<QuarnEngine::TextMesh> text = AuthoredText(object, "R2");
    Activate(object->AddComponent<Tandrel::LocalisedTextMeshFont>());
    EXPECT_EQ(FontNamed("R2"), text->get_font());
    EXPECT_FLOAT_EQ(2.5F, text->get_characterSize());
    // Free is still a case that gets set, so the component is present; without it this would read
    // -1.
    EXPECT_EQ(vx::ETextCase::Free, CaseOf(text));
}

TEST_F(FontLocalisationScripts, WithoutTheFontLocalisationATextKeepsItsAuthoredFont)
{
    setenv("LANG", "fr_FR.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::French, "fr"}});
    Ref<QuarnEngine::GameObject> object = Inactive("Early");
    Ref<QuarnEngine::TextMesh> text = AuthoredText(object, "R1");
    // The text's component wakes with no font localisation in the scene and has to cope with that,
    // leaving font and size alone.
    Activate(object->AddComponent<Tandrel::LocalisedTextMeshFont>());
    EXPECT_EQ(FontNamed("R1"), text->get_font());
    EXPECT_FLOAT_EQ(2.0F, text->get_characterSize());
}
// A new font localisation takes English as the authoring language and has no scheme.
TEST_F(FontLocalisationScripts, ANewFontLocalisationHoldsItsDefaults)
{
    // No LANG is set and no language component made, because neither default depends on the
    // device.
    Start();
    Ref<Tandrel::FontLocalisation> fonts = Inactive("Fonts")->AddComponent<Tandrel::FontLocalisation>();
    ASSERT_NE(nullptr, fonts->referenceLanguageCode);
    EXPECT_EQ("en", fonts->referenceLanguageCode->ToUTF8());
    ASSERT_NE(nullptr, fonts->languageFonts);
    EXPECT_EQ(0, fonts->languageFonts->get_Count());
}
} // namespace
