// QuarnEngine.UI.GraphicRegistry: the enabled graphics under each canvas, for the graphic raycaster.
// Graphics enter from OnEnable to OnDisable and leave while their parent changes.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Scripts/QuarnEngine.UI/UI/Collections/IndexedSet.h"
#include "Scripts/QuarnEngine/Canvas.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;
class Graphic;

class GraphicRegistry final : public System::Object
{
    OXBIND_CLASS(GraphicRegistry, System::Object)
public:
    using Graphics = Collections::IndexedSet<Graphic>;

    GraphicRegistry();
    static Ref<GraphicRegistry> get_instance();

    // A canvas that fails the engine's null test is ignored; a graphic is never in a set twice.
    static void RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
    // An emptied set stays in the map.
    static void UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
    // The canvas's set, or one shared empty set. The run time has no IList<T>: callers get the
    // indexed set itself and read it by index.
    static Ref<Graphics> GetGraphicsForCanvas(Ref<Canvas> canvas);

private:
    static Ref<GraphicRegistry> s_Instance;
    Ref<System::Collections::Generic::Dictionary<Canvas, Graphics>> m_Graphics;
    static Ref<Graphics> s_EmptyList;
};
} // namespace QuarnEngine::UI
