// The one-owner reference asset (it records its resource and owner, and takes the resource with it
// only when it owns it), the sprite container (a blank white texture when given none) and the
// multi-value dictionary (a key only while its set holds something).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Handle.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/VX/Containers/vxMultiValueDictionary.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Containers/vxSpriteContainer.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

using Oxbind::Ref;
using vx::vxReference_OneOwner_Object;
using namespace Oxbind::Literals;

namespace
{
// Adds nothing to the scene; it names the suite and is the base for the dictionary fixture below.
class ReferenceScripts : public FrameworkScene
{
};

TEST_F(ReferenceScripts, AnOwningReferenceTakesItsMeshWithItAtOnceAndAnotherLeavesIt)
{
    RunFrames(1);
    Ref<QuarnEngine::Component> owner = Oxbind::New<QuarnEngine::GameObject>("Owner"_s)->get_transform();
    // The same owner serves both rounds, while the mesh and the reference are made anew, because
    // each round destroys its reference.
    for (const bool owns : {true, false})
    {
        SCOPED_TRACE(owns ? "owning" : "not owning");
        Ref<QuarnEngine::Mesh> mesh = Oxbind::New<QuarnEngine::Mesh>();
        Ref<vxReference_OneOwner_Object> reference = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
        reference->Create(mesh, owner, owns);
        EXPECT_EQ(reference->get_Reference(), mesh);
        EXPECT_EQ(reference->get_Owner(), owner);

        QuarnEngine::Object::DestroyImmediate(reference);
        // The Ref itself stays set after destruction; op_Implicit tells whether the engine object
        // behind it is still alive. No frame runs in between, so an owned mesh must go within the
        // DestroyImmediate call: owns true expects false, owns false expects true.
        EXPECT_EQ(QuarnEngine::Object::op_Implicit(mesh), !owns);
    }
}

TEST_F(ReferenceScripts, ASpriteContainerWithoutATextureMakesABlankWhiteOneWithACentredSprite)
{
    RunFrames(1);
    Ref<vx::vxSpriteContainer> blank = vx::vxSpriteContainer::Create(nullptr, "Blank"_s);
    ASSERT_NE(blank->texture, nullptr);
    ASSERT_NE(blank->sprite, nullptr);
    EXPECT_EQ(blank->texture->get_width(), 1);
    EXPECT_EQ(blank->texture->get_height(), 1);
    // With a single pixel there is nothing else to blend in, so the bilinear sample at the centre
    // is that pixel's exact colour.
    const QuarnEngine::Color pixel = blank->texture->GetPixelBilinear(0.5F, 0.5F);
    EXPECT_EQ((std::vector<float>{pixel.r, pixel.g, pixel.b, pixel.a}), (std::vector<float>{1.0F, 1.0F, 1.0F, 1.0F}));
    EXPECT_EQ(blank->texture->get_name()->ToUTF8(), "Blank");
    EXPECT_EQ(blank->sprite->get_name()->ToUTF8(), "Blank");
    EXPECT_EQ(blank->sprite->get_texture(), blank->texture);
    const QuarnEngine::Rect rect = blank->sprite->get_rect();
    EXPECT_EQ((std::vector<float>{rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height()}), (std::vector<float>{0, 0, 1, 1}));
    // The offset is read from the native sprite, found by its instance ID. The cast is unchecked,
    // so the assertion below only catches an ID that leads to no object. Zero on both axes is what
    // the test takes as centred.
    const Sprite* native = static_cast<const Sprite*>(::Object::IDToPointerNoThreadCheck(blank->sprite->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetOffset().x, 0.0F);
    EXPECT_EQ(native->GetOffset().y, 0.0F);

    // A given texture is kept and renamed; Destroy takes both at the end of the frame.
    Ref<vx::vxSpriteContainer> named = vx::vxSpriteContainer::Create(blank->texture, "Thumb"_s);
    // From here both containers share one texture: the rename is visible through blank, and
    // destroying named takes blank's texture too.
    EXPECT_EQ(named->texture, blank->texture);
    EXPECT_EQ(blank->texture->get_name()->ToUTF8(), "Thumb");
    vx::vxSpriteContainer::Destroy(named);
    // Still alive straight after Destroy; only the frame that follows removes it.
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(named->sprite));
    RunFrames(1);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(named->sprite));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(named->texture));
}

// Keys 1 to 3 with engine objects a, b, c as values, written as "1:ab 2:c".
class MultiValueScripts : public ReferenceScripts
{
public:
    using Dictionary = vx::vxMultiValueDictionary<int32_t, QuarnEngine::GameObject>;

