/*
 * Registers the four UI classes through each one's own registration function, CanvasRenderer first
 * and Canvas last.
 */
#include "Runtime/UI/UIModule.h"

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

void RegisterUIClasses(ClassRegistrationContext&)
{
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_RectTransform();
    RegisterClass_Canvas();
}
