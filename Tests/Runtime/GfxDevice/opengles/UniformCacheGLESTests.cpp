// Uniform reflection into program parameters and the per-program uniform cache, on real OpenGL
// ES 2.0 and 3.0 contexts; GL calls are counted through the checking wrapper.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Runtime/GfxDevice/opengles/GLSLProgramFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
using QuarnTest::GLCallRecorder;
using QuarnTest::UniformLocation;

// The vertex shader has no uniforms, so everything that reflection finds in the shared program
// comes from the fragment shader below.
const char kVertex[] =
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n";

// Every uniform is used, so GL reports them all.
const char kFragment[] =
    "precision mediump float;\n"
    "struct LightSource { vec4 position; vec4 diffuse; };\n"
    "uniform LightSource _glesLightSource[4];\n"
    "uniform vec4 v;\n"
    "uniform int i;\n"
    "uniform float x[3];\n"
    "uniform vec4 y[1];\n"
    "uniform mat4 m;\n"
    "uniform mat3 n;\n"
    "uniform mat2 unrecorded;\n"
    "uniform vec4 _quarn_FogParams;\n"
    "uniform sampler2D tex0;\n"
    "uniform samplerCube tex1;\n"
    "void main() {\n"
    "  vec4 c = v + float(i) + vec4(x[0], x[1], x[2], 0.0) + y[0] + _glesLightSource[2].position;\n"
    "  c += m[1] + vec4(n[2], 0.0) + vec4(unrecorded[0], 0.0, 0.0) + _quarn_FogParams;\n"
    "  gl_FragColor = c + texture2D(tex0, c.xy) + textureCube(tex1, c.xyz);\n"
    "}\n";

// Parameters store their names as integer ids, so the tests turn text into the same ids to compare
// or look up.
int NameID(const char* name)
{
    Lumaform::FastPropertyName id;
    id.Init(name);
    return id.index;
}

class UniformCacheGLESTests : public QuarnTest::GLSLProgramFixture
{
protected:
    void SetUp() override
    {
        GLSLProgramFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the GL calls below would run on a fixture that is not set up.
        if (HasFatalFailure())
            return;
        std::string log;
        m_Program = QuarnTest::BuildGLProgram(kVertex, kFragment, log);
        ASSERT_NE(m_Program, 0u) << log;
        // glUniform calls act on the program in use, so it has to be current before any sampler
        // assignment or upload.
        glUseProgram(m_Program);
    }
    void TearDown() override
    {
        // GL ignores program 0, which is what m_Program still holds when SetUp stopped early. The
        // delete comes before the base TearDown because it needs the context.
        glDeleteProgram(m_Program);
        GLSLProgramFixture::TearDown();
    }

    // The program's parameters, with samplers, and a cache for them.
    void Reflect(GpuProgramParameters& params, UniformCacheGLES& cache)
    {
        // Reflection must come first, since the cache takes its size from the recorded parameters.
        // The two -1 arguments stand for absent fog locations. Tests that look parameters up by
        // name call MakeReady themselves.
        FillParamsBaseGLES(m_Program, params, nullptr, true);
        cache.Create(&params, -1, -1);
    }

    // Returns null for a name that was not recorded, which the tests also use to check for
    // absence.
    const ValueParameter* Find(const GpuProgramParameters& params, const char* name)
    {
        return params.FindParam(Lumaform::FastPropertyName(NameID(name)));
    }

    unsigned m_Program = 0;
};

