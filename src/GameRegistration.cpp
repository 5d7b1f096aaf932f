// Registers the game's behaviour types with the scene-data registry.
namespace game {
void registerGameTypes() {}
}  // namespace game
