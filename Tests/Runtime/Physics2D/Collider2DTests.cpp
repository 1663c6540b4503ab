#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"