TEST_P(UniformCacheGLESTests, ReflectionRecordsUniformsUnderTheEngineNames)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    FillParamsBaseGLES(m_Program, params, &names, true);
    // Needed before the lookups by name in Find.
    params.MakeReady();

    struct Expected
    {
        // The recorded name and the GL name differ for array elements and lights: GL's "x[1]" is
        // recorded as "x1", while its location still has to be asked for under the GL spelling.
        const char* recorded;
        const char* glName;
        ShaderParamType type;
        int rows, cols;
    };
    const Expected expected[] = {
        {"v", "v", kShaderParamFloat, 1, 4},
        {"i", "i", kShaderParamInt, 1, 1},
        {"x0", "x[0]", kShaderParamFloat, 1, 1},
        {"x1", "x[1]", kShaderParamFloat, 1, 1},
        {"x2", "x[2]", kShaderParamFloat, 1, 1},
        {"y0", "y[0]", kShaderParamFloat, 1, 4},
        {"quarn_LightPosition2", "_glesLightSource[2].position", kShaderParamFloat, 1, 4},
        {"m", "m", kShaderParamFloat, 4, 4},
        {"n", "n", kShaderParamFloat, 3, 3},
    };
    for (const Expected& e : expected)
    {
        const ValueParameter* param = Find(params, e.recorded);
        ASSERT_NE(param, nullptr) << e.recorded;
        EXPECT_EQ(param->m_Index, UniformLocation(m_Program, e.glName)) << e.recorded;
        EXPECT_EQ(param->m_Type, e.type) << e.recorded;
        EXPECT_EQ(param->m_RowCount, e.rows) << e.recorded;
        EXPECT_EQ(param->m_ColCount, e.cols) << e.recorded;
    }
    // The light's name resolves to a built-in id, a tag combined with a vector index, and not to
    // an ordinary user name. The count below relies on this to leave light parameters out.
    EXPECT_EQ(NameID("quarn_LightPosition2"), int(Lumaform::FastPropertyName::kTagBuiltinVector | (8 + 2)));
    // Fog uniforms belong to the fog variants, mat2 is not recorded, arrays have no bracketed names.
    for (const char* absent : {"_quarn_FogParams", "unrecorded", "x", "x[0]", "y"})
        EXPECT_EQ(Find(params, absent), nullptr) << absent;
    // Beside the expected ones only light built-ins (GL may report the other array elements).
    size_t userParams = 0;
    for (const ValueParameter& param : params.GetValueParams())
        userParams += Lumaform::FastPropertyName(param.m_Name).IsBuiltin() ? 0 : 1;
    // Nine entries are expected and one of them, the light position, is built in, which leaves
    // eight user parameters: v, i, x0 to x2, y0, m and n.
    EXPECT_EQ(userParams, std::size(expected) - 1);

    // Samplers take units in order and are set to them.
    ASSERT_EQ(params.GetTextureParams().size(), 2u);
    EXPECT_EQ(params.GetTextureParams()[0].m_Name, NameID("tex0"));
    EXPECT_EQ(params.GetTextureParams()[0].m_Dim, kTexDim2D);
    EXPECT_EQ(params.GetTextureParams()[1].m_Dim, kTexDimCube);
    for (int unit = 0; unit < 2; ++unit)
    {
        EXPECT_EQ(params.GetTextureParams()[size_t(unit)].m_Index, unit);
        // Starts at a value that is no valid unit, so a query that writes nothing cannot pass for
        // unit 0.
        GLint value = -1;
        glGetUniformiv(m_Program, UniformLocation(m_Program, unit == 0 ? "tex0" : "tex1"), &value);
        EXPECT_EQ(value, unit);
    }
    // The name set collects the user names only; the built-in light vector is recorded as a
    // parameter but stays out of the set.
    EXPECT_TRUE(names.Contains(NameID("v")));
    EXPECT_FALSE(names.Contains(NameID("quarn_LightPosition2")));
}

