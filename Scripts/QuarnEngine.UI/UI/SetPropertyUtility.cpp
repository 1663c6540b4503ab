/*
 * Compares two colours channel by channel and writes the new one through the reference only when a
 * channel differs, so equal colours return false and the caller can skip its follow-up work.
 */
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"

using QuarnEngine::UI::SetPropertyUtility;

bool SetPropertyUtility::SetColor(Color& currentValue, Color newValue)
{
    if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b && currentValue.a == newValue.a)
        return false;
    currentValue = newValue;
    return true;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, SetPropertyUtility)

void SetPropertyUtility::Bind(Oxbind::ClassBuilder<SetPropertyUtility>& c)
{
    c.Method("SetColor", &SetPropertyUtility::SetColor);
}
