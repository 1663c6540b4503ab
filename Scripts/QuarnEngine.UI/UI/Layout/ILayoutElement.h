// The layout interfaces of QuarnEngine.UI: elements report sizes, controllers set them. A negative
// size means "no value".
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::UI
{
class ILayoutElement : public Oxbind::Interface
{
    OXBIND_INTERFACE(ILayoutElement)
public:
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;
};

class ILayoutController : public Oxbind::Interface
{
    OXBIND_INTERFACE(ILayoutController)
public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller that arranges its children.
class ILayoutGroup : public ILayoutController
{
    OXBIND_INTERFACE(ILayoutGroup)
};

// A controller that sizes its own rect transform.
class ILayoutSelfController : public ILayoutController
{
    OXBIND_INTERFACE(ILayoutSelfController)
};

class ILayoutIgnorer : public Oxbind::Interface
{
    OXBIND_INTERFACE(ILayoutIgnorer)
public:
    virtual bool get_ignoreLayout() = 0;
};
} // namespace QuarnEngine::UI
