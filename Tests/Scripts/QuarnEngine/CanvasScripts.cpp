/*
 * Drives rect transforms, canvases and canvas renderers through ordinary and edge-case calls and
 * writes what comes back as notes. Start does nearly all of it in one pass over scene objects
 * looked up by name, and its later steps read state that earlier ones left behind. The helpers at
 * the top look up objects, turn values into text and build vertex data. Start ends by subscribing
 * WillRender to the canvas event, and OnDisable takes it off again. Bind registers the four
 * methods under their names.
 */
#include "Tests/Scripts/QuarnEngine/CanvasScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Array;
using Oxbind::Ref;
using System::String;
using VertexList = System::Collections::Generic::List<QuarnEngine::UIVertex>;

namespace
{
using namespace QuarnEngine;
using NoteText::R;
using NoteText::Yes;

// The scene must hold an object of this name, because the result of Find is used at once.
template<class T>
Ref<T> Of(const char* name)
{
    return GameObject::Find(String::New(name))->GetComponent<T>();
}

Ref<RectTransform> RectOf(const char* name)
{
    return Oxbind::As<RectTransform>(GameObject::Find(String::New(name))->get_transform());
}

// A rect reads as its minimum corner, then its size: one from x 10 to x 30 shows 10 and 20, not 10
// and 30.
std::string Text(const Rect& r)
{
    return "(" + R(r.m_XMin) + ", " + R(r.m_YMin) + ", " + R(r.m_Width) + ", " + R(r.m_Height) + ")";
}

std::string Text(const Color& c)
{
    return "(" + R(c.r) + ", " + R(c.g) + ", " + R(c.b) + ", " + R(c.a) + ")";
}

// Walks the whole array whatever its length, so elements past the four corners show up in the text
// too.
std::string Corners(const Ref<Array<Vector3>>& corners)
{
    std::string text;
    for (int32_t i = 0; i < corners->get_Length(); ++i)
        text += (i == 0 ? "" : " ") + R((*corners)[i]);
    return text;
}

// The constructor argument is only a capacity. The list is empty until the loop adds to it, and it
// is the adds that bring its count to the requested number.
Ref<VertexList> Vertices(int32_t count)
{
    Ref<VertexList> list = Oxbind::New<VertexList>(count);
    for (int32_t i = 0; i < count; ++i)
        list->Add(UIVertex::simpleVert);
    return list;
}

// Unlike the list, the array has its full length from the start, so elements are assigned by
// index.
Ref<Array<UIVertex>> VertexArray(int32_t count)
{
    Ref<Array<UIVertex>> array = Array<UIVertex>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*array)[i] = UIVertex::simpleVert;
    return array;
}
} // namespace

