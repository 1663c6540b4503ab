/*
 * Builds the refusal message here, so the array templates that report it need no logging include.
 */
#include "Runtime/kinetra/memory/OffsetPtrArrayTransfer.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace kinetra
{
void ReportRefusedAnimationData(size_t count, size_t elementSize)
{
    ErrorString(Format("Animation data of %zu elements of %zu bytes could not be allocated: the stored elements are skipped.", count,
                       elementSize));
}
} // namespace kinetra
