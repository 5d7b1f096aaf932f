#include "GameRegistration.h"

void registerInputTypes() {}
