#include "Tests/Support/RenderingSeams.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
AnimationBindingSeam gAnimationBindings;
GenericAnimationBindingCache gBindingCache;
}

AnimationBindingSeam& GetAnimationBindingSeam() { return gAnimationBindings; }

void ResetRenderingSeams()
{
    // The render scene starts empty.
    Quarn::Scene::CleanupClass();
    gAnimationBindings = AnimationBindingSeam();
}


// ---- Property names --------------------------------------------------------------------------

Lumaform::FastPropertyName RegisterTestPropertyName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}

// ---- Animation binding cache -------------------------------------------------------------------

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    return gBindingCache;
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding)
{
    gAnimationBindings.registrations.push_back(AnimationBindingSeam::Registration{classID, customBindingType, binding});
}

IAnimationBinding* FindTestAnimationBinding(int classID, int customType)
{
    IAnimationBinding* found = nullptr;
    for (const AnimationBindingSeam::Registration& registration : gAnimationBindings.registrations)
        if (registration.classID == classID && registration.customType == customType)
            found = registration.binding;
    return found;
}
