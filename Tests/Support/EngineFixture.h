#pragma once

// A test fixture around ScopedEngine.

#include <gtest/gtest.h>

#include "Tests/Support/EngineBootstrap.h"

class EngineFixture : public ::testing::Test
{
protected:
    // Override to choose the registered classes.
    virtual EngineBootstrapOptions Options() const { return EngineBootstrapOptions(); }

    void SetUp() override { m_Engine = new ScopedEngine(Options()); }
    void TearDown() override
    {
        delete m_Engine;
        m_Engine = nullptr;
    }

private:
    ScopedEngine* m_Engine = nullptr;
};
