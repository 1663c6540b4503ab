#pragma once

// The assets a scene or bundle wants loaded before its own objects: the loading thread reads them
// first (a scene's shared-assets file keeps one at path id 1).

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
    REGISTER_DERIVED_CLASS(PreloadData, NamedObject)

    PreloadData(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object> > m_Assets;

protected:
    ~PreloadData() override;
};

void RegisterClass_PreloadData();
