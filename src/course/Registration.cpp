#include "GameRegistration.h"

void registerCourseTypes() {}
