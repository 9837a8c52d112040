#include "platform/engine/file_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/platform/engine/file_fixtures.h"

namespace engine {
namespace {

using engine_test::FileSizeLimit;
using engine_test::TempDir;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        files_ = FileUtils::getInstance();
        files_->setDefaultResourceRootPath(dir_.path() + "root");
        files_->setSearchPaths({});
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempDir dir_;
    FileUtils* files_ = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsAreResolvedUnderTheRootAndEndWithASlash) {
    files_->setSearchPaths({"lang/ko", dir_.path() + "abs", ""});
    files_->addSearchPath("first/", true);
    files_->addSearchPath("last");
    const std::string root = dir_.path() + "root/";
    EXPECT_EQ(files_->getDefaultResourceRootPath(), root);
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{root + "first/", root + "lang/ko/",
                                                                  dir_.path() + "abs/", root, root + "last/"}));
    // Moving the root moves the relative entries with it.
    files_->setDefaultResourceRootPath(dir_.path() + "other/");
    EXPECT_EQ(files_->getSearchPaths().front(), dir_.path() + "other/first/");
}

// The longest search path or root a path starts with; the root counts like a search path.
TEST_F(FileUtilsTest, ThePrefixOfAPathIsItsLongestSearchPathOrTheRoot) {
    const std::string root = dir_.path() + "root/";
    files_->setSearchPaths({"gfx", "gfx/small", dir_.path() + "abs"});
    const struct {
        std::string path;
        size_t length;
    } cases[] = {
        {root + "gfx/small/a.webp", (root + "gfx/small/").size()},
        {root + "gfx/a.webp", (root + "gfx/").size()},
        {root + "gfxmore/a.webp", root.size()},
        {dir_.path() + "abs/b.webp", (dir_.path() + "abs/").size()},
        {dir_.path() + "absent.webp", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(files_->lookupPrefixLength(c.path), c.length) << c.path;
}

TEST_F(FileUtilsTest, LookUpOrderFirstSearchPathThenRoot) {
    const std::string inA = dir_.write("root/a/both.txt", "a");
    dir_.write("root/b/both.txt", "b");
    const std::string onlyB = dir_.write("root/b/onlyb.txt", "b");
    const std::string inRoot = dir_.write("root/plain.txt", "r");
    const std::string shadowed = dir_.write("root/a/plain.txt", "a");
    const std::string absolute = dir_.write("elsewhere/abs.txt", "x");
    std::filesystem::create_directories(dir_.path() + "root/a/folder.txt");
    files_->setSearchPaths({"a", "b"});

    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"both.txt", inA},
        {"onlyb.txt", onlyB},
        {"plain.txt", shadowed},
        {"missing.txt", ""},
        {"folder.txt", ""},  // a directory is not a file
        {absolute, absolute},
        {dir_.path() + "elsewhere/none.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files_->isFileExist(c.name), !c.expected.empty());
    }
    files_->setSearchPaths({"b"});
    EXPECT_EQ(files_->fullPathForFilename("plain.txt"), inRoot);
}

TEST_F(FileUtilsTest, CacheFollowsSearchPathChangesAndMissesAreNotCached) {
    const std::string inA = dir_.write("root/a/x.txt", "a");
    const std::string inB = dir_.write("root/b/x.txt", "b");
    files_->setSearchPaths({"a", "b"});
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), inA);
    files_->addSearchPath("b", true);
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), inB);

    // A file that appears after a failed look-up is found (downloads land like this).
    EXPECT_EQ(files_->fullPathForFilename("late.txt"), "");
    const std::string late = dir_.write("root/late.txt", "");
    EXPECT_EQ(files_->fullPathForFilename("late.txt"), late);

    // Removing the file drops the cached answer.
    EXPECT_TRUE(files_->removeFile(late));
    EXPECT_FALSE(files_->isFileExist("late.txt"));
    EXPECT_FALSE(files_->removeFile(late));

    // A file removed behind our back stays cached until the cache is purged.
    std::filesystem::remove(inB);
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), inB);
    files_->purgeCachedEntries();
    EXPECT_EQ(files_->fullPathForFilename("x.txt"), inA);
}

TEST_F(FileUtilsTest, ReadsWholeFiles) {
    const std::string binary("\x00\x01\xff zero\x00inside", 15);
    dir_.write("root/data.bin", binary);
    dir_.write("root/empty.txt", "");
    std::filesystem::create_directories(dir_.path() + "root/dir");

    auto data = files_->getDataFromFile("data.bin");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), binary);
    EXPECT_EQ(files_->getStringFromFile("data.bin"), binary);

    auto empty = files_->getDataFromFile("empty.txt");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    EXPECT_FALSE(files_->getDataFromFile("missing.bin").has_value());
    EXPECT_FALSE(files_->getDataFromFile("dir").has_value());
    EXPECT_FALSE(FileUtils::readWholeFile(dir_.path() + "root/dir").has_value());
    EXPECT_EQ(files_->getStringFromFile("missing.bin"), "");
}

