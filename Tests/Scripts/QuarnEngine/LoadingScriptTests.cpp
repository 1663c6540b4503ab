// Loading by path from a script: the build's resources (letter case, type filter, a game object
// answering through its component) and an asset bundle listed among them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAreArray;

namespace
{
// Makes an engine object of the given class, resets it and names it. The cast is unchecked, so
// classID has to be the ID of T or of a class derived from it.
template<class T>
T& Produce(int classID, const char* name)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object->Reset();
    object->SetName(name);
    return *object;
}

// Path and name are separate: the path is what a script loads by, the name is what the loaded
// object reports. The lambda keeps the bare pointers and runs later, so the strings have to
// outlive it, as literals do.
SceneResource Text(const char* path, const char* name, const char* text)
{
    return {path, [name, text](SerializedFileWriter& writer, int file) -> Object& {
                TextAsset& asset = Produce<TextAsset>(ClassID_TextAsset, name);
                asset.SetScript(text);
                writer.AddObject(file, asset);
                return asset;
            }};
}

SceneResource Texture(const char* path, const char* name)
{
    return {path, [name](SerializedFileWriter& writer, int file) -> Object& {
                Texture2D& texture = Produce<Texture2D>(ClassID_Texture2D, name);
                // The content of the texture does not matter to the test, so a small one of 4 by 4
                // with one byte per pixel will do.
                texture.InitTexture(4, 4, kTexFormatAlpha8);
                writer.AddObject(file, texture);
                return texture;
            }};
}

// Builds a set of resources in which each entry serves one question of the probe script: plain
// text, a texture in a folder, two types under one path, a game object with a component, and a
// bundle.
class LoadingScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Probe", "", true, {"ResourceProbe"}}}; }
    std::vector<SceneResource> Resources() const override
    {
        // The resource is the game object, not its camera. Loading this path as Camera therefore
        // has to go through the object's components, and asking for a Light finds none.
        SceneResource camera{"Cameras/Main", [](SerializedFileWriter& writer, int file) -> Object& {
                                 Quarn::GameObject& gameObject = NewGameObject("Main", nullptr, false);
                                 AddComponentOfClass(gameObject, ClassID_Camera);
                                 AddHierarchy(writer, file, gameObject);
                                 return gameObject;
                             }};
        SceneResource bundle{"bundle", [](SerializedFileWriter& writer, int file) -> Object& {
                                 TextAsset& bar = Produce<TextAsset>(ClassID_TextAsset, "Bar");
                                 // The text asset is made and written before the bundle, whose
                                 // container entry points to it.
                                 bar.SetScript("bar text");
                                 writer.AddObject(file, bar);
                                 AssetBundle& assets = Produce<AssetBundle>(ClassID_AssetBundle, "Bundle");
                                 AssetBundle::AssetInfo info;
                                 info.asset = PPtr<Object>(&bar);
                                 // The key is lower case while the asset is named "Bar", so the
                                 // script's request for "BAR" matches only if letter case is
                                 // ignored.
                                 assets.m_Container.insert(std::make_pair(QuarnStr("bar"), info));
                                 writer.AddObject(file, assets);
                                 return assets;
                             }};
        // "shared" is listed twice, the texture before the text. Asking for a TextAsset there must
        // pass over the texture, so the order is part of the test.
        return {Text("Foo", "Foo", "foo text"), Texture("Textures/Logo", "Logo"), Texture("shared", "Shared Texture"),
                Text("shared", "Shared Text", "shared text"), camera, bundle};
    }
};

TEST_F(LoadingScripts, ResourcesAndBundleContentsByPathWhateverTheLetterCase)
{
    RunFrames(1);
    // The notes must match in number and order. The two null-type lines expect an exception,
    // unlike a missing path or a type that does not fit, which give null.
    EXPECT_THAT(ScriptNotes(),
                ElementsAreArray({"Foo: TextAsset Foo, foo: the same object", "text: foo text, ToString: foo text",
                                  "texture path as TextAsset: null", "texture path as Object: Texture2D Logo",
                                  "shared path as TextAsset: TextAsset Shared Text", "game object path as Camera: Camera Main",
                                  "game object path as GameObject: GameObject Main", "game object path as Light: null",
                                  "missing path: null", "null type: System.NullReferenceException|(null)", "bundle: AssetBundle Bundle",
                                  "bundle's BAR: TextAsset Bar, bar: TextAsset Bar", "bundle's bar as Camera: null",
                                  "bundle, null type: System.NullReferenceException|(null)"}));
}
} // namespace
