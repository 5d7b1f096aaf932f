/*
 * Turns its object each tick by rate times elapsed game time.
 */
#include "ui/AutoRotate.h"

#include "engine/core/Time.h"

void AutoRotate::tick() { object().rotateLocal(rotateValue * engine::time::delta()); }
