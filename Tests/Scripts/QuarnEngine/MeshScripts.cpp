/*
 * Three scripts that do all their work in Start: they call the scripting API, turn what comes back
 * into text and pass it to Note, and the native tests compare these notes and the log word for
 * word. The objects they work on are built here or looked up by name in the scene the test has
 * written. ProceduralMesh and SpriteTable draw through Shot, which renders the camera "Shooter"
 * into a texture, and sample the result with Pixel. The order of the calls matters, since log
 * messages are compared in the order they arise and later steps change meshes and filters that
 * earlier ones have read.
 */
#include "Tests/Scripts/QuarnEngine/MeshScripts.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Particle.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Scripts/QuarnEngine/NoteText.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Array;
using Oxbind::New;
using System::String;

namespace
{
using namespace QuarnEngine;
using NoteText::R;
using NoteText::Yes;
using QuarnEngineTests::FindObject;
using QuarnEngineTests::Of;

// Tells null from empty: -1 for no array, 0 for an array without elements. The notes rely on it to
// show that a refused getter still returns an array.
template<class T>
int32_t Length(Ref<Array<T>> array)
{
    return array ? array->get_Length() : -1;
}

// Element by element, byte for byte.
template<class T>
bool SameElements(Ref<Array<T>> a, Ref<Array<T>> b)
{
    // If one of the two is null, the lengths are -1 and at least 0, so the answer is no.
    if (Length(a) != Length(b))
        return false;
    // Comparing bytes allows no rounding at all: a value has to come back from the mesh with the
    // very bits that were set, and even 0 and -0 would count as different.
    for (int32_t i = 0; i < a->get_Length(); ++i)
        if (std::memcmp(&(*a)[i], &(*b)[i], sizeof(T)) != 0)
            return false;
    return true;
}

// Renders "Shooter" into a 64 x 64 render texture cleared blue and reads it into a texture.
Ref<Texture2D> Shot()
{
    Ref<Camera> camera = Of<Camera>("Shooter");
    // Square, so the camera sees the same range in x as in y, and 64 wide, the size Pixel divides
    // by. The two have to change together.
    Ref<RenderTexture> target = New<RenderTexture>(64, 64, 16);
    camera->set_targetTexture(target);
    camera->set_backgroundColor(Color(0, 0, 1, 1));
    camera->Render();
    // ReadPixels reads from the active render texture, so the target has to be active until the
    // pixels are copied. It is released again at the end, and later drawing does not land in it.
    RenderTexture::set_active(target);
    Ref<Texture2D> shot = New<Texture2D>(64, 64);
    shot->ReadPixels(Rect(0, 0, 64, 64), 0, 0);
    shot->Apply();
    RenderTexture::set_active(nullptr);
    return shot;
}

// The texel at (x, y) (row 0 at the bottom) as "r g b a" bytes.
std::string Pixel(Ref<Texture2D> texture, int x, int y)
{
    // The half aims at the middle of the texel: x = 9 becomes 9.5 / 64 = 0.1484.
    const Color c = texture->GetPixelBilinear((float(x) + 0.5f) / 64.0f, (float(y) + 0.5f) / 64.0f);
    // Rounds instead of cutting off, so a channel that comes back a hair under 1 still reads 255
    // and not 254.
    auto byte = [](float f) { return std::to_string(int(std::lround(f * 255.0f))); };
    return byte(c.r) + " " + byte(c.g) + " " + byte(c.b) + " " + byte(c.a);
}
} // namespace

