// Converters between script wrappers and native values, and the moves of read buffers into
// script arrays.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Array.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NativeConverters.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"

namespace
{
// Checks how native values and freshly read buffers end up in script wrappers and script arrays.
// The helpers build a script array full of constructed RectOffset wrappers and a native buffer
// whose elements differ in m_Left. The tests send these through a converter, then compare object
// identity as well as values, because a result with the right values can still sit in the wrong
// object.
typedef MonoTest NativeConvertersTest;
typedef QuarnEngine::RectOffset OffsetWrapper;

ScriptingClass* OffsetClass()
{
    return reinterpret_cast<ScriptingClass*>(OffsetWrapper::StaticClass());
}

ArrayInfo InfoOf(ScriptingArray* array)
{
    ArrayInfo info;
    info.array = array;
    // A null array gets count -1, which keeps it apart from an empty array with count 0.
    info.count = array ? int(scripting_array_length(array)) : -1;
    return info;
}

// Every slot gets its own constructed wrapper, so a test can later tell for each index whether
// that wrapper was kept or replaced.
ArrayInfo NewOffsetArray(int count)
{
    ScriptingArray* array = scripting_array_new(OffsetClass(), scripting_class_array_element_size(OffsetClass()), size_t(count));
    for (int i = 0; i < count; ++i)
        StoreArrayObjectElement(array, i, NewConstructedObject(OffsetClass()));
    return InfoOf(array);
}

std::vector<RectOffset> Offsets(int count)
{
    std::vector<RectOffset> buffer(static_cast<size_t>(count));
    // The value identifies the index: a count of 3 gives m_Left 10, 11 and 12, so a swapped or
    // skipped element shows up.
    for (int i = 0; i < count; ++i)
        buffer[size_t(i)].m_Left = 10 + i;
    return buffer;
}

TEST_F(NativeConvertersTest, ReadOffsetsReuseAnArrayOfTheSameLengthAndItsWrappers)
{
    Converter_SimpleNativeClass<RectOffset> converter(OffsetClass(), "offsets");
    struct Case
    {
        int existing; // -1: no array
        int read;
        bool reused;
    };
    // 5 to 3 must give a new array although the old one has room. With no array at all, reading
    // zero elements must still make an empty one, while an existing empty array is kept.
    const Case cases[] = {{3, 3, true}, {5, 3, false}, {-1, 0, false}, {0, 0, true}};
    for (const Case& c : cases)
    {
        ArrayInfo info = c.existing < 0 ? ArrayInfo() : NewOffsetArray(c.existing);
        ScriptingArray* before = info.array;
        // The wrappers are noted before the read, since a reused array is filled in place. For -1
        // the loop does not run and the list stays empty.
        std::vector<ScriptingObject*> wrappersBefore;
        for (int i = 0; i < c.existing; ++i)
            wrappersBefore.push_back(ArrayObjectElement(before, i));

        ProcessNativeClassesAfterReading(Offsets(c.read), info, OffsetClass(), converter);
        ASSERT_NE(info.array, nullptr) << c.existing << " -> " << c.read;
        EXPECT_EQ(info.count, c.read);
        EXPECT_EQ(info.array == before, c.reused) << c.existing << " -> " << c.read;
        for (int i = 0; i < c.read; ++i)
        {
            ScriptingObject* element = ArrayObjectElement(info.array, i);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(static_cast<RectOffset*>(NativePointerOfWrapper(element))->m_Left, 10 + i);
            if (c.reused)
            {
                EXPECT_EQ(element, wrappersBefore[size_t(i)]);
            }
            else if (i < int(wrappersBefore.size()))
            {
                EXPECT_NE(element, wrappersBefore[size_t(i)]);
            }
        }
    }
}

TEST_F(NativeConvertersTest, ReadStringsAreAlwaysNewObjects)
{
    ScriptingClass* stringClass = scripting_object_get_class(reinterpret_cast<ScriptingObject*>(scripting_string_new("x")));
    ScriptingArray* array = scripting_array_new(stringClass, scripting_class_array_element_size(stringClass), 2);
    ScriptingObject* old = reinterpret_cast<ScriptingObject*>(scripting_string_new("a"));
    StoreArrayObjectElement(array, 0, old);
    ArrayInfo info = InfoOf(array);
    // The buffer has the array's length of 2, so the array itself is kept. Slot 0 must still
    // receive another string object, even though its text "a" is unchanged.
    ProcessStringsAfterReading({"a", "b"}, info, stringClass);
    EXPECT_EQ(info.array, array);
    EXPECT_NE(ArrayObjectElement(array, 0), old);
    EXPECT_EQ(scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(ArrayObjectElement(array, 1))), "b");
}

TEST_F(NativeConvertersTest, ValuesAreCopiedIntoTheExistingNativeObject)
{
    // A null wrapper is made; an existing one keeps its native object and receives the value.
    Converter_SimpleNativeClass<RectOffset> converter(OffsetClass(), "offset");
    ScriptingObject* wrapper = nullptr;
    RectOffset value;
    value.m_Bottom = 4;
    converter.NativeToScripting(value, wrapper);
    ASSERT_NE(wrapper, nullptr);
    void* native = NativePointerOfWrapper(wrapper);
    value.m_Bottom = 5;
    converter.NativeToScripting(value, wrapper);
    // The pointer taken after the first conversion must still be the wrapper's native object, and
    // m_Bottom read through it must have gone from 4 to 5.
    EXPECT_EQ(NativePointerOfWrapper(wrapper), native);
    EXPECT_EQ(static_cast<RectOffset*>(native)->m_Bottom, 5);

    // A curve copied out and changed leaves the wrapper's keys alone.
    ScriptingClass* curveClass = reinterpret_cast<ScriptingClass*>(QuarnEngine::AnimationCurve::StaticClass());
    Converter_SimpleNativeClass<AnimationCurveTpl<float> > curves(curveClass, "curve");
    ScriptingObject* curveWrapper = nullptr;
    AnimationCurveTpl<float> curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    curves.NativeToScripting(curve, curveWrapper);
    AnimationCurveTpl<float> copy;
    curves.ScriptingToNative(curveWrapper, &copy);
    // Writing 9 into the copy would also change the wrapper's key if both shared their key
    // storage; the wrapper must still hold 1.
    copy.GetKeys()[0].value = 9.0f;
    EXPECT_EQ(static_cast<AnimationCurveTpl<float>*>(NativePointerOfWrapper(curveWrapper))->GetKey(0).value, 1.0f);
}
} // namespace
