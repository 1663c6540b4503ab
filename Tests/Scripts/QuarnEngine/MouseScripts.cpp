#include "Tests/Scripts/QuarnEngine/MouseScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

void QuarnEngineTests::MouseNotes::Say(const char* message)
{
    Note(get_name()->ToUTF8() + " " + message);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, MouseNotes)
void QuarnEngineTests::MouseNotes::Bind(Oxbind::ClassBuilder<MouseNotes>& c)
{
    using Oxbind::Access;
    c.Method("OnMouseDown", &MouseNotes::OnMouseDown, Access::Private);
    c.Method("OnMouseDrag", &MouseNotes::OnMouseDrag, Access::Private);
    c.Method("OnMouseUp", &MouseNotes::OnMouseUp, Access::Private);
    c.Method("OnMouseUpAsButton", &MouseNotes::OnMouseUpAsButton, Access::Private);
    c.Method("OnMouseEnter", &MouseNotes::OnMouseEnter, Access::Private);
    c.Method("OnMouseOver", &MouseNotes::OnMouseOver, Access::Private);
    c.Method("OnMouseExit", &MouseNotes::OnMouseExit, Access::Private);
}

int QuarnEngineTests::MouseCounter::drags = 0;
int QuarnEngineTests::MouseCounter::overs = 0;

OXBIND_DEFINE_CLASS(QuarnEngineTests, MouseCounter)
void QuarnEngineTests::MouseCounter::Bind(Oxbind::ClassBuilder<MouseCounter>& c)
{
    c.Method("OnMouseDrag", &MouseCounter::OnMouseDrag, Oxbind::Access::Private);
    c.Method("OnMouseOver", &MouseCounter::OnMouseOver, Oxbind::Access::Private);
}
