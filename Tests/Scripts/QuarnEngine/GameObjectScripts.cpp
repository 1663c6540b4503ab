/*
 * Runs a script through creating, copying and destroying game objects, and writes what it sees as
 * notes in a fixed order. Start makes the objects and keeps the named one, the victim and the
 * victim's instance ID in members. The first Update then looks at the same objects again, so the
 * two methods together show the state right after Destroy and the state once Update runs. Calls
 * that may throw go through Outcome, which turns their result into text for the note. The Bind
 * functions at the end register the script methods by name.
 */
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Array;
using Oxbind::TypeOf;
using System::String;
using System::Type;

namespace QuarnEngineTests
{
namespace
{
std::string Yes(bool value)
{
    return value ? "yes" : "no";
}
} // namespace

void Lifetime::Start()
{
    // A default-constructed Ref is null, so this passes a null name, not an empty one.
    Ref<GameObject> unnamed = Oxbind::New<GameObject>(Ref<String>());
    Note("new GameObject(null): " + unnamed->get_name()->ToUTF8() + ", transform " + Yes(Object::op_Implicit(unnamed->get_transform())));

    m_Named = Oxbind::New<GameObject>(String::New("G"), Array<Type>::New({TypeOf<ProbeA>(), TypeOf<ProbeB>()}));
    std::string order;
    for (Ref<Component> component : *m_Named->GetComponents<Component>())
        order += (order.empty() ? "" : ", ") + component->GetType()->get_Name()->ToUTF8();
    Note("components of G: " + order);
    Note("new GameObject(\"N\", null): " + Outcome([] { Oxbind::New<GameObject>(String::New("N"), Ref<Array<Type>>()); }));

    Note("Instantiate(null): " + Outcome([] { Object::Instantiate(nullptr); }));
    Note("Instantiate(null, position, rotation): " +
         Outcome([] { Object::Instantiate(nullptr, Vector3{1, 2, 3}, Quaternion{0, 0, 0, 1}); }));
    Ref<Object> clone = Object::Instantiate(m_Named);
    Note("Instantiate(G): " + clone->get_name()->ToUTF8());

    m_Victim = Oxbind::New<GameObject>(String::New("Victim"));
    // The ID is read while the object is live, so that Update can compare it with the ID and hash
    // code read after the destruction.
    m_VictimID = m_Victim->GetInstanceID();
    Object::Destroy(m_Victim);
    Note("after Destroy: live " + Yes(Object::op_Implicit(m_Victim)));
}

void Lifetime::Update()
{
    ++m_Updates;
    // The counter goes up before the test, so the notes below are written in the first Update
    // only; from the second on it returns here.
    if (m_Updates != 1)
        return;
    // The game object the null type array stopped was made all the same.
    Note("N made: " + Yes(Object::op_Implicit(GameObject::Find(String::New("N")))));
    // m_Victim still holds its reference here; the comparison goes through op_Equality, which is
    // asked whether the destroyed object counts as null.
    Note("Update: == null " + Yes(Object::op_Equality(m_Victim, nullptr)) + ", id kept " +
         Yes(m_Victim->GetInstanceID() == m_VictimID) + ", hash kept " + Yes(m_Victim->GetHashCode() == m_VictimID));
    Note("name of the destroyed: " + Outcome([this] { m_Victim->get_name(); }));
    Note("ToString of the destroyed: " + m_Victim->ToString()->ToUTF8());
    Ref<GameObject> found = GameObject::Find(String::New("G"));
    Note("one proxy per object: " + Yes(found == m_Named) + ", transform " + Yes(m_Named->get_transform() == m_Named->get_transform()));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, ProbeA)
void QuarnEngineTests::ProbeA::Bind(Oxbind::ClassBuilder<ProbeA>& c)
{
    c.Method("Awake", &ProbeA::Awake, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, ProbeB)
void QuarnEngineTests::ProbeB::Bind(Oxbind::ClassBuilder<ProbeB>& c)
{
    c.Method("Awake", &ProbeB::Awake, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Lifetime)
void QuarnEngineTests::Lifetime::Bind(Oxbind::ClassBuilder<Lifetime>& c)
{
    c.Method("Start", &Lifetime::Start, Oxbind::Access::Private);
    c.Method("Update", &Lifetime::Update, Oxbind::Access::Private);
}
