#include "GameRegistration.h"

void registerGameControllerTypes() {}
