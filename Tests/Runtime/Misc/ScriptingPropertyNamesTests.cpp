/*
 * Turns script strings into property indices and checks that they agree with the engine's own name
 * table, including a name with UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/ScriptingPropertyNames.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace ScriptingTests
{
TEST_F(ScriptingTest, ScriptStringsBecomeInternedPropertyNames)
{
    // Holds no script string, which must give -1 instead of an index.
    ICallString none;
    EXPECT_EQ(ScriptingStringToProperty(none), -1);

    ICallString name(scripting_string_new("_Tint\xC3\xA9"));
    Lumaform::FastPropertyName expected;
    expected.Init("_Tint\xC3\xA9");
    const int id = ScriptingStringToProperty(name);
    EXPECT_NE(id, -1);
    EXPECT_EQ(id, expected.index);
    EXPECT_STREQ(Lumaform::FastPropertyName(id).GetName(), "_Tint\xC3\xA9");
}
} // namespace ScriptingTests