TEST_F(FileUtilsTest, PropertyListsFromFiles) {
    dir_.write("root/raw/sounds.plist",
               "<plist><dict><key>BTN_CLICK</key><string>click.ogg</string></dict></plist>");
    dir_.write("root/list.plist", "<plist><array><integer>4</integer></array></plist>");
    dir_.write("root/broken.plist", "<plist><dict><key>BTN");

    EXPECT_EQ(files_->getValueMapFromFile("raw/sounds.plist").at("BTN_CLICK").asString(), "click.ogg");
    EXPECT_EQ(files_->getValueVectorFromFile("list.plist").at(0).asInt(), 4);
    EXPECT_TRUE(files_->getValueMapFromFile("broken.plist").empty());
    EXPECT_TRUE(files_->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(files_->getValueVectorFromFile("raw/sounds.plist").empty());
}

TEST(FileUtilsPathTest, RelativeFileDirectory) {
    struct Case {
        const char* file;
        const char* relativeTo;
        const char* expected;
    };
    const Case cases[] = {
        {"menu.png", "sheets/menu.plist", "sheets/menu.png"},
        {"menu.png", "/abs/sheets/menu.plist", "/abs/sheets/menu.png"},
        {"menu.png", "menu.plist", "menu.png"},
        {"/abs/menu.png", "sheets/menu.plist", "/abs/menu.png"},
        {"sub/menu.png", "a/b/", "a/b/sub/menu.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUtils::fullPathFromRelativeFile(c.file, c.relativeTo), c.expected);
}

TEST_F(FileUtilsTest, WritablePathGetsASlashAndIsCreated) {
    files_->setWritablePath(dir_.path() + "save/deeper");
    EXPECT_EQ(files_->getWritablePath(), dir_.path() + "save/deeper/");
    EXPECT_TRUE(FileUtils::isDirectoryExist(dir_.path() + "save/deeper"));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNothingElse) {
    const std::string target = dir_.write("save/data.bin", "old content");
    ASSERT_TRUE(FileUtils::writeStringAtomically(target, "new"));
    EXPECT_EQ(dir_.read("save/data.bin"), "new");
    ASSERT_TRUE(FileUtils::writeDataAtomically(dir_.path() + "save/fresh.bin", "", 0));
    EXPECT_EQ(dir_.list("save"), (std::vector<std::string>{"data.bin", "fresh.bin"}));
}

TEST_F(FileUtilsTest, FailedAtomicWriteKeepsTheOldFileAndRemovesTheTemp) {
    const std::string target = dir_.write("save/data.bin", "old content");
    std::filesystem::create_directories(dir_.path() + "save/a_directory");
    const std::string big(4096, 'x');

    {
        FileSizeLimit limit(100);
        EXPECT_FALSE(FileUtils::writeStringAtomically(target, big));
    }
    EXPECT_FALSE(FileUtils::writeStringAtomically(dir_.path() + "save/a_directory", "text"));
    EXPECT_FALSE(FileUtils::writeStringAtomically(dir_.path() + "missing/dir/file.bin", "text"));
    EXPECT_FALSE(FileUtils::writeStringAtomically(dir_.path() + "save/", "text"));
    EXPECT_FALSE(FileUtils::writeStringAtomically("", "text"));

    EXPECT_EQ(dir_.read("save/data.bin"), "old content");
    EXPECT_EQ(dir_.list("save"), (std::vector<std::string>{"a_directory", "data.bin"}));
    EXPECT_TRUE(dir_.list("save/a_directory").empty());
}


TEST_F(FileUtilsTest, AtomicWriteCanKeepThePreviousVersionUnderAnotherName) {
    const std::string target = dir_.write("save/data.bin", "first");
    const std::string previous = dir_.path() + "save/data.bin.bak";
    const uint64_t writesBefore = FileUtils::durableWriteCount();
    ASSERT_TRUE(FileUtils::writeStringAtomically(target, "second", previous));
    EXPECT_EQ(dir_.read("save/data.bin"), "second");
    EXPECT_EQ(dir_.read("save/data.bin.bak"), "first");
    EXPECT_EQ(FileUtils::durableWriteCount(), writesBefore + 1);

    // A failed write touches neither file.
    {
        FileSizeLimit limit(100);
        EXPECT_FALSE(FileUtils::writeStringAtomically(target, std::string(4096, 'x'), previous));
    }
    EXPECT_EQ(dir_.read("save/data.bin"), "second");
    EXPECT_EQ(dir_.read("save/data.bin.bak"), "first");
    EXPECT_EQ(FileUtils::durableWriteCount(), writesBefore + 1);

    // Nothing to keep: the first write of a file.
    ASSERT_TRUE(FileUtils::writeStringAtomically(dir_.path() + "save/new.bin", "n", dir_.path() + "save/new.bin.bak"));
    EXPECT_EQ(dir_.list("save"), (std::vector<std::string>{"data.bin", "data.bin.bak", "new.bin"}));
}

TEST_F(FileUtilsTest, StaleTempFilesAreRemovedAndNothingElse) {
    for (const char* name : {".settings.plist.tmp-AbC123", ".vlsave0.sav.tmp-000000", ".vlsi.sav.tmp-zzzzzz"})
        dir_.write(std::string("w/") + name, "half a file");
    const std::vector<std::string> kept = {".hidden",       ".tmp-AbC123", ".x.tmp-short", "settings.plist",
                                           "vlsave0.sav.tmp-AbC123", "vlsi.sav"};
    for (const std::string& name : kept) dir_.write("w/" + name, "keep");
    std::filesystem::create_directories(dir_.path() + "w/.dir.tmp-AbC123");
    EXPECT_EQ(FileUtils::removeStaleTempFiles(dir_.path() + "w/"), 3);
    std::vector<std::string> expected = kept;
    expected.push_back(".dir.tmp-AbC123");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir_.list("w"), expected);
    EXPECT_EQ(FileUtils::removeStaleTempFiles(dir_.path() + "missing/"), 0);
}

}  // namespace
}  // namespace engine
