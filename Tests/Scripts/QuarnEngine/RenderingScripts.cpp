/*
 * Exercises cameras, render textures, materials, textures and destroyed objects from inside
 * running scripts and reports what the engine answers. Text results go out through Note, with
 * errors turned into text by Outcome, while image bytes and object ids are appended to two lists
 * that live for the whole program. The scripts look up scene objects by name, so the scene must
 * hold objects such as Quad, Shooter and Lamp. Within a Start the order of calls matters: values
 * are sampled before the call that changes them, and later notes build on earlier changes. The
 * Bind functions at the end register the methods by name.
 */
#include "Tests/Scripts/QuarnEngine/RenderingScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Array;
using Oxbind::New;
using namespace Oxbind::Literals;
using System::String;

namespace
{
using namespace QuarnEngine;
using NoteText::R;
using NoteText::Yes;
using QuarnEngineTests::FindObject;
using QuarnEngineTests::Of;

// The engine's own truth conversion decides, not a bare pointer check, so get_name is called only
// on an object that converts to true. The others print as "null", which lets the notes name a
// possibly absent object without a check of their own.
std::string Named(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object) ? object->get_name()->ToUTF8() : "null";
}

// Uses the engine's equality operator, so the notes report what a script's own == would say.
bool Same(Ref<QuarnEngine::Object> a, Ref<QuarnEngine::Object> b)
{
    return QuarnEngine::Object::op_Equality(a, b);
}

// Appends one entry per call even when there is no PNG: a null array becomes an empty entry, so
// the positions in ScriptPNGs still follow the order of the captures.
void Keep(Ref<Array<uint8_t>> png)
{
    std::vector<uint8_t> bytes;
    if (png)
        bytes.assign(png->Data(), png->Data() + png->get_Length());
    QuarnEngineTests::ScriptPNGs().push_back(bytes);
}

// A count for this moment only. Callers take it before and after a step and subtract, so objects
// that were there already do not matter.
template<class T>
int32_t CountOf()
{
    return QuarnEngine::Object::FindObjectsOfType(Oxbind::TypeOf<T>())->get_Length();
}

// Lists the slots in index order and shows an unfilled one as "null": two cameras in an array of
// three give "[A B null]". The array itself must not be null.
std::string Cameras(Ref<Array<Camera>> cameras)
{
    std::string names;
    for (int32_t i = 0; i < cameras->get_Length(); ++i)
        names += (i == 0 ? "" : " ") + Named((*cameras)[i]);
    return "[" + names + "]";
}
} // namespace

