// "This data fails there": runs a load that must throw a DataError and checks
// where the error points. Shared by the engine's and the game's tests.
//
//   EXPECT_TRUE(failsWithDataError([&] { loadSceneFromText(scene, text, "bad.json"); },
//                                  {.file = "bad.json", .path = "/objects/0/behaviours/0/speed",
//                                   .expecting = {"a number"}}));
#pragma once

#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// What the error must say; a part left out is not checked, except that it
// always says what was expected.
struct DataErrorAt {
    std::optional<std::string> file{};     // the file named, exactly
    std::optional<std::string> path{};     // the JSON path, exactly
    std::vector<std::string> expecting{};  // parts of what it says was expected
    std::vector<std::string> message{};    // parts of the whole message
};

inline ::testing::AssertionResult failsWithDataError(const std::function<void()>& load, const DataErrorAt& want) {
    try {
        load();
    } catch (const engine::DataError& e) {
        // Every data error tells what belongs there, whatever else a test asks.
        std::string wrong = e.expected().empty() ? "\n  it says nothing of what was expected" : "";
        if (want.file && e.file() != *want.file)
            wrong += "\n  file is \"" + e.file() + "\", not \"" + *want.file + "\"";
        if (want.path && e.path() != *want.path)
            wrong += "\n  path is \"" + e.path() + "\", not \"" + *want.path + "\"";
        for (const std::string& part : want.expecting)
            if (e.expected().find(part) == std::string::npos) wrong += "\n  what was expected lacks \"" + part + "\"";
        const std::string what = e.what();
        for (const std::string& part : want.message)
            if (what.find(part) == std::string::npos) wrong += "\n  the message lacks \"" + part + "\"";
        if (!wrong.empty()) return ::testing::AssertionFailure() << "DataError \"" << what << "\":" << wrong;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the data loaded without a DataError";
}

}  // namespace testsupport