namespace QuarnEngineTests
{
void CanvasTable::WillRender()
{
    Note("will render canvases, frame " + std::to_string(ScriptFrame()));
}

// The handler leaves with the scene: the event outlives it.
void CanvasTable::OnDisable()
{
    // This is a new delegate object, not the one Start added. Removal still finds it, because
    // delegates compare by the method they call.
    Canvas::remove_willRenderCanvases(Oxbind::NewDelegate<Canvas::WillRenderCanvases>(&CanvasTable::WillRender));
}

void CanvasTable::Update()
{
    Note("update, frame " + std::to_string(ScriptFrame()));
}

void CanvasTable::Start()
{
    Ref<RectTransform> panel = RectOf("Panel");
    // One element more than a rect has corners. The last is preset to (7, 7, 7), so the note shows
    // whether the call writes beyond the fourth.
    Ref<Array<Vector3>> corners = Array<Vector3>::New(5);
    (*corners)[4] = Vector3(7, 7, 7);
    panel->GetLocalCorners(corners);
    Note("rect " + Text(panel->get_rect()) + " local corners " + Corners(corners));
    // An array that is too short, then none at all. Neither result is noted, but an exception here
    // would end Start and lose every later note.
    panel->GetLocalCorners(Array<Vector3>::New(3));
    panel->GetWorldCorners(nullptr);

    // Edges and sizes, pivot (0.5, 0.5).
    Ref<RectTransform> edge = RectOf("Edge");
    // With the pivot in the middle, an inset of 10 and a size of 100 put the pivot 10 + 100 * 0.5
    // = 60 units inside the named edge.
    edge->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 100);
    Note("right edge: anchors " + R(edge->get_anchorMin()) + " " + R(edge->get_anchorMax()) + " size " + R(edge->get_sizeDelta().x) +
         " x " + R(edge->get_anchoredPosition().x));
    edge->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 100);
    Note("left edge: x " + R(edge->get_anchoredPosition().x));
    Ref<RectTransform> quarter = RectOf("Quarter");
    // Both objects ask for the same width of 200, so a difference between the noted size deltas
    // comes from their anchors and parents, not from the request.
    quarter->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200);
    Ref<RectTransform> loose = RectOf("Loose");
    loose->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200);
    Note("sizes with current anchors: under a 400-wide parent " + R(quarter->get_sizeDelta().x) + ", without a rect parent " +
         R(loose->get_sizeDelta().x));
    Note("bad axis: " + Outcome([&] { loose->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(2), 5); }) + ", size still " +
         R(loose->get_sizeDelta().x));

    const Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(10, 20));
    Note("ray without camera: " + R(ray.get_origin()) + " along " + R(ray.get_direction()));

    Ref<RectTransform> flip = RectOf("Flip");
    // The two flips and the axis swap below act on the same rect. Each note shows the result on
    // top of the previous step, so changing their order changes the later notes.
    RectTransformUtility::FlipLayoutOnAxis(flip, 0, true, false);
    Note("flip keeping positions: pivot " + R(flip->get_pivot()) + " anchors " + R(flip->get_anchorMin()) + " " + R(flip->get_anchorMax()) +
         " x " + R(flip->get_anchoredPosition().x));
    RectTransformUtility::FlipLayoutOnAxis(flip, 0, false, false);
    Note("flip: pivot " + R(flip->get_pivot()) + " anchors " + R(flip->get_anchorMin()) + " " + R(flip->get_anchorMax()) + " x " +
         R(flip->get_anchoredPosition().x));
    RectTransformUtility::FlipLayoutAxes(flip, false, false);
    Note("axes swapped: pivot " + R(flip->get_pivot()) + " anchors " + R(flip->get_anchorMin()) + " " + R(flip->get_anchorMax()) +
         " size " + R(flip->get_sizeDelta()));

    // The canvas: scale factor and reference pixels per unit go to the root.
    Ref<Canvas> root = Of<Canvas>("Canvas");
    Ref<Canvas> nested = Of<Canvas>("Nested");
    // Set on the nested canvas but read from the root, which shows the value travelling up. The
    // next step overwrites it on the root.
    nested->set_scaleFactor(2);
    Note("nested scale 2: root " + R(root->get_scaleFactor()) + " root? " + Yes(root->get_isRootCanvas()) + "/" +
         Yes(nested->get_isRootCanvas()));
    // std::to_string writes a floating value with six fixed decimals, so a stored 0.01 would read
    // 0.010000.
    root->set_scaleFactor(0);
    Note("scale 0 stores " + std::to_string(root->get_scaleFactor()));
    root->set_referencePixelsPerUnit(-3);
    Note("reference pixels per unit -3 stores " + std::to_string(root->get_referencePixelsPerUnit()) + "; mode " +
         std::to_string(int(nested->get_renderMode())) + ", camera null " + Yes(Object::op_Equality(root->get_worldCamera(), nullptr)));

    // Canvas renderers.
    Ref<CanvasRenderer> tinted = Of<CanvasRenderer>("Panel");
    tinted->SetColor(Color(1, 0, 0, 1));
    // Must follow SetColor, which brings its own alpha of 1 and would replace the 0.5.
    tinted->SetAlpha(0.5f);
    Note("alpha 0.5 on red: " + Text(tinted->GetColor()) + "; depth without canvas " +
         std::to_string(Of<CanvasRenderer>("Loose")->get_absoluteDepth()));
    Ref<CanvasGroup> group = Of<CanvasGroup>("Nested");
    Note("group: blocks " + Yes(group->get_blocksRaycasts()) + " valid anywhere " +
         Yes(group->IsRaycastLocationValid(Vector2(-1000, 5), nullptr)));

    // The limit itself, then one vertex past it as a list and as an array. The two oversized
    // inputs stay in locals so that their own lengths can be noted after the calls.
    Of<CanvasRenderer>("Limit")->SetVertices(Vertices(65535));
    Ref<VertexList> over = Vertices(65536);
    Of<CanvasRenderer>("Over")->SetVertices(over);
    Ref<Array<UIVertex>> overArray = VertexArray(65536);
    Of<CanvasRenderer>("OverArray")->SetVertices(overArray, 65536);
    Note("over the limit: list count " + std::to_string(over->get_Count()) + ", array length " + std::to_string(overArray->get_Length()));
    // The count argument against an array of 10: fewer, more, and equal. Emptied is filled first,
    // since otherwise the null array with a negative count would have nothing to clear.
    Of<CanvasRenderer>("Four")->SetVertices(VertexArray(10), 4);
    Of<CanvasRenderer>("Ten")->SetVertices(VertexArray(10), 20);
    Of<CanvasRenderer>("Emptied")->SetVertices(VertexArray(10), 10);
    Of<CanvasRenderer>("Emptied")->SetVertices(nullptr, -3);

    // parent: a warning for rect transforms, each time, none for transforms.
    Ref<Transform> plain = GameObject::Find(String::New("Plain"))->get_transform();
    // Loose is moved only now because the size steps above need it without a rect parent. The
    // second call names the parent it already has.
    loose->set_parent(plain);
    loose->set_parent(plain);
    plain->set_parent(nullptr);

    // Added once here and removed once in OnDisable. A second add would leave one handler
    // subscribed after the removal.
    Canvas::add_willRenderCanvases(Oxbind::NewDelegate<Canvas::WillRenderCanvases>(&CanvasTable::WillRender));
}
} // namespace QuarnEngineTests

// The strings are the registered names, so renaming a C++ function must leave them as they are.
// WillRender is static but is registered the same way as the instance methods.
OXBIND_DEFINE_CLASS(QuarnEngineTests, CanvasTable)
void QuarnEngineTests::CanvasTable::Bind(Oxbind::ClassBuilder<CanvasTable>& c)
{
    c.Method("Start", &CanvasTable::Start);
    c.Method("Update", &CanvasTable::Update);
    c.Method("OnDisable", &CanvasTable::OnDisable);
    c.Method("WillRender", &CanvasTable::WillRender);
}
