/*
 * Registers the layout interfaces with the binding layer and holds no layout logic of its own.
 * Elements answer questions about size, controllers apply sizes in a horizontal and a vertical
 * step, and an ignorer reports whether it wants to be left out.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using namespace QuarnEngine::UI;

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ILayoutElement)

void ILayoutElement::Bind(ClassBuilder<ILayoutElement>& c)
{
    c.Method("CalculateLayoutInputHorizontal", &ILayoutElement::CalculateLayoutInputHorizontal);
    c.Method("CalculateLayoutInputVertical", &ILayoutElement::CalculateLayoutInputVertical);
    // The sizes are bound with getters only, so code that holds just the interface can read but
    // not set them.
    c.Property("minWidth", &ILayoutElement::get_minWidth);
    c.Property("preferredWidth", &ILayoutElement::get_preferredWidth);
    c.Property("flexibleWidth", &ILayoutElement::get_flexibleWidth);
    c.Property("minHeight", &ILayoutElement::get_minHeight);
    c.Property("preferredHeight", &ILayoutElement::get_preferredHeight);
    c.Property("flexibleHeight", &ILayoutElement::get_flexibleHeight);
    c.Property("layoutPriority", &ILayoutElement::get_layoutPriority);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ILayoutController)

void ILayoutController::Bind(ClassBuilder<ILayoutController>& c)
{
    c.Method("SetLayoutHorizontal", &ILayoutController::SetLayoutHorizontal);
    c.Method("SetLayoutVertical", &ILayoutController::SetLayoutVertical);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ILayoutGroup)

void ILayoutGroup::Bind(ClassBuilder<ILayoutGroup>& c)
{
    // Adds no members beyond the controller's two steps; the separate type lets code tell
    // controllers of children from controllers that size themselves.
    c.Implements<ILayoutController>();
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ILayoutSelfController)

void ILayoutSelfController::Bind(ClassBuilder<ILayoutSelfController>& c)
{
    c.Implements<ILayoutController>();
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, ILayoutIgnorer)

void ILayoutIgnorer::Bind(ClassBuilder<ILayoutIgnorer>& c)
{
    c.Property("ignoreLayout", &ILayoutIgnorer::get_ignoreLayout);
}
