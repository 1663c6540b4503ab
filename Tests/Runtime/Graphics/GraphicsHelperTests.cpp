// The draw helpers on the recording device: which clear a viewport gets, the clear quad's calls,
// and the fixed-function setters resolving values or handing them on while the device records.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
using Lumaform::FloatVal;
using Lumaform::VectorVal;

// Reports a target size, and records like a device building a display list when told to.
class TargetGfxDevice : public RecordingGfxDevice
{
public:
    // The viewport cases below are built around this 32 x 24 target.
    int GetCurrentTargetWidth() const override { return 32; }
    int GetCurrentTargetHeight() const override { return 24; }
    void SetRecording(bool recording) { m_IsRecording = recording; }

    // Keeps the addresses of the arguments, not copies, so a test can check that the very same
    // objects were handed on. They may be read only while the caller's values are alive.
    void RecordEnableFog(FogMode mode, const FloatVal& start, const FloatVal& end, const FloatVal& density,
                         const VectorVal& color, const Lumaform::PropertySheet* props) override
    {
        records.push_back("RecordEnableFog " + std::to_string(int(mode)));
        recorded = {&start, &end, &density, &color, props};
    }
    void RecordSetColor(const VectorVal& color, const Lumaform::PropertySheet*) override
    {
        records.push_back("RecordSetColor");
        // Shares the colour slot with RecordEnableFog, so the later of the two calls wins.
        recorded.color = &color;
    }
    void SetColor(const float* color) override
    {
        RecordingGfxDevice::SetColor(color);
        // Copies the four floats, because the pointer need not stay valid after the call.
        lastColor.assign(color, color + 4);
    }

    struct
    {
        const FloatVal *start, *end, *density;
        const VectorVal* color;
        const Lumaform::PropertySheet* props;
    } recorded = {};
    std::vector<float> lastColor;
    std::vector<std::string> records;
};

class GraphicsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Shader};
        m_Engine = std::make_unique<ScopedEngine>(options);
        SetGfxDevice(&m_Device);
        // The capabilities are global and a test changes them, so they are saved here and put back
        // in TearDown.
        m_Caps = gGraphicsCaps;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_Caps;
        // Shaders go while the device is still installed and the engine still runs. The device is
        // then uninstalled before the fixture destroys it as a member, and the engine ends last.
        CleanupShaders();
        SetGfxDevice(nullptr);
        m_Engine.reset();
    }
    // Registers a clear shader with the given number of empty passes under the built-in name. The
    // recording device produces no pixels, so the number of passes is what matters. A failed
    // ASSERT in here leaves only this helper, not the calling test.
    void InstallClearShader(int passes)
    {
        std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader {";
        for (int i = 0; i < passes; ++i)
            text += " Pass { }";
        text += " } }";
        const int id = GetBuiltinResourceManager().RegisterResourceInternal(68, "Internal-Clear.shader", "Shader");
        // The object is created under the id just registered, which ties the resource name to this
        // shader.
        Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemBaseObject, kObjectCreateLocked));
        shader.SetScriptDontDirty(text);
        ASSERT_TRUE(shader.SetScript(text));
    }
    // A value that has a name but no number of its own, to be looked up in a property sheet.
    static FloatVal Named(const char* name)
    {
        FloatVal value;
        value.name.Init(name);
        return value;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    TargetGfxDevice m_Device;
    GraphicsCaps m_Caps;
};

TEST_F(GraphicsHelperTest, OnlyTheWholeTargetOrAViewportClearingDeviceGetsTheDeviceClear)
{
    InstallClearShader(8);
    struct Case
    {
        // In the order x, y, width, height.
        int viewport[4];
        bool viewportClear;
        bool deviceClear;
    };
    // The first case covers the whole target. The next four each differ from it in exactly one
    // number, so each comparison is tested alone. The last is a small viewport on a device that
    // can clear just the viewport, where the device clear is right again.
    const Case cases[] = {
        {{0, 0, 32, 24}, false, true},  {{1, 0, 32, 24}, false, false}, {{0, 1, 32, 24}, false, false},
        {{0, 0, 31, 24}, false, false}, {{0, 0, 32, 23}, false, false}, {{4, 4, 8, 8}, true, true},
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasViewportClear = c.viewportClear;
        m_Device.SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        // Comes after SetViewport, so that nothing logged by the set-up reaches the exact
        // comparison below.
        m_Device.ClearCalls();
        GraphicsHelper::Clear(3, color, 1.0f, 0);
        const std::vector<std::string>& calls = m_Device.Calls();
        SCOPED_TRACE(c.viewport[0] * 1000 + c.viewport[3]);
        if (c.deviceClear)
        {
            EXPECT_EQ(calls, std::vector<std::string>{"Clear 3"});
            continue;
        }
        // Counted rather than compared as a whole list, so other calls logged by the quad path do
        // not matter.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ImmediateBegin 2"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ImmediateColor"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ImmediateEnd 4"), 1);
        // The corners are those of the unit square whatever the viewport is: {1, 0, 32, 24} and
        // {0, 0, 31, 24} expect the same four.
        EXPECT_EQ(m_Device.ImmediateVertices(), (std::vector<Vector3f>{{0, 0, -100}, {0, 1, -100}, {1, 1, -100}, {1, 0, -100}}));
    }
}

