/*
 * Scripts that a test scene runs to exercise Transform and report what they observe as lines of
 * text through Note. TransformTable works through its cases in a single Start, on objects it
 * creates itself; the later cases build on the state the earlier ones left, above all the Holder
 * object and its three children. Deactivator switches off the object called Frozen in its first
 * Update, and Detacher answers its own first disabling by detaching all children of its parent.
 * The Bind functions expose these methods and flags by name.
 */
#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using System::String;

namespace
{
using namespace QuarnEngine;

using NoteText::R;
using NoteText::Yes;

// The tolerance is an absolute distance, which suits the small coordinates used here; rounding
// alone would exceed it for positions in the thousands.
bool Near(Vector3 a, Vector3 b)
{
    return Vector3::Magnitude(a - b) < 1e-5f;
}

Ref<Transform> Made(const char* name, Ref<Transform> parent = nullptr)
{
    // Without a parent the object stays a root with default placement. With one, the false keeps
    // the local values, so the child sits exactly on its parent.
    Ref<Transform> t = Oxbind::New<GameObject>(String::New(name))->get_transform();
    if (parent)
        t->SetParent(parent, false);
    return t;
}

// Lists the children in sibling order with one space between names, such as "A B C"; a transform
// without children gives an empty string.
std::string Children(Ref<Transform> t)
{
    std::string names;
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        names += (i ? " " : "") + t->GetChild(i)->get_name()->ToUTF8();
    return names;
}
} // namespace