namespace QuarnEngineTests
{
void ProceduralMesh::Start()
{
    Ref<Mesh> mesh = New<Mesh>();
    const Color32 red(255, 0, 0, 255), green(0, 255, 0, 255);
    // Two separate triangles, the left one from x = -0.9 to -0.1 and the right one from 0.1 to
    // 0.9. The gap between them and the margin to the edge of the view at -1 and 1 leave the clear
    // colour visible.
    Ref<Array<Vector3>> vertices = Array<Vector3>::New({Vector3(-0.9f, -0.9f, 0), Vector3(-0.1f, -0.9f, 0), Vector3(-0.9f, 0.9f, 0),
                                                        Vector3(0.1f, -0.9f, 0), Vector3(0.9f, -0.9f, 0), Vector3(0.9f, 0.9f, 0)});
    Ref<Array<Vector2>> uv = Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)});
    Ref<Array<Color32>> colors = Array<Color32>::New({red, red, red, green, green, green});
    Ref<Array<int32_t>> triangles = Array<int32_t>::New({0, 1, 2, 3, 4, 5});
    // The vertices go in first: the triangles are checked against the vertex count, and index 5
    // needs all six.
    mesh->set_vertices(vertices);
    mesh->set_uv(uv);
    mesh->set_colors32(colors);
    // Set to 3 so that the next call has something to undo: set_triangles puts everything into one
    // sub-mesh, and the note expects a count of 1.
    mesh->set_subMeshCount(3);
    mesh->set_triangles(triangles);
    // Asking twice has to give two different arrays, so changing a returned array does not touch
    // the mesh. The colour at index 3 is the first green one; set as bytes 0 255 0 255, it reads
    // as (0, 1, 0, 1).
    Note("read back: vertices " + Yes(SameElements(mesh->get_vertices(), vertices)) + ", uv " + Yes(SameElements(mesh->get_uv(), uv)) +
         ", colors32 " + Yes(SameElements(mesh->get_colors32(), colors)) + ", triangles " +
         Yes(SameElements(mesh->get_triangles(), triangles)) + "; a new array each time " +
         Yes(mesh->get_vertices().GetObject() != mesh->get_vertices().GetObject()) + "; sub-meshes " +
         std::to_string(mesh->get_subMeshCount()) + ", colors " + R(mesh->get_colors()->Data()[3]));
    // The constructor takes a size, the note shows extents: size 1 gives 0.5. Recalculating
    // replaces these values by those of the vertices, from -0.9 to 0.9 in x and y, so centre 0 and
    // extents 0.9, with z flat at 0.
    mesh->set_bounds(Bounds(Vector3(5, 5, 5), Vector3(1, 1, 1)));
    const Bounds set = mesh->get_bounds();
    mesh->RecalculateBounds();
    const Bounds recalculated = mesh->get_bounds();
    Note("bounds set " + R(set.m_Center) + " " + R(set.m_Extents) + ", recalculated " + R(recalculated.m_Center) + " " +
         R(recalculated.m_Extents));

    Ref<MeshFilter> filter = Of<MeshFilter>("Procedural");
    // The mesh itself is handed over, not a copy, and the comparison after drawing relies on that.
    filter->set_sharedMesh(mesh);
    // The vertex colours times white.
    filter->get_renderer()->get_sharedMaterial()->set_mainTexture(Texture2D::get_whiteTexture());
    // A pixel p looks at (p + 0.5) / 32 - 1, so 9 lies at -0.70, 32 at 0.02 and 54 at 0.70. At the
    // height -0.70 the left triangle reaches to x = -0.19, which takes in -0.70; at the height
    // 0.70 it ends at -0.81, so the pixel above stays blue.
    Ref<Texture2D> shot = Shot();
    // Inside the left (red) and the right (green) triangle, between them, above the left one.
    Note("pixels: left " + Pixel(shot, 9, 9) + ", right " + Pixel(shot, 54, 9) + ", between " + Pixel(shot, 32, 32) + ", above " +
         Pixel(shot, 9, 54) + "; filter's mesh the same " + Yes(QuarnEngine::Object::op_Equality(filter->get_sharedMesh(), mesh)));

    // Clear() keeps the channels: new vertices come with (default) colours; Clear(false) drops them.
    mesh->Clear();
    // Read now, as the next line brings the count up to 3 again.
    const int32_t clearedCount = mesh->get_vertexCount();
    mesh->set_vertices(Array<Vector3>::New(3));
    const int32_t keptColors = Length(mesh->get_colors32());
    mesh->Clear(false);
    mesh->set_vertices(Array<Vector3>::New(3));
    Note("Clear(): vertices " + std::to_string(clearedCount) + ", colours after new vertices " + std::to_string(keptColors) +
         "; Clear(false): " + std::to_string(Length(mesh->get_colors32())) + "; sub-meshes " + std::to_string(mesh->get_subMeshCount()) +
         " triangles " + std::to_string(Length(mesh->get_triangles())));
}