// Each GL uniform type becomes its kind of parameter: vectors of each scalar type and size, the two
// matrix sizes, and samplers by dimension (shadow samplers as their plain kind); a 2 x 2 matrix is
// not recorded.
TEST_P(UniformCacheGLESTests, EachGLTypeIsRecordedAsItsKind)
{
    if (!IsGLES3())
        GTEST_SKIP() << "3-D and shadow samplers need OpenGL ES 3.0";
    const char* vertex = "#version 300 es\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
    // Each uniform feeds the output colour, because the linker may drop unused ones and reflection
    // would then not see them. The 3-D and shadow samplers have no default precision in GLSL ES
    // 3.00, hence the extra precision lines.
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nprecision mediump sampler3D;\nprecision mediump sampler2DShadow;\n"
        "precision mediump samplerCubeShadow;\n"
        "uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4;\n"
        "uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;\n"
        "uniform bool b1; uniform bvec2 b2; uniform bvec3 b3; uniform bvec4 b4;\n"
        "uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;\n"
        "uniform sampler2D s2; uniform sampler2DShadow s2s; uniform sampler3D s3; uniform samplerCube sc;\n"
        "uniform samplerCubeShadow scs;\n"
        "out vec4 color;\n"
        "void main() {\n"
        "  vec4 c = vec4(f1) + vec4(f2, 0, 0) + vec4(f3, 0) + f4 + vec4(float(i1)) + vec4(i2, 0, 0) + vec4(i3, 0) + vec4(i4);\n"
        "  c += vec4(b1) + vec4(b2, 0, 0) + vec4(b3, 0) + vec4(b4) + vec4(m2[0], 0, 0) + vec4(m3[0], 0) + m4[0];\n"
        "  c += texture(s2, c.xy) + vec4(texture(s2s, c.xyz)) + texture(s3, c.xyz) + texture(sc, c.xyz)\n"
        "       + vec4(texture(scs, c));\n"
        "  color = c;\n"
        "}\n";
    std::string log;
    const unsigned program = QuarnTest::BuildGLProgram(vertex, fragment, log);
    ASSERT_NE(program, 0u) << log;
    // Replaces the fixture's program as the current one, so that the sampler units are set on this
    // program.
    glUseProgram(program);
    GpuProgramParameters params;
    FillParamsBaseGLES(program, params, nullptr, true);
    params.MakeReady();

    struct Value
    {
        const char* name;
        ShaderParamType type;
        int rows, cols;
    };
    // Vectors have one row and their size as columns. Booleans keep a type of their own and are
    // not folded into the integers.
    const Value values[] = {
        {"f1", kShaderParamFloat, 1, 1}, {"f2", kShaderParamFloat, 1, 2}, {"f3", kShaderParamFloat, 1, 3},
        {"f4", kShaderParamFloat, 1, 4}, {"i1", kShaderParamInt, 1, 1},   {"i2", kShaderParamInt, 1, 2},
        {"i3", kShaderParamInt, 1, 3},   {"i4", kShaderParamInt, 1, 4},   {"b1", kShaderParamBool, 1, 1},
        {"b2", kShaderParamBool, 1, 2},  {"b3", kShaderParamBool, 1, 3},  {"b4", kShaderParamBool, 1, 4},
        {"m3", kShaderParamFloat, 3, 3}, {"m4", kShaderParamFloat, 4, 4},
    };
    for (const Value& v : values)
    {
        const ValueParameter* param = Find(params, v.name);
        ASSERT_NE(param, nullptr) << v.name;
        EXPECT_EQ(param->m_Type, v.type) << v.name;
        EXPECT_EQ(param->m_RowCount, v.rows) << v.name;
        EXPECT_EQ(param->m_ColCount, v.cols) << v.name;
    }
    EXPECT_EQ(Find(params, "m2"), nullptr);

    const std::pair<const char*, TextureDimension> samplers[] = {
        {"s2", kTexDim2D}, {"s2s", kTexDim2D}, {"s3", kTexDim3D}, {"sc", kTexDimCube}, {"scs", kTexDimCube}};
    for (const auto& [name, dim] : samplers)
    {
        // Texture parameters are searched one by one by name id, so the check does not depend on
        // the order in which GL reports the samplers.
        const TextureParameter* found = nullptr;
        for (const TextureParameter& t : params.GetTextureParams())
            if (t.m_Name == NameID(name))
                found = &t;
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->m_Dim, dim) << name;
    }
    // Together with the lookups above, the equal count shows that nothing else was recorded as a
    // texture.
    EXPECT_EQ(params.GetTextureParams().size(), std::size(samplers));
    glDeleteProgram(program);
}

// Checks tex1 and not tex0: with assignment on, tex1 would be set to unit 1, while tex0 would read
// 0 either way. The 0 found here is the value that GL gives a sampler at link time.
TEST_P(UniformCacheGLESTests, ReflectionWithoutSamplerAssignmentSkipsSamplers)
{
    GpuProgramParameters params;
    FillParamsBaseGLES(m_Program, params, nullptr, false);
    EXPECT_TRUE(params.GetTextureParams().empty());
    GLint value = -1;
    glGetUniformiv(m_Program, UniformLocation(m_Program, "tex1"), &value);
    EXPECT_EQ(value, 0);
}

