// the game picking a driver of its own.
#pragma once
#include "platform/desktop/WindowedRun.h"
