// Registers every type the game's scene data can name: the engine's and the game's.
#pragma once

void registerGameControllerTypes();
void registerCourseTypes();
void registerPathTypes();
void registerInputTypes();
void registerInterfaceTypes();
void registerAllTypes();
