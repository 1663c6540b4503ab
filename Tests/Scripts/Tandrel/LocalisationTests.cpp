// The language and its translations: the choice at start (stored, device, default), the table read
// from the language's XML text resource with its faults, flipped languages and the localised texts.
// The device language is read once per process: each case runs in its own.

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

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
        Ref<Language> language = Inactive("Language")->AddComponent<Language>();
        for (const auto& [system, code] : extra)
            language->supportedLanguages->Add(New<LanguageDefinition>(system, String::New(code)));
        if (flipLast)
            language->supportedLanguages->get_Item(language->supportedLanguages->get_Count() - 1)->flip = true;
        Activate(language);
        return language;
    }

    static std::string Get(const char* id) { return Localisation::GetString(String::New(id))->ToUTF8(); }

    // Log messages that begin with `prefix`, cut at the prefix's length plus `more` characters.
    std::vector<std::string> Logged(const std::string& prefix, size_t more = 0) const
    {
        std::vector<std::string> found;
        for (const std::string& message : LogMessages())
            if (message.rfind(prefix, 0) == 0)
                found.push_back(message.substr(0, prefix.size() + more));
        return found;
    }

    static std::string StoredChoice() { return PlayerPrefs::GetString("SelectedLanguageCode", "<none>"); }
};

TEST_F(LocalisationScripts, TheTableTakesNestedStringsInOrderDecodedAndTheFirstOfTwo)
{
    setenv("LANG", "en_GB.UTF-8", 1);
    Start();
    MakeLanguage({});
    EXPECT_EQ("A", Get("Tap"));
    EXPECT_EQ("Score & \xE2\x98\xBA <best>", Get("Score"));
    EXPECT_EQ("one\ntwo", Get("Lines"));
    EXPECT_THAT(Logged("The translation for "),
                ElementsAre("The translation for ")) << "one duplicate error";
    const std::string duplicate = "The translation for Tap in en Already exist : A\nThe new translation : B will be ignored.";
    EXPECT_THAT(Logged(duplicate), ElementsAre(duplicate));
    EXPECT_TRUE(Logged("Localised string not found : ").empty());

    EXPECT_EQ("Ignored", Get("Ignored")) << "other elements are no entries";
    EXPECT_EQ("Foo", Get("Foo"));
    EXPECT_THAT(Logged("Localised string not found : ", 7),
                ElementsAre("Localised string not found : Ignored", "Localised string not found : Foo"));

    // Localised texts: the serialized id, and the UI text whose case covers its prefix and suffix.
    Ref<QuarnEngine::GameObject> object = Inactive("Label");
    Ref<QuarnEngine::UI::Text> uiText = object->AddComponent<QuarnEngine::UI::Text>();
    Ref<Tandrel::LocalisedUIText> label = object->AddComponent<Tandrel::LocalisedUIText>();
    label->prefix = "best: "_s;
    ScriptField<Ref<String>>(label->localisedText, "localisationID") = "Score"_s;
    label->suffixe = " !é"_s;
    label->caseMode = Tandrel::LocalisedUIText::ECaseMode::ForceUpperCase;
    EXPECT_EQ("Score & \xE2\x98\xBA <best>", label->localisedText->get_Value()->ToUTF8());
    Activate(label);
    EXPECT_EQ("BEST: SCORE & \xE2\x98\xBA <BEST> !\xC3\x89", uiText->get_text()->ToUTF8());
    label->caseMode = Tandrel::LocalisedUIText::ECaseMode::ForceLowerCase;
    label->UpdateText();
    EXPECT_EQ("best: score & \xE2\x98\xBA <best> !\xC3\xA9", uiText->get_text()->ToUTF8());
}

TEST_F(LocalisationScripts, AFlippedLanguageReversesEachLineAndKeepsTheirOrder)
{
    setenv("LANG", "he_IL.UTF-8", 1);
    Start();
    MakeLanguage({{SystemLanguage::Hebrew, "he"}}, true);
    EXPECT_EQ("ba\ndc", Get("Two"));
    EXPECT_EQ("\n\nba\n", Get("Empty"));
    EXPECT_EQ("b\xF0\x9F\x98\x80" "a", Get("Pair")) << "a surrogate pair stays whole";
    EXPECT_EQ("ooF", Get("Foo")) << "the missing id is flipped like a translation";
    EXPECT_EQ("cba", Localisation::Reverse("abc"_s)->ToUTF8());
}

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
    EXPECT_EQ("fr", language->get_SelectedLanguage()->languageCode->ToUTF8());
    EXPECT_EQ("Touche", Get("Tap"));
    EXPECT_EQ("<none>", StoredChoice());

    // Writing the selected code stores it again but changes nothing; another code runs the listeners.
    gLanguageChanges = 0;
    Language::onLanguageChange = Oxbind::NewDelegate<Tandrel::GameEvent>(&CountLanguageChange);
    language->set_SelectedLanguageCode("fr"_s);
    EXPECT_EQ(0, gLanguageChanges);
    EXPECT_EQ("fr", StoredChoice());
    language->set_SelectedLanguageCode("en"_s);
    EXPECT_EQ(1, gLanguageChanges);
    EXPECT_EQ("en", StoredChoice());
    EXPECT_EQ("en", language->get_SelectedLanguage()->languageCode->ToUTF8());
    Language::onLanguageChange = nullptr;

    // A second copy destroys itself; the first stays.
    Ref<Language> copy = MakeLanguage({});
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
    EXPECT_EQ("<none>", StoredChoice());
}

TEST_F(LocalisationScripts, AStoredChoiceWinsAndAnUnsupportedOneFallsBack)
{
    setenv("LANG", "en_US.UTF-8", 1);
    Start();
    PlayerPrefs::SetString("SelectedLanguageCode", "fr");
    Ref<Language> language = MakeLanguage({{SystemLanguage::French, "fr"}});
    EXPECT_EQ("fr", language->get_SelectedLanguageCode()->ToUTF8());
    EXPECT_EQ("Touche", Get("Tap"));

    // A code no entry has selects the device's instead, entry and code together.
    language->set_SelectedLanguageCode("xx"_s);
    EXPECT_EQ("en", language->get_SelectedLanguageCode()->ToUTF8());
    EXPECT_EQ("en", language->get_SelectedLanguage()->languageCode->ToUTF8());
    EXPECT_THAT(Logged("Unsupported language code : "), ElementsAre("Unsupported language code : "));
}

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
    EXPECT_EQ("a", Get("A"));
    EXPECT_EQ("b", Get("B"));
    EXPECT_THAT(Logged("Error parsing : enMsg : ", 100),
                ElementsAre("Error parsing : enMsg : mismatched tag Line 1, position 72."));
}
} // namespace
