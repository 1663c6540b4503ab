#pragma once
// A real context of the test's OpenGL ES version with what GLSL programs need around it: the
// capability record of that version, the device state the programs bind through, a recording
// device of the matching renderer (fog, texture slots) and a private temporary cache folder.
// The binary program cache is off unless a test turns it on.

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include "Platform/SearchPaths/SearchPaths.h"

#include <memory>
#include <string>

namespace QuarnTest
{
class GLSLProgramFixture : public ::testing::TestWithParam<GLESVersion>
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Drops the context and makes a fresh one of the same version (the capability record is
    // filled again); programs of the old context must be gone.
    void RecreateContext();

    bool IsGLES3() const { return GetParam() == GLESVersion::kGLES3; }
    // Fills the capability record for the current context (binary cache off).
    void InitCaps();

    TempFolder m_CacheFolder;
    DeviceStateGLES m_State;
    RecordingGfxDevice m_Device;

private:
    std::unique_ptr<HeadlessGLContext> m_Context;
    GraphicsCaps m_SavedCaps;
    SearchPathRoots m_SavedRoots;
};

// The location GL gave an attribute or uniform of a program.
int AttributeLocation(unsigned program, const char* name);
int UniformLocation(unsigned program, const char* name);
// Reads a float uniform (up to 16 components) of a program.
void ReadUniform(unsigned program, int location, float* out);
} // namespace QuarnTest
