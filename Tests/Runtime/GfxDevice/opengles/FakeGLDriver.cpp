/*
 * Answers GL string, integer and entry-point queries from in-memory tables and collects the text
 * of wrapped GL calls. The hooks are static functions without an object argument, so they find the
 * live instance through two file-level pointers, set by the constructors and cleared by the
 * destructors. Keep one driver and one recorder alive at a time: a second takes over the pointer
 * and leaves it null when it ends.
 */
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <GLES2/gl2.h>

namespace QuarnTest
{
namespace
{
FakeGLDriver* gFakeDriver = nullptr;
std::vector<std::string>* gRecordedCalls = nullptr;
} // namespace

FakeGLDriver::FakeGLDriver()
{
    m_Override.getString = &FakeGLDriver::GetString;
    m_Override.getInteger = &FakeGLDriver::GetInteger;
    m_Override.resolveProc = &FakeGLDriver::Resolve;
    gFakeDriver = this;
    gles::SetGLQueryOverride(&m_Override);
    gles::ForgetGLExtensions();
}

FakeGLDriver::~FakeGLDriver()
{
    // The override goes first, because the hooks use gFakeDriver without testing it for null.
    gles::SetGLQueryOverride(nullptr);
    gles::ForgetGLExtensions();
    gFakeDriver = nullptr;
}

// A name is in one of the two containers at most, so a later call replaces an earlier string or
// null.
void FakeGLDriver::SetString(unsigned name, const char* value)
{
    if (value)
    {
        m_Strings[name] = value;
        m_NullStrings.erase(name);
    }
    else
    {
        m_Strings.erase(name);
        m_NullStrings.insert(name);
    }
    // The extension list is cached outside this class and would keep the old names.
    if (name == GL_EXTENSIONS)
        gles::ForgetGLExtensions();
}

void* FakeGLDriver::ProcAddress(const std::string& name) const
{
    auto it = m_Procs.find(name);
    // The set's node is a stable, distinct address per name; it is never called.
    return it == m_Procs.end() ? nullptr : const_cast<std::string*>(&*it);
}

void FakeGLDriver::SetPlainDriver(const char* renderer, const char* version, const char* extensions)
{
    SetString(GL_RENDERER, renderer);
    SetString(GL_VENDOR, "Fake Vendor");
    SetString(GL_VERSION, version);
    SetString(GL_EXTENSIONS, extensions);
    SetInteger(GL_MAX_VERTEX_ATTRIBS, 16);
    SetInteger(GL_MAX_VARYING_VECTORS, 8);
    SetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 4);
}

bool FakeGLDriver::GetString(unsigned name, const char** value)
{
    // True with a null value means "answered, no string"; false means that the name is not held
    // here.
    if (gFakeDriver->m_NullStrings.count(name))
    {
        *value = nullptr;
        return true;
    }
    auto it = gFakeDriver->m_Strings.find(name);
    if (it == gFakeDriver->m_Strings.end())
        return false;
    *value = it->second.c_str();
    return true;
}

bool FakeGLDriver::GetInteger(unsigned name, int* value)
{
    auto it = gFakeDriver->m_Integers.find(name);
    if (it == gFakeDriver->m_Integers.end())
        return false;
    *value = it->second;
    return true;
}

void* FakeGLDriver::Resolve(const char* name)
{
    return gFakeDriver->ProcAddress(name);
}

GLCallRecorder::GLCallRecorder()
{
    gRecordedCalls = &m_Calls;
    m_Previous = gles::SetGLCallObserver(&GLCallRecorder::Observe);
}

GLCallRecorder::~GLCallRecorder()
{
    gles::SetGLCallObserver(m_Previous);
    gRecordedCalls = nullptr;
}

void GLCallRecorder::Observe(const char* callText)
{
    // The observer can be put back by a nested recorder after the pointer was cleared; such calls
    // are dropped.
    if (gRecordedCalls)
        gRecordedCalls->push_back(callText);
}

// The bracket keeps "glUniform4f" from matching "glUniform4fv(". In
// "gExtFuncGLES->glBindBufferBase(" the name is found at 14, after '>', and counts.
int GLCallRecorder::Count(const std::string& function) const
{
    // Direct calls and calls through an entry table ("gExtFuncGLES->glBindBufferBase(").
    const std::string opening = function + "(";
    int count = 0;
    for (const std::string& call : m_Calls)
    {
        const size_t pos = call.find(opening);
        if (pos != std::string::npos && (pos == 0 || call[pos - 1] == '>' || call[pos - 1] == '.'))
            ++count;
    }
    return count;
}
} // namespace QuarnTest
