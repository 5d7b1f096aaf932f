// The debug log: information and warning lines. Tests and the trace listen to
// it; the program prints it on stderr only when asked to.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warning };

using Listener = std::function<void(Level, std::string_view)>;

void info(std::string_view line);
void warn(std::string_view line);

// Returns an id for removeListener.
int addListener(Listener listener);
void removeListener(int id);
void setEcho(bool echoToStderr);

}  // namespace engine::log