void MeshGuards::Start()
{
    // The shared mesh and not get_mesh(), which would put a copy into the filter. The test looks
    // at this same mesh afterwards.
    Ref<Mesh> locked = Of<MeshFilter>("Locked")->get_sharedMesh();
    // One statement per getter: their messages come in this order.
    std::string lengths = "unreadable: vertices " + std::to_string(Length(locked->get_vertices()));
    // C++ leaves open in which order the operands of one long + expression are evaluated. Separate
    // statements fix the order of the getters and with it the order of the log messages.
    lengths += " normals " + std::to_string(Length(locked->get_normals()));
    lengths += " tangents " + std::to_string(Length(locked->get_tangents()));
    lengths += " uv " + std::to_string(Length(locked->get_uv()));
    lengths += " uv2 " + std::to_string(Length(locked->get_uv2()));
    lengths += " colors " + std::to_string(Length(locked->get_colors()));
    lengths += " colors32 " + std::to_string(Length(locked->get_colors32()));
    lengths += " triangles " + std::to_string(Length(locked->get_triangles()));
    lengths += " indices " + std::to_string(Length(locked->GetIndices(0)));
    Note(lengths);
    // Five elements for a mesh with three vertices: had set_vertices been accepted, the vertex
    // count would show it. The log names the missing access and not the wrong length, so access is
    // checked first.
    Ref<Array<Vector3>> five = Array<Vector3>::New(5);
    locked->set_vertices(five);
    locked->set_normals(five);
    locked->set_tangents(Array<Vector4>::New(5));
    locked->set_uv(Array<Vector2>::New(5));
    locked->set_uv2(Array<Vector2>::New(5));
    locked->set_colors(Array<Color>::New(5));
    locked->set_colors32(Array<Color32>::New(5));
    locked->set_triangles(Array<int32_t>::New(3));
    // Points differs from the mesh's own topology, so the 0 for Triangles in the next note shows
    // that the call had no effect.
    locked->SetIndices(Array<int32_t>::New(3), MeshTopology::Points, 0);
    locked->RecalculateBounds();
    locked->RecalculateNormals();
    locked->MarkDynamic();
    // From here on come the questions an unreadable mesh still answers. The bounds are those of
    // the triangle, in spite of the refused RecalculateBounds.
    const Bounds bounds = locked->get_bounds();
    Note("still answered: bounds " + R(bounds.m_Center) + " " + R(bounds.m_Extents) + ", vertexCount " +
         std::to_string(locked->get_vertexCount()) + ", subMeshCount " + std::to_string(locked->get_subMeshCount()) +
         ", topology " + std::to_string(int(locked->GetTopology(0))) + ", boneWeights " +
         std::to_string(Length(locked->get_boneWeights())) + " (index1 " +
         std::to_string(locked->get_boneWeights()->Data()[2].get_boneIndex1()) + "), bindposes " +
         std::to_string(Length(locked->get_bindposes())));

    Ref<Mesh> open = Of<MeshFilter>("Open")->get_sharedMesh();
    // An empty array here means that the mesh has no normals. Unlike the refusals above, it comes
    // without a log message.
    Note("readable without normals: normals " + std::to_string(Length(open->get_normals())) + ", boneWeights " +
         std::to_string(Length(open->get_boneWeights())));
    // The mesh has one sub-mesh, so -1 and 1 lie just outside on either side. Both calls log a
    // message and answer 0, the value of Triangles.
    const MeshTopology below = open->GetTopology(-1);
    const MeshTopology past = open->GetTopology(open->get_subMeshCount());
    open->set_subMeshCount(-1);
    Note("topology -1 " + std::to_string(int(below)) + ", past " + std::to_string(int(past)) + "; subMeshCount -1 leaves " +
         std::to_string(open->get_subMeshCount()));

    // Three sub-meshes; refused triangles leave all three, accepted ones leave one.
    Ref<Mesh> split = New<Mesh>();
    // Four vertices make 0 to 3 the valid indices for the calls that follow.
    split->set_vertices(Array<Vector3>::New(4));
    split->set_subMeshCount(3);
    // Sub-mesh 0 stays empty. Sub-meshes 1 and 2 get different lengths and topologies, so the note
    // can tell whether they survive.
    split->SetIndices(Array<int32_t>::New({0, 1, 2}), MeshTopology::Triangles, 1);
    split->SetIndices(Array<int32_t>::New({3, 2}), MeshTopology::Lines, 2);
    // Two indices are no multiple of 3, and in the next call 9 lies past the last vertex, 3.
    // Either call is refused as a whole, before the sub-meshes are touched.
    split->set_triangles(Array<int32_t>::New({0, 1}));
    split->set_triangles(Array<int32_t>::New({0, 1, 9}));
    const std::string refused = std::to_string(split->get_subMeshCount()) + " " + std::to_string(Length(split->GetIndices(1))) + " " +
                                std::to_string(int(split->GetTopology(2)));
    // Accepted, so the three sub-meshes become one that starts with 1 and ends with 3. Vertex 0 is
    // no longer used, yet the count after Optimize is still 4.
    split->set_triangles(Array<int32_t>::New({1, 2, 3}));
    Note("refused triangles leave " + refused + "; accepted leave " + std::to_string(split->get_subMeshCount()) + " [" +
         std::to_string(split->GetIndices(0)->Data()[0]) + " " + std::to_string(split->GetIndices(0)->Data()[2]) + "]; Optimize " +
         Outcome([&] { split->Optimize(); }) + " " + std::to_string(split->get_vertexCount()));

    Ref<Mesh> emptied = New<Mesh>();
    emptied->set_vertices(Array<Vector3>::New(3));
    // Null is taken as no vertices: the count drops from 3 to 0, and the getter returns an empty
    // array, not null.
    emptied->set_vertices(nullptr);
    Note("vertices = null: " + std::to_string(emptied->get_vertexCount()) + " " + std::to_string(Length(emptied->get_vertices())));

    Ref<MeshFilter> filter = Of<MeshFilter>("Open");
    // The first call copies the mesh and makes the copy the filter's shared mesh, so the second
    // call finds it and makes no other. "open" still refers to the asset.
    Ref<Mesh> own = filter->get_mesh();
    Note("mesh: a copy " + Yes(!QuarnEngine::Object::op_Equality(own, open)) + ", the same again " +
         Yes(QuarnEngine::Object::op_Equality(filter->get_mesh(), own)) + ", now shared " +
         Yes(QuarnEngine::Object::op_Equality(filter->get_sharedMesh(), own)) + ", vertices " + std::to_string(own->get_vertexCount()));
    // Leaves the filter without a mesh, a state the test checks from the native side after the
    // frame.
    filter->set_sharedMesh(nullptr);
    Note("sharedMesh = null: " + std::string(filter->get_sharedMesh() ? "kept" : "null"));

    // Bone weights: == tolerates 1e-7, Equals does not; another fourth index breaks both.
    BoneWeight a;
    a.set_weight0(0.5f);
    a.set_weight1(0.5f);
    a.set_boneIndex3(4);
    BoneWeight b = a;
    // Near 0.5 floats lie about 6e-8 apart, so the sum really is another value, about 1.2e-7
    // higher: close enough for ==, not for Equals.
    b.set_weight0(0.5f + 1e-7f);
    BoneWeight c = a;
    // The weight for this index was not set, but the index counts in both comparisons all the
    // same.
    c.set_boneIndex3(5);
    Note("bone weights: near == " + Yes(a == b) + " Equals " + Yes(a.Equals(Oxbind::Box(b))) + "; other index == " + Yes(a == c) +
         " Equals " + Yes(a.Equals(Oxbind::Box(c))) + "; same Equals " + Yes(a.Equals(Oxbind::Box(a))) + ", null " +
         Yes(a.Equals(nullptr)) + "; zero hash " + std::to_string(BoneWeight().GetHashCode()));

    // Red is set, yet the note expects white: in the player the setter has no effect on what the
    // getter returns.
    Gizmos::set_color(Color(1, 0, 0, 1));
    const Color gizmo = Gizmos::get_color();
    // Outcome gives "ok" when nothing throws, which covers the negative radius as well.
    const std::string calls = Outcome([] {
        Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 2, 3));
        Gizmos::DrawWireSphere(Vector3(1, 1, 1), 2);
        Gizmos::DrawSphere(Vector3(1, 1, 1), -2);
        Gizmos::DrawWireCube(Vector3(0, 0, 0), Vector3(1, 1, 1));
        Gizmos::DrawFrustum(Vector3(0, 0, 0), 60, 100, 0.3f, 1.5f);
        Gizmos::set_matrix(Matrix4x4());
    });
    // Default constructed, so the getters all have to read zeros.
    const Particle particle;
    Note("gizmos: red reads " + R(gizmo) + ", calls " + calls + "; particle " + R(particle.get_position()) + " " +
         R(particle.get_velocity()) + " " + R(particle.get_energy()) + " " + R(particle.get_startEnergy()) + " " + R(particle.get_size()) +
         " " + R(particle.get_rotation()) + " " + R(particle.get_angularVelocity()) + " " + R(particle.get_color()));
}

