#include "Runtime/Camera/IntermediateUsers.h"

void IntermediateUsers::Notify(int)
{
}
