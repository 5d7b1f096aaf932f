// A fresh save folder under a temporary root for each test, and the warnings
// the store logs meanwhile.
#pragma once

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

class SaveFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/swiperun-save-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        dir = root / "save";
        listener = engine::log::addListener([this](engine::log::Level level, std::string_view line) {
            if (level == engine::log::Level::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::log::removeListener(listener);
        std::error_code ec;
        // A test may have taken the write permission away.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path file() const { return dir / "settings.json"; }

    std::filesystem::path root;
    std::filesystem::path dir;
    std::vector<std::string> warnings;
    int listener = 0;
};
