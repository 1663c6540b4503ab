// The XML document subset: the tree expat builds, its text, its failures and damaged input.
#include <string>

#include "Platform/Oxbind/Xml.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

using namespace Oxbind;
using System::Xml::XmlDocument;
using System::Xml::XmlElement;
using System::Xml::XmlNodeList;

namespace OxbindTests
{
namespace
{
// Feeds XML text to LoadXml and checks the tree it leaves behind, for good input and for input
// that fails part way. Load turns the outcome into a string and Elements flattens the elements of
// one name into another, so a case comes down to two string comparisons. A document can still be
// read after a failed load, and the tests rely on that to check what was kept.
class ClassLibraryXmlTest : public OxbindTest
{
};

// "" when the document loads, else the exception's description.
std::string Load(const Ref<XmlDocument>& document, const std::string& xml)
{
    // Only ScriptException becomes text; an exception of another type leaves the helper and fails
    // the test.
    try
    {
        document->LoadXml(String::New(xml));
    }
    catch (const ScriptException& e)
    {
        return e.Describe();
    }
    return "";
}

// "id=text|" for every element of that name, in order.
std::string Elements(const Ref<XmlDocument>& document, const char* name)
{
    std::string text;
    Ref<XmlNodeList> list = document->GetElementsByTagName(String::New(name));
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<XmlElement> element = Cast<XmlElement>(list->Item(i));
        // An element without an id gives "=text|", because GetAttribute returns empty text, not
        // null, for a missing attribute.
        text += element->GetAttribute(String::New("id"))->ToUTF8() + "=" + element->get_InnerText()->ToUTF8() + "|";
    }
    return text;
}

TEST_F(ClassLibraryXmlTest, ElementsByNameInDocumentOrderWithDecodedText)
{
    Ref<XmlDocument> document = New<XmlDocument>();
    // The declaration names utf-16 although the text arrives as a String, and the load must
    // succeed all the same.
    ASSERT_EQ("", Load(document, "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
                                 "<Root><String id=\"a\">x &amp; &lt;y&gt; &#233;&#x1F600;</String>"
                                 "<Group><String id=\"b\">one\r\ntwo\rthree<b>bold</b><![CDATA[<raw>]]></String>"
                                 "<Other id=\"o\">no</Other></Group><!-- c --><?pi x?><String id='c'/></Root>"));
    // Character references come out as UTF-8 (233 is C3 A9), \r\n and a lone \r both become \n,
    // and the text of b joins its own characters, the nested element's and the CDATA section's.
    EXPECT_EQ("a=x & <y> \xC3\xA9\xF0\x9F\x98\x80|b=one\ntwo\nthreebold<raw>|c=|", Elements(document, "String"));
    EXPECT_EQ("", Elements(document, "string")) << "names compare exactly";
    EXPECT_EQ("Root", document->get_DocumentElement()->get_Name()->ToUTF8());
    Ref<XmlElement> first = Cast<XmlElement>(document->GetElementsByTagName(String::New("String"))->Item(0));
    EXPECT_EQ(nullptr, first->GetAttributeNode(String::New("missing")));
    EXPECT_EQ("", first->GetAttribute(String::New("missing"))->ToUTF8());
    EXPECT_TRUE(first->HasAttribute(String::New("id")));
    // Three elements match, so index 3 is one past the end and gives null, not an exception.
    EXPECT_EQ(nullptr, document->GetElementsByTagName(String::New("String"))->Item(3));

    // A second load replaces the first.
    ASSERT_EQ("", Load(document, "<r><String id=\"z\">new</String></r>"));
    EXPECT_EQ("z=new|", Elements(document, "String"));
}

TEST_F(ClassLibraryXmlTest, FaultsRaiseTheReadersMessageAndKeepWhatWasRead)
{
    // kept is what Elements finds after the failure. Columns count from 1: in the first case 44
    // characters precede "</r>", so the mismatched name starts at 47, and b is kept although its
    // end tag never came.
    const struct
    {
        const char* xml;
        const char* error;
        const char* kept;
    } cases[] = {
        {"<r><String id=\"a\">A</String><String id=\"b\">B</r>",
         "System.Xml.XmlException: mismatched tag Line 1, position 47.", "a=A|b=B|"},
        {"", "System.Xml.XmlException: no element found Line 1, position 1.", ""},
        {"<r><String id=\"a\">&nbsp;</String></r>", "System.Xml.XmlException: undefined entity Line 1, position 19.", "a=|"},
        {"<r a=\"1\" a=\"2\"/>", "System.Xml.XmlException: duplicate attribute Line 1, position 10.", ""},
        {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
         "System.Xml.XmlException: DTD is prohibited in this XML document. Line 1, position 13.", ""},
        {"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
         "System.Xml.XmlException: DTD is prohibited in this XML document. Line 1, position 40.", ""},
        {"<r/><r/>", "System.Xml.XmlException: junk after document element Line 1, position 5.", ""},
    };
    for (const auto& c : cases)
    {
        Ref<XmlDocument> document = New<XmlDocument>();
        EXPECT_EQ(c.error, Load(document, c.xml)) << c.xml;
        EXPECT_EQ(c.kept, Elements(document, "String")) << c.xml;
    }
    try
    {
        // Called directly, since Load would build a String from its argument first.
        New<XmlDocument>()->LoadXml(nullptr);
        ADD_FAILURE() << "null loaded";
    }
    catch (const ScriptException& e)
    {
        EXPECT_EQ(0U, e.Describe().rfind("System.ArgumentNullException", 0)) << e.Describe();
    }
}

TEST_F(ClassLibraryXmlTest, DamagedDocumentsNeverBreakTheReader)
{
    const std::string sample = "<?xml version=\"1.0\"?><Root><String id=\"Tap\">Tap &amp; hold\r\n&#x263A;</String>"
                               "<G><String id=\"b\"><![CDATA[x]]>y<i a='1'/></String></G></Root>";
    int loaded = 0;
    // The texts are thrown away: the point is that walking a partly built tree neither crashes nor
    // hangs.
    auto attempt = [&](const std::string& xml) {
        Ref<XmlDocument> document = New<XmlDocument>();
        if (Load(document, xml).empty())
            ++loaded;
        Elements(document, "String");
        document->get_InnerText();
    };
    for (size_t length = 0; length < sample.size(); ++length)
        attempt(sample.substr(0, length));
    const char bytes[] = {'<', '>', '&', ';', '"', '\'', '/', '!', '[', '\0', '\xC3', '\xFF', ' '};
    for (size_t at = 0; at < sample.size(); ++at)
        for (char b : bytes)
        {
            // Each position takes each byte in turn, starting from a fresh copy so that damage
            // does not add up. Some results still load, such as a letter of the text turned into a
            // space, and loaded counts those.
            std::string damaged = sample;
            damaged[at] = b;
            attempt(damaged);
        }
    // Deep nesting is walked without recursion.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    attempt(deep + "<String id=\"d\">deep</String>");
    EXPECT_GT(loaded, 0);
    Ref<XmlDocument> document = New<XmlDocument>();
    // The <a> elements are never closed, so the load fails, yet the innermost element must still
    // be found below 100000 levels.
    EXPECT_NE("", Load(document, deep + "<String id=\"d\">deep</String>"));
    EXPECT_EQ("d=deep|", Elements(document, "String"));
}
} // namespace
} // namespace OxbindTests
