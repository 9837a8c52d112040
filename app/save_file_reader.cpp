#include "app/save_file_reader.h"

#include "app/save_damage.h"
#include "app/save_value.h"
#include "kit/scramble.h"

namespace {

// Unscrambled; whatever follows a zero byte is not part of the text.
std::string plainText(std::string fileBytes) {
    scrambleBytes(fileBytes.data(), fileBytes.size());
    if (const size_t zero = fileBytes.find('\0'); zero != std::string::npos) fileBytes.resize(zero);
    return fileBytes;
}

}  // namespace

std::optional<std::string> readableSaveText(std::string fileBytes) {
    std::string text = plainText(std::move(fileBytes));
    FlatJson parsed;
    if (!save_value::parseObject(text, parsed)) return std::nullopt;
    return text;
}

std::optional<SaveText> readSaveText(std::string fileBytes, SaveFileKind kind) {
    std::string text = plainText(std::move(fileBytes));
    FlatJson parsed;
    if (!save_value::parseObject(text, parsed)) return std::nullopt;
    const std::optional<int> damaged =
        kind == SaveFileKind::Save ? damagedSaveMembers(parsed.root()) : damagedSaveInfoMembers(parsed.root());
    if (!damaged) return std::nullopt;
    return SaveText{std::move(text), std::move(parsed), *damaged};
}
