#pragma once
// Test doubles for the GL queries of the OpenGL ES layer: a fake driver answering glGetString,
// glGetIntegerv and entry-point look-ups from tables (vendor paths the test driver lacks), and a
// recorder of the wrapped GL calls.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESCheck.h"

namespace QuarnTest
{
// Installs itself while it lives. Strings and integers it does not hold go to the real GL (with
// no context current, GL answers nothing); only the listed entry points resolve, each to an
// address of its own.
class FakeGLDriver
{
public:
    FakeGLDriver();
    ~FakeGLDriver();
    FakeGLDriver(const FakeGLDriver&) = delete;
    FakeGLDriver& operator=(const FakeGLDriver&) = delete;

    void SetString(unsigned name, const char* value); // null: the driver's "no string"
    void SetInteger(unsigned name, int value) { m_Integers[name] = value; }
    void AddProc(const std::string& name) { m_Procs.insert(name); }
    // The address the named entry resolves to, null when it does not.
    void* ProcAddress(const std::string& name) const;
    // Strings, integers and entry points of a plain OpenGL ES driver of the given version.
    void SetPlainDriver(const char* renderer, const char* version, const char* extensions);

private:
    static bool GetString(unsigned name, const char** value);
    static bool GetInteger(unsigned name, int* value);
    static void* Resolve(const char* name);

    std::map<unsigned, std::string> m_Strings;
    std::set<unsigned> m_NullStrings;
    std::map<unsigned, int> m_Integers;
    std::set<std::string> m_Procs;
    gles::GLQueryOverride m_Override;
};

// Records the text of every wrapped GL call while it lives.
class GLCallRecorder
{
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    // Calls whose text starts with the function name (as "glBufferData").
    int Count(const std::string& function) const;
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Clear() { m_Calls.clear(); }

private:
    static void Observe(const char* callText);
    std::vector<std::string> m_Calls;
    gles::GLCallObserver m_Previous;
};
} // namespace QuarnTest
