/*
 * Runs a fixed series of loads by path, first through Resources and then through an AssetBundle
 * that is itself loaded from Resources, and records the outcomes as text notes. Loaded objects
 * pass through Described, so a load that finds nothing shows up as "null" in its note, while the
 * calls with a null type run inside Outcome, which gives their result as text. The bundle has to
 * be loaded before the notes about its contents can be made.
 */
#include "Tests/Scripts/QuarnEngine/LoadingScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Tests/Support/PendingEngineClasses.h"

using Oxbind::operator""_s;
using Oxbind::TypeOf;

namespace QuarnEngineTests
{
namespace
{
std::string Described(Ref<QuarnEngine::Object> object)
{
    // The check comes first because type and name are both read through the reference. The type
    // shown is the object's own, not the one asked for.
    if (object == nullptr)
        return "null";
    return object->GetType()->get_Name()->ToUTF8() + " " + object->get_name()->ToUTF8();
}
} // namespace

void ResourceProbe::Start()
{
    Ref<QuarnEngine::Object> upper = Resources::Load("Foo"_s, TypeOf<TextAsset>());
    Ref<QuarnEngine::Object> lower = Resources::Load("foo"_s, TypeOf<TextAsset>());
    // Two nulls would compare equal too, so the first half of the note is what shows that
    // something was loaded.
    Note("Foo: " + Described(upper) + ", foo: " + (lower == upper ? "the same object" : Described(lower)));
    Ref<TextAsset> text = Resources::Load<TextAsset>("FOO"_s);
    Note("text: " + text->get_text()->ToUTF8() + ", ToString: " + text->ToString()->ToUTF8());
    Note("texture path as TextAsset: " + Described(Resources::Load<TextAsset>("Textures/Logo"_s)));
    Note("texture path as Object: " + Described(Resources::Load("Textures/Logo"_s, TypeOf<QuarnEngine::Object>())));
    // A texture listed first under the path does not end the search.
    Note("shared path as TextAsset: " + Described(Resources::Load<TextAsset>("shared"_s)));
    Note("game object path as Camera: " + Described(Resources::Load("Cameras/Main"_s, TypeOf<Camera>())));
    Note("game object path as GameObject: " + Described(Resources::Load("cameras/main"_s, TypeOf<GameObject>())));
    Note("game object path as Light: " + Described(Resources::Load("cameras/main"_s, TypeOf<Light>())));
    Note("missing path: " + Described(Resources::Load("missing"_s, TypeOf<QuarnEngine::Object>())));
    Note("null type: " + Outcome([] { Resources::Load("foo"_s, nullptr); }));

    Ref<AssetBundle> bundle = Oxbind::Cast<AssetBundle>(Resources::Load("bundle"_s, TypeOf<AssetBundle>()));
    Note("bundle: " + Described(bundle));
    Note("bundle's BAR: " + Described(bundle->Load("BAR"_s, TypeOf<TextAsset>())) + ", bar: " +
         Described(bundle->Load("bar"_s, TypeOf<TextAsset>())));
    Note("bundle's bar as Camera: " + Described(bundle->Load("bar"_s, TypeOf<Camera>())));
    Note("bundle, null type: " + Outcome([&] { bundle->Load("bar"_s, nullptr); }));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, ResourceProbe)
void QuarnEngineTests::ResourceProbe::Bind(Oxbind::ClassBuilder<ResourceProbe>& c)
{
    c.Method("Start", &ResourceProbe::Start);
}
