/*
 * Empties the render scene and interns property names for tests; the two helpers are independent,
 * and resetting the scene leaves interned names alone.
 */
#include "Tests/Support/RenderingSeams.h"

#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

void ResetRenderingSeams()
{
    // The render scene starts empty.
    Quarn::Scene::CleanupClass();
}

// ---- Property names --------------------------------------------------------------------------

Lumaform::FastPropertyName RegisterTestPropertyName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}