    // The player has to be up and one frame run before engine objects are made.
    void SetUp() override
    {
        ReferenceScripts::SetUp();
        RunFrames(1);
        Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> objects =
            Oxbind::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
        for (const char* name : {"a", "b", "c"})
            objects->Add(Oxbind::New<QuarnEngine::GameObject>(System::String::New(name)));
        // The fixture is a plain C++ object, so it keeps the list between calls through a Handle
        // instead of a bare Ref.
        m_Objects = objects;
    }
    void TearDown() override
    {
        // Let go before the base class takes the player down, the reverse of the order in SetUp.
        m_Objects = {};
        ReferenceScripts::TearDown();
    }
    // 'a' is index 0 and 'c' index 2. Other letters have no entry, and nothing here checks for
    // them.
    Ref<QuarnEngine::GameObject> Value(char name) { return (*m_Objects.Get())[name - 'a']; }
    // A digit sets the key for the letters after it and other characters are skipped: "3ab 1c"
    // adds a and b under 3, then c under 1. Keys have one digit, so "12a" would put a under 2. A
    // repeated letter is added twice, which "3aa" relies on.
    Ref<Dictionary> Make(const char* text)
    {
        Ref<Dictionary> dictionary = Oxbind::New<Dictionary>();
        for (int32_t key = 0; *text != 0; ++text)
        {
            if (*text >= '0' && *text <= '9')
                key = *text - '0';
            else if (*text >= 'a' && *text <= 'c')
                dictionary->Add(key, Value(*text));
        }
        return dictionary;
    }
    // Keys ascending, values in a, b, c order: no reliance on the table's order.
    std::string Text(Ref<Dictionary> dictionary)
    {
        std::string text;
        // Only keys 0 to 9 are looked at, the same range Make can write; a key outside it would
        // not show in the text.
        for (int32_t key = 0; key <= 9; ++key)
        {
            if (!dictionary->ContainsKey(key))
                continue;
            text += (text.empty() ? "" : " ") + std::to_string(key) + ":";
            for (char name : {'a', 'b', 'c'})
                if (dictionary->ContainsValue(key, Value(name)))
                    text += name;
            // Makes a key left behind with an emptied set visible: it would read "3:(empty set)"
            // where the case expects no text at all.
            if (dictionary->GetValues(key)->get_Count() == 0)
                text += "(empty set)";
        }
        return text;
    }
    Oxbind::Handle<System::Collections::Generic::List<QuarnEngine::GameObject>> m_Objects;
};

TEST_F(MultiValueScripts, AKeyLivesOnlyWhileItsSetHoldsValues)
{
    struct Case
    {
        const char* start;
        // The fixture is passed in so that a change can reach Value and Make.
        std::function<void(MultiValueScripts&, Ref<Dictionary>)> change;
        const char* expected;
    };
    // In the first case a is added twice under 3 and removed once, and nothing is left: values
    // form a set, without a count of how often each was added. Removing from the absent key 4
    // changes nothing, and merging null is allowed and does nothing.
    const Case cases[] = {
        {"3aa", [](MultiValueScripts& t, Ref<Dictionary> d) { d->Remove(3, t.Value('a')); }, ""},
        {"3ab", [](MultiValueScripts& t, Ref<Dictionary> d) { d->Remove(3, t.Value('a')); }, "3:b"},
        {"3ab", [](MultiValueScripts& t, Ref<Dictionary> d) { d->Remove(4, t.Value('a')); }, "3:ab"},
        {"3ab 1c", [](MultiValueScripts&, Ref<Dictionary> d) { d->RemoveWhere(3, [](Ref<QuarnEngine::GameObject>) { return true; }); }, "1:c"},
        {"3abc", [](MultiValueScripts& t, Ref<Dictionary> d) { d->RemoveWhere(3, [&](Ref<QuarnEngine::GameObject> o) { return o != t.Value('b'); }); },
         "3:b"},
        {"1b 2c", [](MultiValueScripts& t, Ref<Dictionary> d) { d->Merge(t.Make("1a")); }, "1:ab 2:c"},
        {"1b", [](MultiValueScripts&, Ref<Dictionary> d) { d->Merge(nullptr); }, "1:b"},
        // The stored set itself: changing it changes the dictionary.
        {"2a", [](MultiValueScripts& t, Ref<Dictionary> d) { d->GetValues(2)->Add(t.Value('c')); }, "2:ac"},
    };
    for (const Case& c : cases)
    {
        Ref<Dictionary> dictionary = Make(c.start);
        c.change(*this, dictionary);
        EXPECT_EQ(Text(dictionary), c.expected) << c.start;
    }

    // Merging leaves the other one as it was.
    Ref<Dictionary> other = Make("1a 2c");
    // Key 1 is in both and key 2 only in the other. The merge must add to the target's set for 1
    // without b finding its way back into the other's.
    Make("1b")->Merge(other);
    EXPECT_EQ(Text(other), "1:a 2:c");

    // An absent key: no set, or an empty one that is not stored.
    Ref<Dictionary> dictionary = Make("3a");
    EXPECT_EQ(dictionary->GetValues(5), nullptr);
    EXPECT_FALSE(dictionary->ContainsValue(5, Value('a')));
    // With true as second argument the caller gets a usable set instead of null, but a detached
    // one: adding b to it neither creates key 5 nor raises the count, which stays at one for key
    // 3. This differs from a present key, whose returned set is the stored one.
    Ref<Dictionary::Set> empty = dictionary->GetValues(5, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->get_Count(), 0);
    empty->Add(Value('b'));
    EXPECT_FALSE(dictionary->ContainsKey(5));
    EXPECT_EQ(dictionary->get_Count(), 1);
}
} // namespace
