// QuarnEngine.UI.IMask and IMaskable: a mask reports whether it clips; graphics below it hear when
// that changed.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::UI
{
class IMask : public Oxbind::Interface
{
    OXBIND_INTERFACE(IMask)
public:
    virtual bool MaskEnabled() = 0;
};

class IMaskable : public Oxbind::Interface
{
    OXBIND_INTERFACE(IMaskable)
public:
    virtual void ParentMaskStateChanged() = 0;
};
} // namespace QuarnEngine::UI