namespace QuarnEngineTests
{
// The list is created on the first call and handed out by reference. Nothing here empties it, so
// entries from several scripts pile up in the order they ran.
std::vector<std::vector<uint8_t>>& ScriptPNGs()
{
    static std::vector<std::vector<uint8_t>> files;
    return files;
}

// Shared in the same way as ScriptPNGs; a reader must know which script ran to tell what a
// position means.
std::vector<int32_t>& ScriptObjectIDs()
{
    static std::vector<int32_t> ids;
    return ids;
}

// PNG files: the 64 x 64 render, the 128 x 64 render, its part from (10.9, 5.5), the back buffer
// after the blit.
void RenderTexturePixels::Start()
{
    Ref<Camera> camera = Of<Camera>("Shooter");
    Ref<RenderTexture> target = New<RenderTexture>(64, 64, 16);
    // Sampled before anything renders, since the note below compares it with the state after
    // Render.
    const bool createdBefore = target->IsCreated();
    camera->set_targetTexture(target);
    camera->set_backgroundColor(Color(0, 0, 1, 1));
    FindObject("Quad")->get_renderer()->get_material()->set_color(Color(1, 1, 0, 1));
    camera->Render();
    // ReadPixels takes its pixels from the active render texture, so the target must be made
    // active after the render and before the read.
    RenderTexture::set_active(target);
    Ref<Texture2D> shot = New<Texture2D>(64, 64);
    shot->ReadPixels(Rect(0, 0, 64, 64), 0, 0);
    // Sends the pixels just read to the graphics side. The later Blit draws from this texture and
    // would otherwise not see them; the other captures are only encoded and need no Apply.
    shot->Apply();
    Keep(shot->EncodeToPNG());
    Note("render texture created before the render " + Yes(createdBefore) + ", after " + Yes(target->IsCreated()) +
         "; the camera's target " + Yes(Same(camera->get_targetTexture(), target)));

    Ref<RenderTexture> wide = New<RenderTexture>(128, 64, 16);
    camera->set_targetTexture(wide);
    camera->Render();
    RenderTexture::set_active(wide);
    Ref<Texture2D> full = New<Texture2D>(128, 64);
    full->ReadPixels(Rect(0, 0, 128, 64), 0, 0);
    Keep(full->EncodeToPNG());
    Ref<Texture2D> part = New<Texture2D>(100, 50);
    // The fractions show how the rectangle becomes whole pixels. With them dropped it is 100 x 50
    // from (10, 5), which fills the texture exactly and ends at (110, 55), inside the 128 x 64
    // target; a size rounded up to 101 x 51 would not fit the texture.
    part->ReadPixels(Rect(10.9f, 5.5f, 100.7f, 50.2f), 0, 0);
    Keep(part->EncodeToPNG());

    // Into the back buffer, then read with a render texture made active and given up again.
    Graphics::Blit(shot, nullptr);
    RenderTexture::set_active(wide);
    // Without this step the read below would take its pixels from wide instead of the back buffer.
    RenderTexture::set_active(nullptr);
    Ref<Texture2D> screen = New<Texture2D>(32, 32);
    screen->ReadPixels(Rect(0, 0, 32, 32), 0, 0);
    Keep(screen->EncodeToPNG());
}

// Reads the cameras' settings first and changes them step by step afterwards, so each block below
// sees the changes made by the ones above it.
void CameraQueries::Start()
{
    Ref<Camera> ortho = Of<Camera>("Ortho");
    Ref<Camera> perspective = Of<Camera>("Perspective");
    Note("orthographic: Ortho " + Yes(ortho->get_orthographic()) + "/" + Yes(ortho->get_isOrthoGraphic()) + " size " +
         R(ortho->get_orthographicSize()) + ", Perspective " + Yes(perspective->get_orthographic()) + "/" +
         Yes(perspective->get_isOrthoGraphic()) + " fov " + R(perspective->get_fieldOfView()) + " near " +
         R(perspective->get_nearClipPlane()) + " far " + R(perspective->get_farClipPlane()));
    // The clear flags are compared with both enum names, so the note shows whether SolidColor and
    // Color stand for the same value.
    Note("depth " + R(ortho->get_depth()) + " " + R(perspective->get_depth()) + "; aspect " + R(perspective->get_aspect()) +
         "; masks " + std::to_string(ortho->get_cullingMask()) + " " + std::to_string(ortho->get_eventMask()) +
         "; clear flags " + std::to_string(int(ortho->get_clearFlags())) + " SolidColor " +
         Yes(ortho->get_clearFlags() == CameraClearFlags::SolidColor) + " Color " +
         Yes(ortho->get_clearFlags() == CameraClearFlags::Color));
    // The cast lets any number through, so the note shows whether the setter stores it as given.
    // The other camera's mode is left alone and read for comparison.
    perspective->set_transparencySortMode(static_cast<TransparencySortMode>(7));
    Note("sort mode " + std::to_string(int(ortho->get_transparencySortMode())) + ", stored 7 reads " +
         std::to_string(int(perspective->get_transparencySortMode())));

    const Vector3 ahead(0, 0, 10);
    // The whole result, z included, is fed back below, because the way back to the world needs the
    // distance from the camera as well as x and y.
    const Vector3 viewport = perspective->WorldToViewportPoint(ahead);
    const Vector3 screen = perspective->WorldToScreenPoint(Vector3(1, 2, 10));
    Note("conversions: viewport " + R(viewport) + " back " + R(perspective->ViewportToWorldPoint(viewport)) + "; screen " + R(screen) +
         " back " + R(perspective->ScreenToWorldPoint(screen)) + "; screen to viewport " +
         R(perspective->ScreenToViewportPoint(Vector3(screen.x, screen.y, 0))));
    const Ray near = perspective->ScreenPointToRay(Vector3(10, 20, 0));
    // Same x and y as the ray above and only z differs, so equal origins and directions mean that
    // z plays no part.
    const Ray far = perspective->ScreenPointToRay(Vector3(10, 20, 100));
    Note("rays through (10, 20): origin " + R(near.get_origin()) + " direction " + R(near.get_direction()) + ", z ignored " +
         Yes(near.get_origin() == far.get_origin() && near.get_direction() == far.get_direction()));

    // The rect is in fractions of the full width and height, here the left half; pixelRect gives
    // the same area in pixels.
    ortho->set_rect(Rect(0, 0, 0.5f, 1));
    Note("rect " + R(ortho->get_rect()) + " pixels " + R(ortho->get_pixelRect()));

    Ref<RenderTexture> target = New<RenderTexture>(16, 16, 0);
    // From here on this camera draws into a texture, so the lists below show how such a camera is
    // counted and ordered. The assignment is undone further down.
    perspective->set_targetTexture(target);
    const int32_t count = Camera::get_allCamerasCount();
    Ref<Array<Camera>> exact = Array<Camera>::New(count);
    const int32_t written = Camera::GetAllCameras(exact);
    // Two slots more than there are cameras: with a count of 3 the array has 5, and the last two
    // print as "null" if GetAllCameras leaves them alone.
    Ref<Array<Camera>> longer = Array<Camera>::New(count + 2);
    const int32_t intoLonger = Camera::GetAllCameras(longer);
    Note("cameras " + std::to_string(count) + ": " + std::to_string(written) + " " + Cameras(exact) + ", into a longer array " +
         std::to_string(intoLonger) + " " + Cameras(longer) + "; target texture: Perspective's " +
         Yes(Same(perspective->get_targetTexture(), target)) + ", Ortho's " + Named(ortho->get_targetTexture()));
    // One slot too few for the cameras. The count must be at least 1 here, as 0 would ask for a
    // length of -1.
    Ref<Array<Camera>> shorter = Array<Camera>::New(count - 1);
    Note("short: " + Outcome([&] { Camera::GetAllCameras(shorter); }) + " (kept " + Cameras(shorter) + ")");
    Note("null: " + Outcome([&] { Camera::GetAllCameras(nullptr); }));

    Note("main " + Named(Camera::get_main()));
    Of<Camera>("Tagged")->set_enabled(true);
    // Sized from a fresh count, since the camera just enabled may not fit into an array of the
    // earlier length.
    Ref<Array<Camera>> withTagged = Array<Camera>::New(Camera::get_allCamerasCount());
    Camera::GetAllCameras(withTagged);
    Note("main once Tagged is enabled " + Named(Camera::get_main()) + "; cameras " + Cameras(withTagged));
    // Puts the camera back on the screen, so the last list can be compared with the one above for
    // a change in order.
    perspective->set_targetTexture(nullptr);
    Ref<Array<Camera>> backOnScreen = Array<Camera>::New(Camera::get_allCamerasCount());
    Camera::GetAllCameras(backOnScreen);
    Note("Perspective back on the screen: " + Cameras(backOnScreen));

    Ref<Light> lamp = FindObject("Lamp")->get_light();
    // Kept ahead of set_color, because the note prints the old colour next to the new one.
    const Color before = lamp->get_color();
    lamp->set_color(Color(0.2f, 0.4f, 0.6f, 1));
    Note("light " + R(before) + " set " + R(lamp->get_color()) + "; shortcuts: camera " + Named(ortho->get_camera()) + ", light " +
         Named(lamp->get_light()) + ", none " + Named(lamp->get_camera()) + " " + Named(FindObject("Ortho")->get_light()) + " " +
         Named(FindObject("Ortho")->get_renderer()));
}

// Object ids: the quad's own material.
void MaterialTable::Start()
{
    Ref<Renderer> quad = FindObject("Quad")->get_renderer();
    // Read before get_material, which may put a copy into the renderer; the note checks whether
    // sharedMaterial then returns that copy. Later steps still need this first material, so it is
    // held here.
    Ref<Material> shared = quad->get_sharedMaterial();
    Ref<Material> own = quad->get_material();
    ScriptObjectIDs().push_back(own->GetInstanceID());
    Note("material: shared " + Named(shared) + ", own " + Named(own) + " a copy " + Yes(!Same(own, shared)) + ", again the same " +
         Yes(Same(quad->get_material(), own)) + ", now shared " + Yes(Same(quad->get_sharedMaterial(), own)));

    const int32_t color = Shader::PropertyToID("_Color"_s);
    Note("PropertyToID: _Color twice " + Yes(color == Shader::PropertyToID("_Color"_s)) + ", null " +
         std::to_string(Shader::PropertyToID(nullptr)));
    // 16777217 is 2^24 + 1, the smallest positive whole number a 32-bit float cannot hold; kept as
    // a float it would become 16777216. Nothing in this method reads it back.
    own->SetInt("_Src"_s, 16777217);
    // The ways in and out are crossed: set through the property and read by id, then set by name
    // and read through the property. Matching values show that all of them reach the same entry.
    own->set_color(Color(0.25f, 0.5f, 0.75f, 1));
    const Color byColor = own->GetColor(color);
    own->SetColor("_Color"_s, Color(1, 0, 0.5f, 0.5f));
    Note("color " + R(byColor) + "; SetColor(\"_Color\") reads " + R(own->get_color()) + "; missing: HasProperty " +
         Yes(own->HasProperty("_Missing"_s)) + " GetColor " + R(own->GetColor("_Missing"_s)) + " GetTexture " +
         Named(own->GetTexture("_Missing"_s)) + "; HasProperty(_Color) " + Yes(own->HasProperty(color)));

    const int32_t shaderQueue = own->get_renderQueue();
    own->set_renderQueue(3100);
    // The getter knows only the current value, so this one is saved before the next set. The last
    // read shows whether -1 brings the first value back.
    const int32_t custom = own->get_renderQueue();
    own->set_renderQueue(-1);
    Note("renderQueue " + std::to_string(shaderQueue) + ", set 3100 " + std::to_string(custom) + ", set -1 " +
         std::to_string(own->get_renderQueue()));

    Ref<Texture2D> texture = New<Texture2D>(2, 2);
    own->set_mainTexture(texture);
    // Checked before the texture is cleared by name. A "null" afterwards shows that mainTexture
    // and _MainTex are one slot.
    const bool kept = Same(own->get_mainTexture(), texture);
    own->SetTexture("_MainTex"_s, nullptr);
    Note("mainTexture " + Yes(kept) + ", cleared " + Named(own->get_mainTexture()));

    // Taken ahead of the copy, so the difference in the note leaves out the materials that already
    // exist.
    const int32_t materials = CountOf<Material>();
    Ref<Material> copy = New<Material>(own);
    Note("copy " + Named(copy) + " " + R(copy->get_color()) + " queue " + std::to_string(copy->get_renderQueue()) + "; of null " +
         Outcome([] { New<Material>(nullptr); }) + ", materials " + std::to_string(CountOf<Material>() - materials));

    Ref<Renderer> empty = FindObject("Empty")->get_renderer();
    const std::string none = Named(empty->get_sharedMaterial());
    empty->set_sharedMaterial(shared);
    const bool assigned = Same(empty->get_sharedMaterial(), shared);
    // Comparing the shared material with copy itself tells whether this setter stores the very
    // object it is given or a duplicate of it.
    empty->set_material(copy);
    const bool keeps = Same(empty->get_sharedMaterial(), copy);
    Note("empty renderer: shared " + none + ", assigned " + Yes(assigned) + ", material = copy keeps it " + Yes(keeps) + ", slots " +
         std::to_string(empty->get_materials()->get_Length()));

    Ref<Renderer> three = FindObject("Three")->get_renderer();
    Ref<Array<Material>> first = three->get_materials();
    Ref<Array<Material>> second = three->get_materials();
    // Starts from the lengths, which also guards the loop: if they differ the flag is false from
    // the start, and the && never reaches second[i], which might be out of range.
    bool sameCopies = first->get_Length() == second->get_Length();
    bool copies = true;
    for (int32_t i = 0; i < first->get_Length(); ++i)
    {
        sameCopies = sameCopies && Same((*first)[i], (*second)[i]);
        copies = copies && !Same((*first)[i], shared);
    }
    // Reads slots 0 and 1 directly, so the object Three must have at least two materials.
    Note("materials " + std::to_string(first->get_Length()) + ": copies " + Yes(copies) + ", distinct " +
         Yes(!Same((*first)[0], (*first)[1])) + ", read again the same " + Yes(sameCopies));

    std::string orders;
    // 40000 and 32768 lie above 32767, the largest signed 16-bit value, while -7 fits. Wrapped to
    // 16 bits they would read -25536 and -32768, clamped both 32767, and stored in full unchanged,
    // so the printed list tells these cases apart.
    for (int32_t order : {40000, 32768, -7})
    {
        three->set_sortingOrder(order);
        orders += (orders.empty() ? "" : " ") + std::to_string(three->get_sortingOrder());
    }
    three->set_sortingLayerName("Nope"_s);
    quad->set_enabled(false);
    const bool off = quad->get_enabled();
    // Switched on again so that the bounds, and whatever is drawn later, come from an enabled
    // renderer.
    quad->set_enabled(true);
    const Bounds bounds = quad->get_bounds();
    Note("sorting orders " + orders + ", layer " + std::to_string(three->get_sortingLayerID()) + "; enabled " + Yes(off) + " " +
         Yes(quad->get_enabled()) + "; bounds " + R(bounds.m_Center) + " " + R(bounds.m_Extents));
    Note("color space " + std::to_string(int(QualitySettings::get_activeColorSpace())) + ", anti-aliasing " +
         std::to_string(QualitySettings::get_antiAliasing()));
}

// The test made the colour space linear before this frame.
void MaterialTable::Update()
{
    // Update runs every frame, but the check belongs to a single one; in the others the material
    // is left as it was.
    if (ScriptFrame() != 2)
        return;
    Ref<Material> own = FindObject("Quad")->get_renderer()->get_material();
    // The read below shows whether the colour comes back as it was set. If it were returned
    // converted from sRGB to linear, 0.5 would read as about 0.214.
    own->SetColor("_Color"_s, Color(0.5f, 0.5f, 0.5f, 0.5f));
    Note("linear " + std::to_string(int(QualitySettings::get_activeColorSpace())) + ": SetColor 0.5 reads " + R(own->get_color()));
}

// Object ids: the 20 x 4 texture, the 32 x 32 render texture, render textures of depth 24, 32, 8,
// 0 and -5.
void TextureTable::Start()
{
    // Counted before the attempt, so that a difference of 0 shows that the refused texture left no
    // object behind.
    const int32_t textures = CountOf<Texture2D>();
    const std::string refused = Outcome([] { New<Texture2D>(20000, 4); });
    Note("20000 x 4: " + refused + "; textures made " + std::to_string(CountOf<Texture2D>() - textures));

    Ref<Texture2D> small = New<Texture2D>(20, 4);
    ScriptObjectIDs().push_back(small->GetInstanceID());
    Ref<Array<Color>> two = Array<Color>::New(2);
    (*two)[0] = Color(1, 0, 0, 1);
    (*two)[1] = Color(0, 1, 0, 1);
    // The 3 is the mip level. Sizes halve, rounded down but never below 1: 20 x 4, 10 x 2, 5 x 1,
    // 2 x 1. Level 3 therefore has two pixels, exactly the two colours in the array.
    small->SetPixels(two, 3);
    Note("20 x 4: " + std::to_string(small->get_width()) + " x " + std::to_string(small->get_height()) + ", width = 5: " +
         Outcome([&] { small->set_width(5); }));

    Ref<Texture2D> locked = New<Texture2D>(4, 4);
    locked->set_name("Locked"_s);
    // The second argument gives up the readable copy of the pixels, so this must be the last
    // successful access before the outcomes are gathered.
    locked->Apply(false, true);
    // Six ways to touch the pixels. The two colours are also too few for 4 x 4 = 16 pixels, so if
    // SetPixels ends like the others, readability is checked before the length.
    const std::string outcomes[] = {
        Outcome([&] { locked->SetPixel(0, 0, Color(1, 1, 1, 1)); }),
        Outcome([&] { locked->GetPixelBilinear(0.5f, 0.5f); }),
        Outcome([&] { locked->SetPixels(two); }),
        Outcome([&] { locked->Apply(); }),
        Outcome([&] { locked->ReadPixels(Rect(0, 0, 4, 4), 0, 0); }),
        Outcome([&] { locked->EncodeToPNG(); }),
    };
    bool allSame = true;
    // Comparing each outcome with the first is enough, and lets the note print one text for all
    // six.
    for (const std::string& outcome : outcomes)
        allSame = allSame && outcome == outcomes[0];
    Note("unreadable: width " + std::to_string(locked->get_width()) + "; " + outcomes[0] + "; all six " + Yes(allSame));

    Ref<RenderTexture> target = New<RenderTexture>(32, 32, 16);
    ScriptObjectIDs().push_back(target->GetInstanceID());
    // The width changes before Create is called, so the note should show 48 x 32 rather than the
    // size given at construction.
    target->set_width(48);
    const bool before = target->IsCreated();
    const bool made = target->Create();
    Note("render texture " + std::to_string(target->get_width()) + " x " + std::to_string(target->get_height()) + ": created " +
         Yes(before) + ", Create " + Yes(made) + ", created " + Yes(target->IsCreated()));
    // Only the ids are kept, not the references. They follow the two pushed above, so this script
    // adds seven ids in all.
    for (int32_t depth : {24, 32, 8, 0, -5})
        ScriptObjectIDs().push_back(New<RenderTexture>(8, 8, depth)->GetInstanceID());
}

void DestroyedReceivers::Start()
{
    Ref<Camera> camera = Of<Camera>("Shooter");
    Ref<Renderer> renderer = FindObject("Three")->get_renderer();
    // A copy made for this script, so that destroying it leaves the quad's shared material alive
    // for the last checks.
    Ref<Material> material = New<Material>(FindObject("Quad")->get_renderer()->get_sharedMaterial());
    Ref<Texture2D> texture = New<Texture2D>(4, 4);
    Ref<RenderTexture> target = New<RenderTexture>(8, 8, 0);
    Ref<Light> light = Of<Light>("Lamp");
    // The element type is spelled out because the references have different types and a plain
    // braced list would not deduce one. DestroyImmediate takes effect at once, not at the end of
    // the frame, so the calls below already meet destroyed objects.
    for (Ref<QuarnEngine::Object> object : std::initializer_list<Ref<QuarnEngine::Object>>{camera, renderer, material, texture, target, light})
        QuarnEngine::Object::DestroyImmediate(object);
    const std::string outcomes[] = {
        Outcome([&] { camera->get_depth(); }),
        Outcome([&] { camera->Render(); }),
        Outcome([&] { camera->WorldToScreenPoint(Vector3(0, 0, 0)); }),
        Outcome([&] { renderer->get_sharedMaterial(); }),
        Outcome([&] { renderer->set_sortingOrder(1); }),
        Outcome([&] { material->GetColor("_Color"_s); }),
        Outcome([&] { material->set_renderQueue(1); }),
        Outcome([&] { New<Material>(material); }),
        Outcome([&] { texture->get_width(); }),
        Outcome([&] { texture->SetPixel(0, 0, Color()); }),
        Outcome([&] { target->Create(); }),
        Outcome([&] { target->set_width(4); }),
        Outcome([&] { light->get_color(); }),
    };
    // An outcome that is exactly the exception name, with nothing after the bar, is shortened to
    // NRE. Anything else, the same exception with a message included, is printed in full and
    // stands out among the thirteen entries.
    std::string raised;
    for (const std::string& outcome : outcomes)
        raised += (raised.empty() ? "" : " ") + std::string(outcome == "System.NullReferenceException|" ? "NRE" : outcome);
    Note("destroyed: " + raised);
    // Destroyed arguments count as none.
    Ref<Camera> other = Of<Camera>("Spare");
    Ref<Material> live = FindObject("Quad")->get_renderer()->get_sharedMaterial();
    // target and texture are still non-null references here, so these calls test a destroyed
    // object as an argument, which a plain nullptr would not.
    Note("destroyed arguments: targetTexture " + Outcome([&] { other->set_targetTexture(target); }) + " " +
         Named(other->get_targetTexture()) + ", SetTexture " + Outcome([&] { live->SetTexture("_MainTex"_s, texture); }) + ", active " +
         Outcome([&] { RenderTexture::set_active(target); }));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, RenderTexturePixels)
void QuarnEngineTests::RenderTexturePixels::Bind(Oxbind::ClassBuilder<RenderTexturePixels>& c)
{
    // The name is a separate string, so renaming the method means changing it here as well.
    c.Method("Start", &RenderTexturePixels::Start);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, CameraQueries)
void QuarnEngineTests::CameraQueries::Bind(Oxbind::ClassBuilder<CameraQueries>& c)
{
    c.Method("Start", &CameraQueries::Start);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, MaterialTable)
void QuarnEngineTests::MaterialTable::Bind(Oxbind::ClassBuilder<MaterialTable>& c)
{
    c.Method("Start", &MaterialTable::Start);
    // The only class here with a second method, as its colour check has to wait for a later frame
    // than Start.
    c.Method("Update", &MaterialTable::Update);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, TextureTable)
void QuarnEngineTests::TextureTable::Bind(Oxbind::ClassBuilder<TextureTable>& c)
{
    c.Method("Start", &TextureTable::Start);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, DestroyedReceivers)
void QuarnEngineTests::DestroyedReceivers::Bind(Oxbind::ClassBuilder<DestroyedReceivers>& c)
{
    c.Method("Start", &DestroyedReceivers::Start);
}
