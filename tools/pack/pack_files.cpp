/*
 * Gives the pack steps their reading, writing and copying. Each helper that can fail reports
 * through ctx.fail and passes on its false, so a step can return the result as it is. The text
 * writers all end in writeBytes, which makes the parent directories and checks the stream.
 */
#include "tools/pack/pack_files.h"

#include <json/reader.h>
#include <json/writer.h>

#include <fstream>
#include <sstream>

#include "kit/scramble.h"

namespace pack {

namespace fs = std::filesystem;

bool readJsonSource(PackContext& ctx, const fs::path& file, Json::Value& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ctx.fail("cannot read " + file.string());
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &out, &errors)) {
        return ctx.fail(file.string() + ": " + errors);
    }
    return true;
}

bool writeBytes(PackContext& ctx, const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // An error here is not looked at, since opening the file below then fails and is reported.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return ctx.fail("cannot write " + file.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what the stream still buffers, so a failure such as a full disk may show
    // only in the check after it.
    out.close();
    if (!out) return ctx.fail("cannot write " + file.string());
    return true;
}

bool writeText(PackContext& ctx, const fs::path& file, const std::string& text) {
    return writeBytes(ctx, file, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writeScrambled(PackContext& ctx, const fs::path& file, const std::string& text) {
    return writeText(ctx, file, scrambledCopy(text));
}

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool copyTree(PackContext& ctx, const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from)) {
        fs::create_directories(to, ec);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    } else {
        fs::create_directories(to.parent_path(), ec);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    // The copy call resets ec, so this tests the copy and not the create_directories before it.
    if (ec) return ctx.fail("cannot copy " + from.string() + ": " + ec.message());
    return true;
}

}  // namespace pack
