/*
 * Checks a cache that hands out parsed property lists by file path and must notice when a file
 * changes underneath it. The tests write small lists into a temporary directory, ask the cache for
 * them and compare the count read back. The cache is one shared instance, so it is emptied before
 * and after each test.
 */
#include "platform/engine/property_list_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/platform/engine/file_fixtures.h"

namespace engine {
namespace {

std::string countList(int count) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>count</key><integer>" + std::to_string(count) +
           "</integer></dict></plist>";
}

// Gives -1 when the key is absent, so an empty list cannot pass for a real count.
int countOf(const std::shared_ptr<const ValueMap>& dictionary) {
    auto found = dictionary->find("count");
    return found == dictionary->end() ? -1 : found->second.asInt();
}

class PropertyListCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache->clear(); }
    void TearDown() override { cache->clear(); }
    PropertyListCache* cache = PropertyListCache::getInstance();
    engine_test::TempDir dir_;
};

TEST_F(PropertyListCacheTest, KeepsAListUntilItsFileChanges) {
    const std::string path = dir_.write("a.plist", countList(1));
    const auto first = cache->getValueMap(path);
    EXPECT_EQ(countOf(first), 1);
    EXPECT_EQ(cache->getValueMap(path), first);  // the kept list, not read again

    // Another size.
    dir_.write("a.plist", countList(22));
    EXPECT_EQ(countOf(cache->getValueMap(path)), 22);

    // The same size, written at another time.
    const auto written = std::filesystem::last_write_time(path);
    dir_.write("a.plist", countList(33));
    // The time is set by hand because a quick rewrite could land on the same timestamp. 22 and 33
    // have equally many digits, so the size gives no hint.
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    EXPECT_EQ(countOf(cache->getValueMap(path)), 33);

    // The same size and time, but another file put in its place.
    const std::string other = dir_.write("b.plist", countList(44));
    // With size and time equal to those of a.plist, only the file's identity tells the two apart
    // before reading.
    std::filesystem::last_write_time(other, written + std::chrono::seconds(1));
    std::filesystem::rename(other, path);
    EXPECT_EQ(countOf(cache->getValueMap(path)), 44);
    // Each reload replaced the entry for this path instead of adding another.
    EXPECT_EQ(cache->size(), 1u);
}

TEST_F(PropertyListCacheTest, MissingDamagedAndEmptyFilesGiveAnEmptyListAndAreNotKept) {
    const std::string path = dir_.write("a.plist", countList(1));
    ASSERT_EQ(countOf(cache->getValueMap(path)), 1);
    std::filesystem::remove(path);
    EXPECT_TRUE(cache->getValueMap(path)->empty());
    EXPECT_EQ(cache->size(), 0u);

    // Nothing at all, a list cut off inside its number, and a well-formed list whose root is an
    // array instead of a dictionary.
    for (const std::string& content :
         {std::string(), std::string("<?xml version=\"1.0\"?><plist><dict><key>count</key><integer>"),
          std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")}) {
        dir_.write("a.plist", content);
        EXPECT_TRUE(cache->getValueMap(path)->empty()) << content;
    }
    EXPECT_TRUE(cache->getValueMap(dir_.path())->empty());  // a directory
    EXPECT_TRUE(cache->getValueMap("")->empty());
    EXPECT_EQ(cache->size(), 0u);

    // Mended, it is read again.
    dir_.write("a.plist", countList(5));
    EXPECT_EQ(countOf(cache->getValueMap(path)), 5);
}

}  // namespace
}  // namespace engine
