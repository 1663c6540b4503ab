/*
 * Draws the registered GUI elements over a camera's image and finds the element under a point.
 * Elements are held by instance id in one set shared by the layers, and additions and removals
 * queue up until RenderGUILayer applies them. Drawing and hit testing both turn ids back into
 * pointers, filter by the camera's culling mask and compare local z. InitializeClass must run
 * before elements register, since requests made without the set are dropped.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Graphics/Transform.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(GUILayer)

namespace
{
// The ignore-raycast layer: drawn when the camera sees it, never hit.
constexpr int kIgnoreRaycastLayer = 2;

// An ordered set of element instance ids with a list of pending changes (add flag, id) applied in
// the order they were asked for. Changes made while the set is walked wait for the next application.
class DelayedElementSet
{
public:
    void Request(bool add, int instanceID) { m_Pending.emplace_back(add, instanceID); }
    void ApplyDelayed()
    {
        // Order matters: an add followed by a remove of the same id leaves it out, the reverse
        // leaves it in. Adding a present id or removing an absent one changes nothing.
        for (const std::pair<bool, int>& change : m_Pending)
        {
            if (change.first)
                m_Members.insert(change.second);
            else
                m_Members.erase(change.second);
        }
        m_Pending.clear();
    }
    const std::set<int>& Members() const { return m_Members; }

private:
    std::set<int> m_Members; // signed instance-id order: run-time objects come first
    std::vector<std::pair<bool, int> > m_Pending;
};

DelayedElementSet* gElements = nullptr;

GUIElement* ResolveElement(int instanceID)
{
    // Gives null when the id no longer belongs to a live object or belongs to something other than
    // a GUIElement. Both callers skip such ids.
    return dynamic_cast<GUIElement*>(Object::IDToPointerNoThreadCheck(instanceID));
}

float LocalDepth(const GUIElement& element)
{
    return element.GetGameObject().GetComponentTransform().GetLocalPosition().z;
}

bool LayerInMask(const GUIElement& element, unsigned mask)
{
    // The layer number selects one bit: layer 5 passes when the mask contains 32.
    return (mask >> unsigned(element.GetGameObject().GetLayer())) & 1u;
}

void RenderLayerOfCamera(Behaviour& layer)
{
    // The cast is unchecked, so the camera side must pass a GUILayer here.
    static_cast<GUILayer&>(layer).RenderGUILayer();
}
} // namespace

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUILayer::~GUILayer() {}

void GUILayer::InitializeClass()
{
    gElements = QUARN_NEW(DelayedElementSet, kMemRenderer);
    // Installed after the set exists; CleanupClass goes the other way and removes the callback
    // before deleting the set.
    SetGUILayerRenderer(&RenderLayerOfCamera);
}

void GUILayer::CleanupClass()
{
    SetGUILayerRenderer(nullptr);
    QUARN_DELETE(gElements, kMemRenderer);
    gElements = nullptr;
}

void GUILayer::AddElement(GUIElement& element)
{
    if (gElements != nullptr)
        gElements->Request(true, element.GetInstanceID());
}

void GUILayer::RemoveElement(GUIElement& element)
{
    if (gElements != nullptr)
        gElements->Request(false, element.GetInstanceID());
}

int GUILayer::GetElementCount()
{
    return gElements != nullptr ? int(gElements->Members().size()) : 0;
}

bool SortGUIByDepth(GUIElement* a, GUIElement* b)
{
    return LocalDepth(*a) < LocalDepth(*b);
}

void GUILayer::RenderGUILayer()
{
    if (gElements == nullptr)
        return;
    // Applied before the camera is looked up, so pending changes take effect even when this layer
    // has no camera to draw for.
    gElements->ApplyDelayed();
    if (gElements->Members().empty())
        return;
    // Without a camera there is no rectangle to draw into.
    const Camera* camera = static_cast<Camera*>(GetGameObject().QueryComponentExactTypeImplementation(ClassID_Camera));
    if (camera == nullptr)
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(gElements->Members().size());
    for (int instanceID : gElements->Members())
        if (GUIElement* element = ResolveElement(instanceID))
            elements.push_back(element);
    // The set is ordered by id, so the pointers are copied out and sorted by depth, smallest z
    // first, which puts larger z on top. Elements of equal depth have no guaranteed order, as
    // std::sort is not stable.
    std::sort(elements.begin(), elements.end(), SortGUIByDepth);
    const unsigned mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetCameraRect(true);
    for (GUIElement* element : elements)
        if (LayerInMask(*element, mask))
            element->RenderGUIElement(cameraRect);
}

// Works on the set as last applied: an element added since the last RenderGUILayer cannot be hit
// yet.
GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    const Camera* camera = static_cast<Camera*>(GetGameObject().QueryComponentExactTypeImplementation(ClassID_Camera));
    if (camera == nullptr || gElements == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written as a negated range test so that NaN coordinates are rejected too.
    if (!(viewport.x >= 0.0F && viewport.x < 1.0F && viewport.y >= 0.0F && viewport.y < 1.0F))
        return nullptr;
    // The elements' rectangles are made from the camera's pixel rectangle: the point is scaled by
    // the same rectangle.
    const Rectf cameraRect = camera->GetCameraRect(true);
    // The result is relative to the rectangle's corner, as GetScreenRect's is: viewport x 0.5 in
    // an 800 pixel wide rectangle gives 400.
    const Vector2f point(viewport.x * cameraRect.width, viewport.y * cameraRect.height);
    // Clears bit 2, so a mask of 0xFF becomes 0xFB.
    const unsigned mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (int instanceID : gElements->Members())
    {
        GUIElement* element = ResolveElement(instanceID);
        if (element == nullptr || !LayerInMask(*element, mask) || !element->HitTest(point, cameraRect))
            continue;
        const float depth = LocalDepth(*element);
        // The largest z wins, matching what is drawn last. The strict comparison means that among
        // equal depths the lowest instance id is kept.
        if (depth > bestDepth)
        {
            bestDepth = depth;
            best = element;
        }
    }
    return best;
}
