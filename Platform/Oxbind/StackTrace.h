// System.Diagnostics.StackTrace and StackFrame over the script frames a thread has in scope.
//
// Scripts are compiled code, so the run time cannot walk their frames: a script method that wants
// to appear in traces declares its frame for the length of its body,
//
//     void Player::Update()                                   // void Update()
//     {                                                       // {
//         OXBIND_SCRIPT_FRAME(s_Update);                      //
//         ...
//
// with `static const Oxbind::FrameMethod s_Update{"Game", "Player", "Update", ""}`. The frame carries
// the file and line of the declaration; methods that declare none are absent from traces.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace Oxbind
{
// What a trace shows of a method: namespace ("" for none), simple type name, method name and the
// simple names of its parameter types joined by ", ". Static storage only.
struct FrameMethod
{
    const char* nameSpace;
    const char* typeName;
    const char* name;
    const char* parameters;
};

// One script frame in scope on the calling thread (a stack object; frames nest strictly, so never
// one that lives across a co_yield of an iterator body).
class ScriptFrameScope
{
public:
    explicit ScriptFrameScope(const FrameMethod& method, const char* file = nullptr, int32_t line = 0);
    ~ScriptFrameScope();
    ScriptFrameScope(const ScriptFrameScope&) = delete;
    ScriptFrameScope& operator=(const ScriptFrameScope&) = delete;

    const FrameMethod& Method() const { return m_Method; }
    const char* File() const { return m_File; }
    int32_t Line() const { return m_Line; }
    const ScriptFrameScope* Outer() const { return m_Outer; }
    // The calling thread's innermost frame, or null.
    static const ScriptFrameScope* Innermost();

private:
    const FrameMethod& m_Method;
    const char* m_File;
    int32_t m_Line;
    const ScriptFrameScope* m_Outer;
};
} // namespace Oxbind

#define OXBIND_SCRIPT_FRAME_NAME2(a, b) a##b
#define OXBIND_SCRIPT_FRAME_NAME(a, b) OXBIND_SCRIPT_FRAME_NAME2(a, b)
#define OXBIND_SCRIPT_FRAME(method) \
    const ::Oxbind::ScriptFrameScope OXBIND_SCRIPT_FRAME_NAME(oxbindFrame, __LINE__)(method, __FILE__, __LINE__)

namespace System::Diagnostics
{
class StackFrame : public Object
{
    OXBIND_CLASS(StackFrame, Object)
public:
    StackFrame() = default;
    StackFrame(const Oxbind::FrameMethod* method, Oxbind::Ref<String> fileName, int32_t line)
        : m_Method(method), _fileName(fileName), _lineNumber(line)
    {
    }
    // The frame's method, or null for a frame without one.
    const Oxbind::FrameMethod* GetMethod() const { return m_Method; }
    // Null when the trace was taken without file information or the frame has none.
    Oxbind::Ref<String> GetFileName() { return _fileName; }
    int32_t GetFileLineNumber() { return _lineNumber; }

private:
    const Oxbind::FrameMethod* m_Method = nullptr;
    Oxbind::Ref<String> _fileName;
    int32_t _lineNumber = 0;
};

class StackTrace : public Object
{
    OXBIND_CLASS(StackTrace, Object)
public:
    StackTrace() : StackTrace(0, false) {}
    // The calling thread's frames, innermost first, without the innermost `skipFrames`.
    StackTrace(int32_t skipFrames, bool fNeedFileInfo);
    int32_t get_FrameCount() { return _frames == nullptr ? 0 : _frames->get_Length(); }
    // Null outside [0, FrameCount).
    virtual Oxbind::Ref<StackFrame> GetFrame(int32_t index);

private:
    Oxbind::Ref<Oxbind::Array<StackFrame>> _frames;
};
} // namespace System::Diagnostics
