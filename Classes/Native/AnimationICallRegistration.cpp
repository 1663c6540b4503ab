// The start-up table of the animation area's internal calls: one registrar per row, each beside its
// binding in the area's file.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/InternalCallRegistration.h"

#define QUARN_ICALL_AREA_DECLARATIONS(AreaName, Rows) Rows(QUARN_DECLARE_ICALL_REGISTRAR)
QUARN_ICALL_ANIMATION_AREAS(QUARN_ICALL_AREA_DECLARATIONS)
#undef QUARN_ICALL_AREA_DECLARATIONS

void RegisterAnimationInternalCalls()
{
#define QUARN_ICALL_CALL_REGISTRAR(Slot, Name, Native, Result, Arguments) Register_QuarnEngine_##Slot();
#define QUARN_ICALL_AREA_REGISTRARS(AreaName, Rows) Rows(QUARN_ICALL_CALL_REGISTRAR)
    QUARN_ICALL_ANIMATION_AREAS(QUARN_ICALL_AREA_REGISTRARS)
#undef QUARN_ICALL_AREA_REGISTRARS
#undef QUARN_ICALL_CALL_REGISTRAR
}
