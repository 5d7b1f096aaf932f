// Where the program finds its data: a folder named on the command line, one
// named in the environment, the folder installed beside the program
// (PREFIX/share/NAME for PREFIX/bin/NAME), or the folder compiled in
// (the source tree of a developer build, the packed folder of the page).
// Finding it at run time lets an installed copy be moved or packaged.
#pragma once

#include "engine/app/ProductIdentity.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine::app {

struct AssetLocation {
    std::filesystem::path root;
    std::string origin;  // "--assets", the environment variable's name, "installed" or "built in"
};

struct AssetSearch {
    std::string product;                  // the program's name, for the data folder's in messages
    std::string flag;                     // --assets DIR; empty when not given
    std::string variable;                 // the environment variable's name
    std::string environment;              // its value; empty when unset
    std::filesystem::path executable;     // the running program; empty when unknown
    std::filesystem::path besideProgram;  // from the program's folder, e.g. ../share/NAME
    std::filesystem::path builtIn;        // the compiled-in folder; empty for none
    // A file that every data folder holds, relative to it: the default scene.
    // An absolute one (a program given a scene of its own) checks nothing.
    std::filesystem::path marker;

    // The first of flag, environment, installed and built-in folders that
    // holds the marker. A folder named by the flag or the environment is
    // taken or refused, never passed over: an empty result sets `error`.
    std::optional<AssetLocation> locate(std::string& error) const;

    // This process: /proc/self/exe, the product's variable and the folders compiled in.
    static AssetSearch forThisProgram(std::string flag, std::filesystem::path marker, const ProductIdentity& product);
};

}  // namespace engine::app