TEST_F(GraphicsHelperTest, WithoutAnEightPassClearShaderTheQuadClearDoesNothing)
{
    const float color[4] = {1, 0, 0, 1};
    // Has to run before InstallClearShader, as this is the case with no shader at all.
    GraphicsHelper::ClearByDrawingQuad(1, color, 1.0f, 0);
    EXPECT_TRUE(m_Device.Calls().empty()) << "no clear shader";
    // Seven passes would still include one for the mask 1 used here, yet nothing may be drawn: a
    // full set of eight is required, one for each combination of the three clear bits.
    InstallClearShader(7);
    m_Device.ClearCalls();
    GraphicsHelper::ClearByDrawingQuad(1, color, 1.0f, 0);
    EXPECT_TRUE(m_Device.Calls().empty());
}

TEST_F(GraphicsHelperTest, SettersResolveValuesOrHandThemOnUnresolvedWhileRecording)
{
    Lumaform::PropertySheet sheet;
    // Start and density are found by name in the sheet, while end carries its own number and needs
    // no lookup.
    const FloatVal start = Named("_FogStartTest"), end = Lumaform::MakeFloatVal(20.0f), density = Named("_FogDensityTest");
    sheet.SetFloat(start.name, 5.0f);
    sheet.SetFloat(density.name, 0.125f);
    VectorVal color;
    color.m_Name.Init("_FogColorTest");
    sheet.SetVector(color.m_Name, 0.5f, 0.25f, 1.0f, 1.0f);

    // Even with fog disabled the resolved values reach the device, so they can be read back from
    // its fog parameters.
    GraphicsHelper::EnableFog(kFogDisabled, start, end, density, color, &sheet);
    const GfxFogParams& fog = m_Device.GetFogParams();
    EXPECT_EQ(fog.start, 5.0f);
    EXPECT_EQ(fog.end, 20.0f);
    EXPECT_EQ(fog.density, 0.125f);
    EXPECT_EQ((std::vector<float>(fog.color, fog.color + 4)), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));

    // The vector itself has no name, so it is resolved part by part: x and w are numbers, y comes
    // from the sheet as 0.125, and z is left unset and gives 0.
    VectorVal literal;
    literal.x = Lumaform::MakeFloatVal(0.1f);
    literal.y = Named("_FogDensityTest");
    literal.w = Lumaform::MakeFloatVal(1.0f);
    GraphicsHelper::SetColor(literal, &sheet);
    EXPECT_EQ(m_Device.lastColor, (std::vector<float>{0.1f, 0.125f, 0.0f, 1.0f}));

    m_Device.SetRecording(true);
    m_Device.ClearCalls();
    GraphicsHelper::EnableFog(FogMode(1), start, end, density, color, &sheet);
    GraphicsHelper::SetColor(literal, &sheet);
    EXPECT_EQ(m_Device.records, (std::vector<std::string>{"RecordEnableFog 1", "RecordSetColor"}));
    EXPECT_TRUE(m_Device.Calls().empty());
    // Same address and same name index: the value was passed on without being looked up.
    EXPECT_EQ(m_Device.recorded.start, &start);
    EXPECT_EQ(m_Device.recorded.density->name.index, density.name.index);
    EXPECT_EQ(m_Device.recorded.end->val, 20.0f);
    // This is the colour from SetColor, which ran after EnableFog and replaced the fog colour in
    // the shared slot.
    EXPECT_EQ(m_Device.recorded.color, &literal);
    EXPECT_EQ(m_Device.recorded.props, &sheet);
    EXPECT_EQ(m_Device.GetFogParams().start, 5.0f) << "nothing applied while recording";
}

TEST(MatrixStack, ResetLeavesOneIdentityAndTheDepthIsBounded)
{
    MatrixStack stack;
    EXPECT_EQ(stack.GetDepth(), 1);
    stack.GetMatrix().Get(0, 3) = 4.0f;
    // Push copies the top matrix, so the 4 is still visible. Writing 9 changes only the copy, and
    // Pop brings the 4 back.
    ASSERT_TRUE(stack.Push());
    EXPECT_EQ(stack.GetMatrix().Get(0, 3), 4.0f);
    stack.GetMatrix().Get(0, 3) = 9.0f;
    ASSERT_TRUE(stack.Pop());
    EXPECT_EQ(stack.GetMatrix().Get(0, 3), 4.0f);
    // The last matrix cannot be popped, so there is always a current one.
    EXPECT_FALSE(stack.Pop());
    // Ends only because Push returns false once the stack is full.
    while (stack.Push())
    {
    }
    EXPECT_EQ(stack.GetDepth(), int(MatrixStack::kMaxDepth));
    stack.Reset();
    EXPECT_EQ(stack.GetDepth(), 1);
    // The bottom matrix held 4 here, so 0 shows that Reset rewrites it as identity and does not
    // merely lower the depth.
    EXPECT_EQ(stack.GetMatrix().Get(0, 3), 0.0f);
    EXPECT_EQ(stack.GetMatrix().Get(2, 2), 1.0f);
}
} // namespace
