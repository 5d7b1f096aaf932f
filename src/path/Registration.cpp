#include "GameRegistration.h"

void registerPathTypes() {}
