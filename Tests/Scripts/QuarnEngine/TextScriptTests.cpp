// Text generation, fonts and text meshes from a script in the player loop, over the built-in dynamic
// font and a static font of the build's resources.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace
{
template<class T>
T& Produce(int classID, const char* name)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object->Reset();
    object->SetName(name);
    return *object;
}

class TextScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterUIInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Label", "", true, {}, {ClassID_TextMesh}}, {"Root", "", true, {"TextTable"}}};
    }
    std::vector<SceneResource> Resources() const override
    {
        // A font whose glyphs come with the asset: no size or style overrides.
        SceneResource fixed{"Fonts/Static", [](SerializedFileWriter& writer, int file) -> Object& {
                                Font& font = Produce<Font>(ClassID_Font, "Static");
                                font.SetConvertCase(0);
                                font.SetFontSize(0);
                                writer.AddObject(file, font);
                                return font;
                            }};
        // A dynamic font over the system's DejaVu Sans, as the built-in font is built.
        SceneResource dynamic{"Fonts/Dynamic", [](SerializedFileWriter& writer, int file) -> Object& {
                                  Texture2D& texture = Produce<Texture2D>(ClassID_Texture2D, "Font Texture");
                                  writer.AddObject(file, texture);
                                  Font& font = Produce<Font>(ClassID_Font, "Dynamic");
                                  font.SetConvertCase(Font::kDynamicConvertCase);
                                  font.SetFontSize(16);
                                  font.SetTexture(&texture);
                                  font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
                                  std::ifstream bytes(kBuiltinFontFile, std::ios::binary);
                                  font.GetFontData().assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
                                  writer.AddObject(file, font);
                                  return font;
                              }};
        return {fixed, dynamic};
    }
};

TEST_F(TextScripts, LayoutReuseCountsFailuresFontsAndTextMeshColour)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("fonts: dynamic yes size 16 has A yes; static no size 0",
                            "abc: laid out yes counts 16/4/1 visible 3 verts 16 same list yes", "equal settings lay out again: no",
                            "colour 0.501 no, spacing 1.0000001 no, 1.00001 yes, out of bounds only yes, another string yes",
                            "after Invalidate: yes", "preferred width over 20: yes, as the unwrapped line yes",
                            "null font: valid no counts 0/0/0 visible 0 list 0 array 0 lines 0",
                            "null list: System.ArgumentException|The results list cannot be null",
                            "disposed twice, then: System.NullReferenceException|GetRef",
                            "text mesh colour (1.0000, 0.5020, 0.0000, 1.0000) is 128/255 yes"));
    // Once while the settings stay the same.
    EXPECT_THAT(LogMessages(), Contains("Font size and style overrides are only supported for dynamic fonts.").Times(1));
}
} // namespace
