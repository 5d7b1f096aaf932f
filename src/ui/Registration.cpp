#include "GameRegistration.h"

void registerInterfaceTypes() {}
