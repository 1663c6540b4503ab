/*
 * Keeps a linked list of script frames for each thread and copies it into trace objects on
 * request. A scope links itself in front when constructed and restores its predecessor when
 * destroyed, so scopes must end in the reverse order of their creation. A trace walks the list
 * outward, once to count and once to fill its array, and keeps only pointers to the static method
 * descriptions, not to the scopes.
 */
#include "Platform/Oxbind/StackTrace.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::ScriptFrameScope;
using System::String;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

namespace
{
thread_local const ScriptFrameScope* t_Innermost = nullptr;
}

ScriptFrameScope::ScriptFrameScope(const FrameMethod& method, const char* file, int32_t line)
    : m_Method(method), m_File(file), m_Line(line), m_Outer(t_Innermost)
{
    t_Innermost = this;
}

ScriptFrameScope::~ScriptFrameScope()
{
    t_Innermost = m_Outer;
}

const ScriptFrameScope* ScriptFrameScope::Innermost() { return t_Innermost; }

// Skipping stops at the end of the list: with 3 frames in scope, skipFrames 1 leaves 2 entries and
// 5 leaves an empty array. A negative value skips nothing.
StackTrace::StackTrace(int32_t skipFrames, bool fNeedFileInfo)
{
    const ScriptFrameScope* frame = t_Innermost;
    for (int32_t i = 0; i < skipFrames && frame != nullptr; ++i)
        frame = frame->Outer();
    int32_t count = 0;
    for (const ScriptFrameScope* f = frame; f != nullptr; f = f->Outer())
        ++count;
    _frames = Oxbind::Array<StackFrame>::New(count);
    for (int32_t i = 0; i < count; ++i, frame = frame->Outer())
    {
        Ref<String> file = fNeedFileInfo && frame->File() != nullptr ? String::New(frame->File()) : Ref<String>();
        (*_frames)[i] = Oxbind::New<StackFrame>(&frame->Method(), file, fNeedFileInfo ? frame->Line() : 0);
    }
}

Ref<StackFrame> StackTrace::GetFrame(int32_t index)
{
    if (index < 0 || index >= get_FrameCount())
        return nullptr;
    return (*_frames)[index];
}

OXBIND_DEFINE_CLASS(System::Diagnostics, StackFrame)
void StackFrame::Bind(ClassBuilder<StackFrame>& c)
{
    c.Method("GetFileName", &StackFrame::GetFileName);
    c.Method("GetFileLineNumber", &StackFrame::GetFileLineNumber);
}

OXBIND_DEFINE_CLASS(System::Diagnostics, StackTrace)
void StackTrace::Bind(ClassBuilder<StackTrace>& c)
{
    c.Method("get_FrameCount", &StackTrace::get_FrameCount);
    c.Method("GetFrame", &StackTrace::GetFrame);
}
