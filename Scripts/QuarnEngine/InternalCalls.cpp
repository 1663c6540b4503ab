#include "Scripts/QuarnEngine/InternalCalls.h"

#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Animator.h" // a row returns its state record by value

namespace QuarnEngine::ICalls
{
#define QUARN_ICALL_SLOT(Slot, Name, Native, Result, Arguments) constinit Oxbind::ICall<Result Arguments> Slot{Name};
#define QUARN_ICALL_AREA_SLOTS(AreaName, Rows) Rows(QUARN_ICALL_SLOT)
QUARN_ICALL_AREAS(QUARN_ICALL_AREA_SLOTS)
#undef QUARN_ICALL_AREA_SLOTS
#undef QUARN_ICALL_SLOT
} // namespace QuarnEngine::ICalls