void SpriteTable::Start()
{
    Ref<Texture2D> texture = New<Texture2D>(64, 64, TextureFormat::ARGB32, false);
    // One colour for each of the 4096 texels. Magenta differs from the blue clear colour in its
    // red channel, so the sprite and the background cannot be confused.
    Ref<Array<Color>> magenta = Array<Color>::New(64 * 64);
    for (int32_t i = 0; i < magenta->get_Length(); ++i)
        magenta->Data()[i] = Color(1, 0, 1, 1);
    texture->SetPixels(magenta);
    texture->Apply();
    // Declared outside, as the lambda has to pass the sprite on to the rest of the method while
    // Outcome reports whether creation threw.
    Ref<Sprite> whole;
    const std::string created = Outcome([&] { whole = Sprite::Create(texture, Rect(0, 0, 64, 64), Vector2(0.5f, 0.5f)); });
    // Comparisons with NaN are false, so a range check that looks for values outside the texture
    // would let it through; the refusal has to hold for it too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The wider one has a permitted width but starts at 1, so it ends at 1 + 64 = 65, one past the
    // edge. A null texture is no error: Create returns null and throws nothing.
    Note("whole texture " + created + ", wider: " + Outcome([&] { Sprite::Create(texture, Rect(1, 0, 64, 64), Vector2(0, 0)); }) +
         "; negative: " + Outcome([&] { Sprite::Create(texture, Rect(-1, 0, 8, 8), Vector2(0, 0)); }) + "; NaN: " +
         Outcome([&] { Sprite::Create(texture, Rect(0, nan, 8, 8), Vector2(0, 0)); }) + "; null texture " +
         (Sprite::Create(nullptr, Rect(0, 0, 8, 8), Vector2(0, 0)) ? "a sprite" : "null"));
    Note("new sprite: pixelsPerUnit " + R(whole->get_pixelsPerUnit()) + ", border " + R(whole->get_border()) + ", min size " +
         R(Sprites::DataUtility::GetMinSize(whole)) + ", rect " + R(whole->get_rect()) + ", textureRect " +
         R(whole->get_textureRect()) + ", texture the same " + Yes(QuarnEngine::Object::op_Equality(whole->get_texture(), texture)) +
         ", outer " + R(Sprites::DataUtility::GetOuterUV(whole)) + ", padding " + R(Sprites::DataUtility::GetPadding(whole)));

    Ref<SpriteRenderer> renderer = FindObject("SpriteHolder")->AddComponent<SpriteRenderer>();
    // Values outside 0 to 1 have to come back as they were set, without clamping. White follows
    // before the drawing, so the sprite shows the texture's own colour.
    renderer->set_color(Color(2, -1, 0.5f, 7));
    const Color outOfRange = renderer->get_color();
    renderer->set_color(Color(1, 1, 1, 1));
    renderer->set_sprite(whole);
    // The default sprite material's own copy carries the texture as well: the texture the renderer
    // hands the pass in its property block does not reach the fixed-function pass on these devices.
    renderer->get_material()->set_mainTexture(texture);
    // 64 texels at 100 per unit make 0.64 units, centred by the pivot: from -0.32 to 0.32, or
    // about pixels 22 to 42. The centre at 32 is covered, the corner at 3 is not.
    Ref<Texture2D> shot = Shot();
    Note("renderer colour " + R(outOfRange) + "; pixels: centre " + Pixel(shot, 32, 32) + ", corner " + Pixel(shot, 3, 3));
    renderer->set_sprite(nullptr);

    // Once the texture is gone, the whole texture space.
    Ref<Texture2D> doomed = New<Texture2D>(32, 32);
    // 16 of 32 texels would give an outer rectangle of (0, 0, 0.5, 0.5). The (0, 0, 1, 1) in the
    // note can therefore only come from the fallback.
    Ref<Sprite> orphan = Sprite::Create(doomed, Rect(0, 0, 16, 16), Vector2(0, 0));
    // Takes effect at once and not at the end of the frame, so the next lines already see the
    // texture gone.
    QuarnEngine::Object::DestroyImmediate(doomed);
    std::string gone = "texture gone: outer " + R(Sprites::DataUtility::GetOuterUV(orphan));
    gone += " inner " + R(Sprites::DataUtility::GetInnerUV(orphan));
    gone += std::string(", texture ") + (QuarnEngine::Object::op_Implicit(orphan->get_texture()) ? "kept" : "null");
    QuarnEngine::Object::DestroyImmediate(orphan);
    // The reference still holds the proxy, but its sprite is destroyed, so the call throws and
    // Outcome records the exception.
    Note(gone + "; destroyed sprite " + Outcome([&] { Sprites::DataUtility::GetPadding(orphan); }));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, ProceduralMesh)
void QuarnEngineTests::ProceduralMesh::Bind(Oxbind::ClassBuilder<ProceduralMesh>& c)
{
    // Registered under this name so that the engine can find and call it; without the line the
    // script would write no notes.
    c.Method("Start", &ProceduralMesh::Start);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, MeshGuards)
void QuarnEngineTests::MeshGuards::Bind(Oxbind::ClassBuilder<MeshGuards>& c)
{
    c.Method("Start", &MeshGuards::Start);
}
OXBIND_DEFINE_CLASS(QuarnEngineTests, SpriteTable)
void QuarnEngineTests::SpriteTable::Bind(Oxbind::ClassBuilder<SpriteTable>& c)
{
    c.Method("Start", &SpriteTable::Start);
}
