// The debug log: information and warning lines. Tests and the trace listen to
// it. Warnings always reach standard error, since they tell of something the
// player should know (a damaged save moved aside, records that cannot be
// stored, no sound); information lines only when asked for.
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

// What goes to stderr: warnings unless told otherwise; everything with
// --log; nothing for harnesses that feed the log thousands of bad inputs.
enum class Echo { Nothing, Warnings, Everything };
void setEcho(Echo echo);

}  // namespace engine::log
