/*
 * Feeds raw file contents to readableSaveText and compares each answer with the plain text it
 * should give, or with nullopt for a file that has to be rejected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/save_file_reader.h"
#include "kit/scramble.h"

namespace {

using namespace std::string_literals;

struct FileCase {
    const char* what;
    std::string file;                  // as on the disk
    std::optional<std::string> text;  // what the reader gives
};

TEST(ReadableSaveText, UnscramblesCutsAtZeroAndRejectsWhatIsNoObject) {
    const std::string save = R"({"m_saveIdx": 3})";
    // The s suffix keeps the full length of a literal: without it "\0{junk" would add nothing to
    // the text, and the zero byte would not reach the reader.
    const FileCase cases[] = {
        {"scrambled object", scrambledCopy(save), save},
        {"text ends at the first zero byte", scrambledCopy(save + "\0{junk"s), save},
        {"zero byte inside the object", scrambledCopy(R"({"m_saveIdx")" + "\0: 3}"s), std::nullopt},
        {"plain, not scrambled", save, std::nullopt},
        {"array", scrambledCopy("[1, 2]"), std::nullopt},
        {"empty file", "", std::nullopt},
        {"zero byte first", scrambledCopy("\0"s + save), std::nullopt},
    };
    for (const FileCase& c : cases) EXPECT_EQ(readableSaveText(c.file), c.text) << c.what;
}

}  // namespace
