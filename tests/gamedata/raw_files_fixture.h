#pragma once
// A content directory of its own for the game-data loaders: the tests write the "raw/" tables
// into it, scrambled as shipped, and it is the only search path while the test runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/scramble.h"
#include "platform/engine/file_utils.h"
#include "tests/platform/engine/file_fixtures.h"

namespace rules_test {

class RawFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({content.path()});
    }
    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths(savedPaths_); }

    // Writes `text` scrambled under its file name, e.g. "raw/to_to.dat".
    void writeTable(const std::string& file, const std::string& text) const { content.write(file, scrambledCopy(text)); }
    // Bytes as they are, for damaged files.
    void writeRaw(const std::string& file, const std::string& bytes) const { content.write(file, bytes); }

    engine_test::TempDir content;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace rules_test
