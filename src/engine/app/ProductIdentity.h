// Who the program is, handed in by the program's main: the engine writes no
// product's name, title or screen of its own.
#pragma once

#include <string>

namespace engine::app {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ProductIdentity {
    std::string name;            // the command: messages, --version, the window's class, screenshot names
    std::string title;           // the window's title
    std::string saveFolder;      // the save file's folder under $XDG_DATA_HOME (else ~/.local/share)
    std::string assetsVariable;  // the environment variable naming the data folder
    ScreenSize screen;           // what a headless run and its pictures pretend to have; the window's first size
    std::string version;         // "1.2.3"; empty for none

    // What --version prints: "name 1.2.3".
    std::string nameAndVersion() const { return version.empty() ? name : name + " " + version; }
};

}  // namespace engine::app
