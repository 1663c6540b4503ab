// An OpenGL ES device fixture with a material scene on it: the scene starts after the device is
// made and stops before the device goes. Fixtures that draw more stop their own objects first, then
// call this TearDown.
#pragma once

#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

template<class DeviceFixture>
class MaterialGLESFixtureOn : public DeviceFixture
{
protected:
    // The classes of the process's engine.
    virtual MaterialGLESScene::EngineClasses Classes() const { return MaterialGLESScene::DefaultEngineClasses(); }

    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (this->HasFatalFailure())
            return;
        m_Scene.Start(this->Device(), Classes());
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            m_Scene.Stop(this->Device());
        m_Started = false;
        DeviceFixture::TearDown();
    }

    MaterialGLESScene m_Scene;
    // The scene (and so the engine) is up: what a test made on it may be cleaned up.
    bool m_Started = false;
};

// Parameterised by the OpenGL ES version.
using MaterialGLESFixture = MaterialGLESFixtureOn<QuarnTest::GfxDeviceGLESFixture>;
// The OpenGL ES 3.0 device alone.
using MaterialGLES30Fixture = MaterialGLESFixtureOn<QuarnTest::GfxDeviceGLES30Fixture>;