TEST_P(UniformCacheGLESTests, CachedUploadsSendOnlyChangedValues)
{
    GpuProgramParameters params;
    UniformCacheGLES cache;
    Reflect(params, cache);
    const int v = UniformLocation(m_Program, "v");
    const int i = UniformLocation(m_Program, "i");
    // Both locations must lie inside the cache; otherwise every upload would be sent and the
    // counts below would test the uncached path.
    ASSERT_LT(v, cache.GetCount());
    ASSERT_LT(i, cache.GetCount());

    GLCallRecorder calls;
    float value[4] = {1, 2, 3, 4};
    // The first upload finds no matching entry and is sent; the second has the same four values
    // and is dropped, so the count stays at 1.
    CachedUniform4(&cache, kShaderParamFloat, v, value);
    CachedUniform4(&cache, kShaderParamFloat, v, value);
    EXPECT_EQ(calls.Count("glUniform4fv"), 1);
    // One changed component is enough to send the whole vector again.
    value[3] = 5;
    CachedUniform4(&cache, kShaderParamFloat, v, value);
    EXPECT_EQ(calls.Count("glUniform4fv"), 2);
    float readBack[4] = {};
    QuarnTest::ReadUniform(m_Program, v, readBack);
    EXPECT_EQ(memcmp(readBack, value, sizeof(value)), 0);

    // Ints are truncated toward zero, and cached like floats.
    const float twoPointNine[4] = {2.9f, 0, 0, 0};
    // The value 2.9 reaches the int uniform as 2. The second call brings the same input and sends
    // nothing.
    CachedUniform1(&cache, kShaderParamInt, i, twoPointNine);
    CachedUniform1(&cache, kShaderParamInt, i, twoPointNine);
    EXPECT_EQ(calls.Count("glUniform1iv"), 1);
    GLint intValue = 0;
    glGetUniformiv(m_Program, i, &intValue);
    EXPECT_EQ(intValue, 2);

    // No location, nothing sent; a location the cache does not cover is sent every time.
    calls.Clear();
    // The two uploads counted below both come from the empty cache, so this call with location -1
    // adds none. The full cache would have dropped the repeated value; the empty one has nowhere
    // to remember it.
    CachedUniform4(&cache, kShaderParamFloat, -1, value);
    UniformCacheGLES empty;
    empty.Create(nullptr, -1, -1);
    EXPECT_EQ(empty.GetCount(), 0);
    CachedUniform4(&empty, kShaderParamFloat, v, value);
    CachedUniform4(&empty, kShaderParamFloat, v, value);
    EXPECT_EQ(calls.Count("glUniform4fv"), 2);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(UniformCacheGLESTests, CacheCoversTheFogLocationsAndStartsUnmatched)
{
    GpuProgramParameters params;
    FillParamsBaseGLES(m_Program, params, nullptr, true);
    UniformCacheGLES cache;
    // The larger fog location, 41, decides the size: the count is the highest location plus one,
    // 42.
    cache.Create(&params, 40, 41);
    EXPECT_EQ(cache.GetCount(), 42);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(cache.GetEntry(0));
    // Each entry is four words. With all bits set a word read as a float is a NaN, which no
    // ordinary value matches, so even a first upload of zeros is not mistaken for a repeat.
    for (int w = 0; w < 4 * cache.GetCount(); ++w)
        ASSERT_EQ(words[w], 0xFFFFFFFFu) << w;
    cache.Destroy();
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST_P(UniformCacheGLESTests, ValuesFromTheBufferInParameterOrder)
{
    GpuProgramParameters params;
    UniformCacheGLES cache;
    Reflect(params, cache);

    // The value buffer as parameter preparation lays it out: 16 bytes per vector, a float count
    // and the floats per matrix.
    std::vector<unsigned char> buffer;
    // Works on bytes because the buffer mixes 16-byte vectors with matrices that have a 4-byte
    // count in front.
    auto append = [&buffer](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
    };
    std::vector<float> expectedM, expectedN;
    // Each parameter starts 100 higher than the one before (1, 101, 201 and so on), so a value
    // that went to the wrong uniform would be noticed.
    float base = 1;
    // The buffer carries no names or locations; a value belongs to a parameter by its position
    // alone. It therefore has to be filled in exactly the order of GetValueParams.
    for (const ValueParameter& param : params.GetValueParams())
    {
        // A vector takes the full 16 bytes whatever its size, so the single int and the single
        // floats also get four floats here.
        if (param.m_RowCount == 1)
        {
            const float value[4] = {base, base + 1, base + 2, base + 3};
            append(value, sizeof(value));
        }
        else
        {
            // The count is 16 for the 3 x 3 matrix as well, which is stored as a full 4 x 4.
            const int32_t count = 16;
            float m[16];
            for (int k = 0; k < 16; ++k)
                m[k] = base + float(k);
            append(&count, sizeof(count));
            append(m, sizeof(m));
            // The 3 x 3 upload keeps the first three floats of each of the first three columns.
            // With a base of 1 that is 1, 2, 3, 5, 6, 7, 9, 10, 11; elements 3, 7 and 11 and the
            // last column are left out.
            if (param.m_RowCount == 4)
                expectedM.assign(m, m + 16);
            else
                expectedN = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        }
        base += 100;
    }
    const unsigned char* cursor = buffer.data();
    GLCallRecorder calls;
    // No built-in values are passed, so the light parameters are read from the buffer like the
    // others. The cursor moves past everything read and must stop exactly at the end; any other
    // position means that the layout and the reader disagree.
    ApplyValuesBaseGLES(&cache, params, nullptr, &cursor);
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
    EXPECT_EQ(calls.Count("glUniformMatrix4fv"), 1);
    EXPECT_EQ(calls.Count("glUniformMatrix3fv"), 1);

    float m[16] = {}, n[9] = {};
    QuarnTest::ReadUniform(m_Program, UniformLocation(m_Program, "m"), m);
    QuarnTest::ReadUniform(m_Program, UniformLocation(m_Program, "n"), n);
    EXPECT_EQ(std::vector<float>(m, m + 16), expectedM);
    EXPECT_EQ(std::vector<float>(n, n + 9), expectedN);

    // The same values again: matrices are sent again, vectors are not.
    calls.Clear();
    // The first pass left the cursor at the end, so it is set back to the start.
    cursor = buffer.data();
    ApplyValuesBaseGLES(&cache, params, nullptr, &cursor);
    EXPECT_EQ(calls.Count("glUniform4fv") + calls.Count("glUniform1fv") + calls.Count("glUniform1iv"), 0);
    EXPECT_EQ(calls.Count("glUniformMatrix4fv"), 1);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Float vectors the cache covers take a shorter path than other vectors: both must send exactly
// the changed values, and a failing upload must still be reported with the call that failed.
TEST_P(UniformCacheGLESTests, ValueBufferSendsTheChangedVectorsOnly)
{
    const int v = UniformLocation(m_Program, "v");
    const int y = UniformLocation(m_Program, "y[0]");
    const int i = UniformLocation(m_Program, "i");
    const int fog = UniformLocation(m_Program, "_quarn_FogParams");
    // Filled by hand, not by reflection, to fix the order: the int sits between float vectors, so
    // the two paths alternate within one buffer.
    GpuProgramParameters params;
    params.AddVectorParam(v, kShaderParamFloat, 4, "v", -1, nullptr);
    params.AddVectorParam(i, kShaderParamInt, 1, "i", -1, nullptr);
    params.AddVectorParam(y, kShaderParamFloat, 4, "y0", -1, nullptr);
    params.AddVectorParam(fog, kShaderParamFloat, 4, "fog", -1, nullptr);
    UniformCacheGLES cache;
    cache.Create(&params, -1, -1);
    // One row of four floats per parameter, in the order v, i, y, fog. The int takes a full row
    // too, with its value in the first element.
    float values[4][4] = {{1, 2, 3, 4}, {7, 0, 0, 0}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    auto apply = [&](UniformCacheGLES* through) {
        const unsigned char* cursor = reinterpret_cast<const unsigned char*>(values);
        ApplyValuesBaseGLES(through, params, nullptr, &cursor);
        // The cursor has to advance over all four rows even when the cache finds nothing to send;
        // otherwise the following parameters would read the wrong values.
        EXPECT_EQ(cursor, reinterpret_cast<const unsigned char*>(values + 4));
    };
    auto readBack = [&](int location) {
        float out[4] = {};
        QuarnTest::ReadUniform(m_Program, location, out);
        return std::vector<float>(out, out + 4);
    };

    GLCallRecorder calls;
    apply(&cache);
    // v, y and fog go out as float vectors, i as an int.
    EXPECT_EQ(calls.Count("glUniform4fv"), 3);
    EXPECT_EQ(calls.Count("glUniform1iv"), 1);
    apply(&cache);
    // Still the three float uploads and one int upload from the first pass, so the second pass
    // sent nothing of any kind.
    EXPECT_EQ(calls.Calls().size(), 4u);

    // One word of one vector changes: that vector alone goes out, and GL holds it.
    calls.Clear();
    // Row 2 belongs to y, the third parameter.
    values[2][3] = 80;
    apply(&cache);
    // The whole list of calls is compared, so an extra upload of any type would fail too. The
    // recorder shows the argument expressions and not their values, which is why the values are
    // read back from GL as well.
    EXPECT_EQ(calls.Calls(), std::vector<std::string>{"glUniform4fv(location, 1, value)"});
    EXPECT_EQ(readBack(y), std::vector<float>({5, 6, 7, 80}));
    EXPECT_EQ(readBack(v), std::vector<float>({1, 2, 3, 4}));

    // Without a cache every vector goes out every time.
    calls.Clear();
    // Two passes with three float vectors and one int each make six and two calls.
    apply(nullptr);
    apply(nullptr);
    EXPECT_EQ(calls.Count("glUniform4fv"), 6);
    EXPECT_EQ(calls.Count("glUniform1iv"), 2);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(UniformCacheGLESTests, FailedVectorUploadIsLoggedWithItsCall)
{
#if !QUARN_ENABLE_ASSERTS
    GTEST_SKIP() << "GL errors are checked with assertions on";
#endif
    // A float vector sent to the int uniform: GL_INVALID_OPERATION.
    GpuProgramParameters params;
    // The declared type is wrong on purpose: the location is that of an int uniform, which
    // glUniform4fv cannot set.
    params.AddVectorParam(UniformLocation(m_Program, "i"), kShaderParamFloat, 4, "i", -1, nullptr);
    UniformCacheGLES cache;
    cache.Create(&params, -1, -1);
    const float value[4] = {1, 2, 3, 4};
    LogCapture log;
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(value);
    ApplyValuesBaseGLES(&cache, params, nullptr, &cursor);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The message has to name the failing call with its arguments and the source file. The line
    // number is matched by a pattern, so the test does not depend on where the call stands in that
    // file.
    EXPECT_TRUE(std::regex_match(messages[0], std::regex("OpenGLES error 0x0502 in glUniform4fv\\(location, 1, value\\) "
                                                         "\\(.*UniformCacheGLES\\.cpp:[0-9]+\\)")))
        << messages[0];
    // Checking the upload has already taken the error from GL, so none is left for a later check
    // to trip over.
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(UniformCacheGLESTests, BuiltinValuesFeedBuiltinParameters)
{
    GpuProgramParameters params;
    UniformCacheGLES cache;
    Reflect(params, cache);
    BuiltinShaderParamValues builtins;
    // Built-in light vectors follow each other by light, so adding 2 selects the light whose
    // position the shader reads.
    builtins.SetVectorParam(kShaderVecLightPosition0 + 2, Vector4f(5, 6, 7, 8));

    // With a null buffer the built-in values are the only source.
    ApplyValuesBaseGLES(&cache, params, &builtins, nullptr);
    float value[4] = {};
    QuarnTest::ReadUniform(m_Program, UniformLocation(m_Program, "_glesLightSource[2].position"), value);
    EXPECT_EQ(value[0], 5);
    EXPECT_EQ(value[3], 8);
    // User uniforms have no built-in value and are left alone.
    QuarnTest::ReadUniform(m_Program, UniformLocation(m_Program, "v"), value);
    // The program is linked anew for each test, and GL starts uniforms at zero, so 0 means that v
    // was never written.
    EXPECT_EQ(value[0], 0);
}

TEST_P(UniformCacheGLESTests, FunctorSendsVectorsThroughTheCacheAndTexturesToTheDevice)
{
    GpuProgramParameters params;
    UniformCacheGLES cache;
    Reflect(params, cache);
    SetValuesFunctorGLES functor;
    functor.device = &m_Device;
    functor.cache = &cache;

    GLCallRecorder calls;
    const float value[4] = {1, 2, 3, 4};
    functor.SetVectorVal(kShaderParamFloat, UniformLocation(m_Program, "v"), value, 4);
    functor.SetVectorVal(kShaderParamFloat, UniformLocation(m_Program, "v"), value, 4);
    // Of the three calls only the first is sent: the second repeats the value, and the third, with
    // a size of 5, adds no upload.
    functor.SetVectorVal(kShaderParamFloat, UniformLocation(m_Program, "v"), value, 5);
    EXPECT_EQ(calls.Count("glUniform4fv"), 1);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Matrices do not go through the cache, so the same matrix is sent twice.
    functor.SetMatrixVal(UniformLocation(m_Program, "m"), &matrix, 0);
    functor.SetMatrixVal(UniformLocation(m_Program, "m"), &matrix, 0);
    EXPECT_EQ(calls.Count("glUniformMatrix4fv"), 2);

    // Cleared so that the count below covers the texture call alone.
    m_Device.ClearCalls();
    functor.SetTextureVal(kShaderFragment, 1, 1, kTexDim2D, TextureID(42));
    EXPECT_EQ(m_Device.Calls().size(), 1u);
}

TEST_P(UniformCacheGLESTests, ArraysAreCutTo99Elements)
{
    std::string log;
    // The index is known only at run time, so the linker has to keep all 100 elements. The array
    // sits in the vertex shader, where OpenGL ES 2.0 guarantees room for 128 uniform vectors; for
    // the fragment shader it guarantees only 16.
    const unsigned program = QuarnTest::BuildGLProgram(
        "attribute vec4 _glesVertex;\nuniform vec4 big[100];\n"
        "void main() { gl_Position = _glesVertex + big[int(_glesVertex.w)]; }\n",
        "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n", log);
    ASSERT_NE(program, 0u) << log;
    glUseProgram(program);
    GpuProgramParameters params;
    LogCapture capture;
    FillParamsBaseGLES(program, params, nullptr, true);
    EXPECT_TRUE(capture.HasEntry("GLSL: array sizes larger than 99 not supported", kError));
    // The first 99 elements, big0 to big98, are kept and the last is dropped with an error in the
    // log; the array is not rejected as a whole.
    EXPECT_EQ(params.GetValueParams().size(), 99u);
    params.MakeReady();
    const ValueParameter* last = Find(params, "big98");
    ASSERT_NE(last, nullptr);
    // The last kept element must still have its own location, so the cut does not shift the
    // others.
    EXPECT_EQ(last->m_Index, UniformLocation(program, "big[98]"));
    EXPECT_EQ(Find(params, "big99"), nullptr);
    glDeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(GLES, UniformCacheGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// Plain text mapping that needs no context, so it runs once and not per version.
TEST(GLSLPropertyNameRemap, LightUniformsBecomeBuiltinVectors)
{
    // Every light of the four and every field of a light, and the ambient colour.
    std::vector<std::pair<std::string, std::string>> cases = {{"_glesLightModel.ambient", "glstate_lightmodel_ambient"}};
    const std::pair<const char*, const char*> fields[] = {
        {"diffuse", "quarn_LightColor"}, {"position", "quarn_LightPosition"}, {"spotDirection", "quarn_SpotDirection"}, {"atten", "quarn_LightAtten"}};
    // Four lights with four fields each, plus the ambient entry, make 17 cases. For example
    // "_glesLightSource[2].position" must become "quarn_LightPosition2".
    for (int light = 0; light < 4; ++light)
        for (const auto& [field, builtin] : fields)
            cases.push_back({"_glesLightSource[" + std::to_string(light) + "]." + field, builtin + std::to_string(light)});
    for (const auto& [name, builtin] : cases)
    {
        const char* remapped = GetGLSLPropertyNameRemapGLES(name.c_str());
        ASSERT_NE(remapped, nullptr) << name;
        EXPECT_STREQ(remapped, builtin.c_str()) << name;
    }
    // Null means that the name has no built-in counterpart. The cases are a light past the last
    // one, a field that is not mapped, a name with another prefix and an ordinary user uniform.
    for (const char* name : {"_glesLightSource[4].position", "_glesLightSource[0].specular", "gl_ProjectionMatrix", "v"})
        EXPECT_EQ(GetGLSLPropertyNameRemapGLES(name), nullptr) << name;
}
} // namespace