namespace QuarnEngineTests
{
void TransformTable::Start()
{
    // Re-parenting with the world placement kept, or the local values.
    Ref<Transform> parent = Made("P");
    parent->set_position(Vector3(10, 0, 0));
    parent->set_rotation(Quaternion::Euler(0, 90, 0));
    // The scale is uniform, so the rotation cannot skew a child. An object of scale 1 needs a
    // local scale of 0.5 under this parent to keep its world size.
    parent->set_localScale(Vector3(2, 2, 2));
    Ref<Transform> kept = Made("Kept");
    kept->set_position(Vector3(1, 2, 3));
    kept->set_rotation(Quaternion::Euler(10, 20, 30));
    // Taken before the re-parenting, because position alone would not show whether the world
    // rotation survived.
    const Vector3 keptForward = kept->get_forward();
    kept->SetParent(parent, true);
    Ref<Transform> local = Made("Local");
    local->set_position(Vector3(1, 2, 3));
    local->SetParent(parent, false);
    Note("SetParent(true): world kept " + Yes(Near(kept->get_position(), Vector3(1, 2, 3)) && Near(kept->get_forward(), keptForward)) +
         ", scale " + R(kept->get_localScale()) + "; SetParent(false): local " + R(local->get_localPosition()) + " world " +
         R(local->get_position()));
    Ref<Transform> viaProperty = Made("ViaProperty");
    viaProperty->set_position(Vector3(4, 5, 6));
    viaProperty->set_parent(parent);
    Note("parent setter keeps the world position: " + Yes(Near(viaProperty->get_position(), Vector3(4, 5, 6))) + ", parent " +
         viaProperty->get_parent()->get_name()->ToUTF8());

    // Translate and Rotate by space; 2 is neither World nor Self.
    for (int32_t space : {0, 1, 2})
    {
        // Each case turns a fresh object by 90 degrees about y first, so its own x axis differs
        // from the world's and the spaces give different results; nothing accumulates between
        // rounds.
        Ref<Transform> t = Made("Mover");
        t->set_rotation(Quaternion::Euler(0, 90, 0));
        t->Translate(Vector3(1, 0, 0), static_cast<Space>(space));
        Ref<Transform> r = Made("Turner");
        r->set_rotation(Quaternion::Euler(0, 90, 0));
        r->Rotate(Vector3(90, 0, 0), static_cast<Space>(space));
        Ref<Transform> a = Made("AxisTurner");
        a->set_rotation(Quaternion::Euler(0, 90, 0));
        a->Rotate(Vector3(1, 0, 0), 90, static_cast<Space>(space));
        Note("space " + std::to_string(space) + ": Translate " + R(t->get_position()) + ", Rotate forward " + R(r->get_forward()) +
             ", Rotate about x forward " + R(a->get_forward()));
    }
    {
        Ref<Transform> euler = Made("Euler");
        euler->Rotate(Vector3(0, 90, 0), Space::World);
        Ref<Transform> axis = Made("Axis");
        axis->Rotate(Vector3(0, 1, 0), 90, Space::World);
        // The dot product of two equal unit quaternions is 1. The test is sensitive to sign: q and
        // -q are the same rotation but would give -1 and read as a disagreement.
        Note("Rotate (0, 90, 0) and about y by 90 in world space agree: " +
             Yes(Quaternion::Dot(euler->get_rotation(), axis->get_rotation()) > 0.999999f));
        // A turn of -90 equals one of 270, so the note shows which form the getter returns.
        euler->set_eulerAngles(Vector3(0, -90, 0));
        Note("eulerAngles after (0, -90, 0): " + R(euler->get_eulerAngles()));
    }

    // The child enumerator.
    Ref<Transform> holder = Made("Holder");
    // The order of creation sets the sibling order, and the index cases below count on A, B and C
    // being 0, 1 and 2.
    Made("A", holder);
    Made("B", holder);
    Made("C", holder);
    Ref<Transform::Enumerator> e = Oxbind::Cast<Transform::Enumerator>(holder->GetEnumerator());
    Note("Current before MoveNext: " + Outcome([&] { e->get_Current(); }));
    std::string seen;
    while (e->MoveNext())
        seen += Oxbind::Cast<Transform>(e->get_Current())->get_name()->ToUTF8();
    // The index the fourth MoveNext left, read before the next call moves it on.
    const std::string index = std::to_string(e->currentIndex);
    Note("enumerated " + seen + ", then MoveNext " + Yes(e->MoveNext()) + " at index " + index);
    Note("a transform without children: MoveNext " + Yes(Made("Lonely")->GetEnumerator()->MoveNext()));
    // Three children make 0 to 2 the valid range, so these are the first index outside it at
    // either end.
    Note("GetChild(-1): " + Outcome([&] { holder->GetChild(-1); }) + "; GetChild(3): " + Outcome([&] { holder->GetChild(3); }));

    // Sibling order.
    holder->GetChild(2)->SetSiblingIndex(-5);
    // The text names C but the code addresses child 0, here and in the next move; both are the
    // same only once -5 has put C in front.
    Note("SetSiblingIndex(-5) of C: " + Children(holder) + ", C at " + std::to_string(holder->GetChild(0)->GetSiblingIndex()));
    holder->GetChild(0)->SetSiblingIndex(10);
    Note("SetSiblingIndex(10) of C: " + Children(holder) + "; a root is at " + std::to_string(holder->GetSiblingIndex()));

    // Re-parenting under a descendant is ignored.
    Ref<Transform> grandchild = Made("Grandchild", holder->GetChild(0));
    holder->SetParent(grandchild);
    // Stored before the next attempt, so that the note can tell the result of each attempt apart.
    const std::string underGrandchild = holder->get_parent() ? "set" : "none";
    const std::string underItself = Outcome([&] { holder->set_parent(holder); });
    Note("Holder under its grandchild: parent " + underGrandchild + ", Holder under itself: " + underItself + ", parent " +
         (holder->get_parent() ? "set" : "none"));

    // LookAt.
    Ref<Transform> looker = Made("Looker");
    // A turn other than the identity makes a reset visible as well as a wrong turn.
    looker->set_rotation(Quaternion::Euler(0, 30, 0));
    const Quaternion before = looker->get_rotation();
    looker->LookAt(Ref<Transform>(nullptr));
    looker->LookAt(looker->get_position());
    Note("LookAt(null), LookAt(own position): unchanged " + Yes(looker->get_rotation().Equals(before)));
    // The looker is still at the origin, so the direction is parallel to the up vector, which then
    // cannot settle the roll.
    looker->LookAt(Vector3(0, 5, 0), Vector3(0, 1, 0));
    Note("LookAt straight up with up (0, 1, 0): forward " + R(looker->get_forward()));
    Ref<Transform> target = Made("Target");
    target->set_position(Vector3(3, 0, 0));
    looker->LookAt(target);
    Note("LookAt a transform: forward " + R(looker->get_forward()));

    // DetachChildren keeps the world placement.
    const Vector3 before0 = holder->GetChild(0)->get_position();
    // The children sat at the origin, where local and world positions agree. Moving the holder
    // separates them: a child that kept its local values on detaching would drop back by 7.
    holder->set_position(Vector3(0, 7, 0));
    // The reference is fetched now because the holder has no child 0 to ask for after the
    // detaching.
    Ref<Transform> first = holder->GetChild(0);
    const Vector3 world = first->get_position();
    holder->DetachChildren();
    Note("DetachChildren: " + std::to_string(holder->get_childCount()) + " left, first is a root " + Yes(!first->get_parent()) +
         " at its world position " + Yes(Near(first->get_position(), world)) + " (moved by the holder " +
         Yes(!Near(before0, world)) + ")");
}

void Deactivator::Update()
{
    if (m_Done)
        return;
    // Set before the deactivation, so the work is done once however many frames follow. The scene
    // must hold an object that Find returns for this name.
    m_Done = true;
    GameObject::Find(String::New("Frozen"))->SetActive(false);
}

void Detacher::OnDisable()
{
    if (m_Done)
        return;
    m_Done = true;
    // Held in a local so that the count can be read from the same parent after the call. The
    // script must sit on a child, not on a root.
    Ref<Transform> parent = get_transform()->get_parent();
    parent->DetachChildren();
    Note("DetachChildren while the parent is being deactivated: " + std::to_string(parent->get_childCount()) + " children stay");
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, TransformTable)
void QuarnEngineTests::TransformTable::Bind(Oxbind::ClassBuilder<TransformTable>& c)
{
    c.Method("Start", &TransformTable::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Deactivator)
void QuarnEngineTests::Deactivator::Bind(Oxbind::ClassBuilder<Deactivator>& c)
{
    c.Field("m_Done", &Deactivator::m_Done, Oxbind::Access::Private);
    c.Method("Update", &Deactivator::Update, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Detacher)
void QuarnEngineTests::Detacher::Bind(Oxbind::ClassBuilder<Detacher>& c)
{
    c.Field("m_Done", &Detacher::m_Done, Oxbind::Access::Private);
    c.Method("OnDisable", &Detacher::OnDisable, Oxbind::Access::Private);
}
