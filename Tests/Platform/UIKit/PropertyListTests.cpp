/*
 * Parses property list XML into a value tree or an exact error text, then reads an Info.plist and
 * resource files through the main bundle. The parser tests are independent of each other, and the
 * return value decides whether the tree or the error is looked at. The bundle test works on a
 * temporary folder and the shared main bundle, which reads its dictionary at the first lookup
 * after a path is set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/PropertyList.h"

namespace
{
// The parser has to skip this declaration and DOCTYPE. The malformed cases leave them out, so
// their line numbers start at the plist element.
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

TEST(PropertyList, ReadsEveryKindOfValue)
{
    // Style mixes named entities with a hexadecimal and a decimal reference: &#x41; is A and &#66;
    // is B. The first Count has spaces around a negative number and must parse, though the later 7
    // replaces it.
    const std::string xml = std::string(kHeader) +
                            "<plist version=\"1.0\">\n<dict>\n"
                            "  <!-- a comment -->\n"
                            "  <key>UIStatusBarHidden</key><false/>\n"
                            "  <key>Style</key><string>A &amp; B &lt;&#x41;&#66;&gt;</string>\n"
                            "  <key>Count</key><integer> -12 </integer>\n"
                            "  <key>Ratio</key><real>0.5</real>\n"
                            "  <key>Empty</key><string/>\n"
                            "  <key>List</key><array><string>UIInterfaceOrientationPortrait</string><true/><dict/></array>\n"
                            "  <key>Count</key><integer>7</integer>\n"
                            "</dict>\n</plist>\n";
    PlistValue root;
    std::string error;
    // Stops the test on failure, because the lookups below dereference what Find returns.
    ASSERT_TRUE(ParsePropertyList(xml, root, error)) << error;
    ASSERT_EQ(root.kind, PlistValue::kDictionary);
    EXPECT_EQ(root.Find("UIStatusBarHidden")->kind, PlistValue::kBoolean);
    EXPECT_FALSE(root.Find("UIStatusBarHidden")->boolean);
    EXPECT_EQ(root.Find("Style")->text, "A & B <AB>");
    EXPECT_EQ(root.Find("Count")->integer, 7) << "the last of repeated keys wins";
    EXPECT_EQ(root.Find("Ratio")->real, 0.5);
    EXPECT_EQ(root.Find("Empty")->text, "");
    const PlistValue* list = root.Find("List");
    ASSERT_EQ(list->array.size(), 3u);
    EXPECT_EQ(list->array[0].text, "UIInterfaceOrientationPortrait");
    EXPECT_TRUE(list->array[1].boolean);
    EXPECT_EQ(list->array[2].kind, PlistValue::kDictionary);
    EXPECT_EQ(root.Find("Missing"), nullptr);
    // Asking an array for a key gives null, the same answer as a missing key.
    EXPECT_EQ(list->Find("x"), nullptr);
}

TEST(PropertyList, RefusesMalformedDocumentsWithTheFirstFaultAndItsLine)
{
    struct Case
    {
        std::string xml;
        const char* error;
    };
    std::string nested = "<plist>";
    // Seventy arrays are opened and none is closed, so the depth limit has to be reported before
    // the missing end tags.
    for (int i = 0; i < 70; ++i)
        nested += "<array>";
    const Case cases[] = {
        {"", "expected <plist> (line 1)"},
        {"<plist><dict><key>a</key></dict></plist>", "expected a value (line 1)"},
        {"<plist><dict><string>a</string></dict></plist>", "expected <key> (line 1)"},
        {"<plist>\n<integer>12x</integer></plist>", "bad number \"12x\" (line 2)"},
        {"<plist><integer>99999999999999999999</integer></plist>", "bad number \"99999999999999999999\" (line 1)"},
        {"<plist><string>&bogus;</string></plist>", "unknown entity &bogus; (line 1)"},
        {"<plist><string>&#xD800;</string></plist>", "bad character reference (line 1)"},
        {"<plist><string>open</plist>", "expected </string> (line 1)"},
        {"<plist><widget/></plist>", "unknown element <widget> (line 1)"},
        {"<plist><true/></plist>trailing", "text after </plist> (line 1)"},
        {"<plist><dict", "unterminated tag (line 1)"},
        {nested, "nesting too deep (line 1)"},
    };
    for (const Case& c : cases)
    {
        PlistValue root;
        // Known values put in beforehand, so a parser that writes to its output before it fails is
        // noticed.
        root.kind = PlistValue::kInteger;
        root.integer = 42;
        std::string error;
        EXPECT_FALSE(ParsePropertyList(c.xml, root, error)) << c.xml;
        EXPECT_EQ(error, c.error) << c.xml;
        EXPECT_EQ(root.integer, 42) << "the output stays untouched on failure";
    }
}

TEST(NSBundle, ReadsInfoPlistOncePerFolderAndFindsResources)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("uikit-bundle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the bundle reads it.
    std::ofstream(dir / "Info.plist") << kHeader << "<plist><dict><key>K</key><integer>3</integer></dict></plist>";
    std::ofstream(dir / "LaunchScreen.nib") << "x";
    std::ofstream(dir / "Image.png") << "x";
    NSBundle& bundle = NSBundle::MainBundle();
    bundle.SetBundlePath(dir.string());
    ASSERT_NE(bundle.ObjectForInfoDictionaryKey("K"), nullptr);
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("K")->integer, 3);
    EXPECT_EQ(bundle.PathForResource("Image", "png"), (dir / "Image.png").string());
    EXPECT_EQ(bundle.PathForResource("Other", "png"), "");
    EXPECT_EQ(bundle.LoadNibNamed("LaunchScreen").size(), 1u);
    EXPECT_EQ(bundle.LoadNibNamed("Other").size(), 0u);

    std::ofstream(dir / "Info.plist") << "<plist><dict><key>K</key>"; // broken: the dictionary is empty
    // Setting the path again, even to the same folder, drops the dictionary read before; the next
    // lookup then parses the broken file.
    bundle.SetBundlePath(dir.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("K"), nullptr);
    // The capture began after the path was set, so the message comes from the lookup, and it has
    // to name the file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Info.plist"), std::string::npos);
    std::filesystem::remove_all(dir);
}
} // namespace
