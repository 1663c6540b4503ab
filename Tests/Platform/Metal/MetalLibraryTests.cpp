/*
 * Compiles small shader sources into libraries and checks what can be learned from the text alone.
 * The first test looks up entry points by name, the second provokes errors and warnings, and the
 * third checks how many bytes a function reads from its constant buffers. The live-object counts
 * taken around the first two tests make a missing or doubled release show up as a failure.
 */
#include "Platform/Metal/MetalLibrary.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
// Two real entry points sit among decoys: a plain helper, a vertex function that exists only in a
// comment, and calls inside bodies. The lookup table in the first test draws on these names.
const char kSource[] = "#include <metal_stdlib>\n"
                       "struct In { float4 pos; };\n"
                       "float helper(float x) { return x; }\n"
                       "/* vertex commentMain(In i) */\n"
                       "vertex float4 xlatMtlMain(In i [[stage_in]])\n"
                       "{\n"
                       "\treturn float4(helper(1.0));\n"
                       "}\n"
                       "fragment half4 fragMain() { return half4(1.0); }\n";
} // namespace

TEST(MetalLibrary, KeepsItsSourceAndFindsOnlyDeclaredEntryPoints)
{
    // Counted before the device is made and compared after the inner scope has destroyed it, so
    // the device, the library and both functions must all be gone by then.
    const int before = MTLStandInLiveObjects();
    {
        MTLDevice device;
        MTLCompileError* error = nullptr;
        MTLLibrary* library = device.NewLibraryWithSource(kSource, &error);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(library->source, kSource);
        EXPECT_EQ(device.librariesBuilt, 1);

        const struct
        {
            const char* name;
            bool found;
        } cases[] = {
            {"xlatMtlMain", true},
            {"fragMain", true},
            {"helper", false},      // not an entry point
            {"commentMain", false}, // only in a comment
            {"xlatMtl", false},     // a prefix of a declared name
            {"float4", false},      // called inside a body
            {"", false},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            MTLFunction* function = library->NewFunctionWithName(c.name);
            if (!c.found)
            {
                EXPECT_EQ(function, nullptr);
                continue;
            }
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function->name, c.name);
            MTLRelease(function);
        }
        // Only lookups that return a function are counted; the misses leave the counter alone.
        EXPECT_EQ(library->functionsMade, 2);
        MTLRelease(library);
    }
    EXPECT_EQ(MTLStandInLiveObjects(), before);
}

TEST(MetalLibrary, BuildsFailOnUnbalancedBracesAndTheMarkerAndWarnWithALibrary)
{
    const struct
    {
        const char* source;
        bool builds;
        const char* reason; // empty: no error object
    } cases[] = {
        {"vertex float4 f() { return 0; }", true, ""},
        {"vertex float4 f() { /* } */ return 0; }", true, ""},
        {"vertex float4 f() { return 0; }}", false, "program_source:1: error: extraneous closing brace ('}')"},
        {"vertex float4 f()\n{\n\treturn 0;\n", false, "program_source:4: error: expected '}'"},
        {"vertex float4 f()\n{\n#error\n}", false, "program_source:3: error: #error"},
        {"vertex float4 f()\n{\n#warning\n}", true, "program_source:3: warning: #warning"},
    };
    const int before = MTLStandInLiveObjects();
    MTLDevice device;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        MTLCompileError* error = nullptr;
        MTLLibrary* library = device.NewLibraryWithSource(c.source, &error);
        EXPECT_EQ(library != nullptr, c.builds);
        if (c.reason[0] == '\0')
            EXPECT_EQ(error, nullptr);
        else
        {
            ASSERT_NE(error, nullptr);
            // A warning gives both a library and an error object, so a non-null error does not by
            // itself mean that the build failed. The library pointer tells success from failure.
            EXPECT_EQ(error->localizedDescription, c.builds ? "Compilation succeeded with warnings" : "Compilation failed");
            EXPECT_EQ(error->localizedFailureReason, c.reason);
        }
        // In each row except the warning one, the library or the error is null, so this relies on
        // MTLRelease accepting null.
        MTLRelease(library);
        MTLRelease(error);
    }
    // Failed builds count too: every request is a compile.
    EXPECT_EQ(device.librariesBuilt, int(std::size(cases)));
    // No error object is asked for: nothing leaks.
    MTLRelease(device.NewLibraryWithSource("}", nullptr));
    EXPECT_EQ(MTLStandInLiveObjects(), before + 1); // the device itself
}

TEST(MetalLibrary, FunctionsReadTheirConstantStructuresWhole)
{
    const std::string source = "struct Small { float x; };\n"
                               "struct Uniforms {\n\tfloat4x4\tmvp;\n\tfloat3 dir;\n\thalf4 tint;\n\tfloat arr[3];\n};\n"
                               "struct Odd { float4 a; mystery b; };\n"
                               "vertex float4 main0(uint id [[vertex_id]], constant Uniforms& u [[buffer(0)]],\n"
                               "                    constant Small& s [[buffer(6)]], device float4* out [[buffer(2)]],\n"
                               "                    constant Odd& o [[buffer(3)]])\n"
                               "{ return float4(0); }\n";
    // Built without a device, and with no place for an error, since only the parsed function
    // matters here.
    MTLLibrary* library = MTLBuildLibrary(source, nullptr);
    ASSERT_NE(library, nullptr);
    MTLFunction* function = library->NewFunctionWithName("main0");
    ASSERT_NE(function, nullptr);
    // 64 + 16 (float3) + 8 + 3 * 4 = 100, rounded to the 16-byte alignment; device buffers and
    // structures of unknown members read nothing the check can know.
    ASSERT_EQ(function->bufferReads.size(), 2u);
    EXPECT_EQ(function->bufferReads[0].index, 0u);
    // The members start at 0 (mvp), 64 (dir), 80 (tint) and 88 (arr), which ends at 100; the next
    // multiple of 16 is 112.
    EXPECT_EQ(function->bufferReads[0].bytes, 112u);
    EXPECT_EQ(function->bufferReads[1].index, 6u);
    // A structure with one float has 4-byte alignment, so its size is not padded to 16.
    EXPECT_EQ(function->bufferReads[1].bytes, 4u);
    MTLRelease(function);
    MTLRelease(library);
}
