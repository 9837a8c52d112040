#include "app/save_file_reader.h"

#include <json/value.h>

#include "app/save_value.h"
#include "kit/scramble.h"

std::optional<std::string> readableSaveText(std::string fileBytes) {
    scrambleBytes(fileBytes.data(), fileBytes.size());
    // Whatever follows a zero byte is not part of the text.
    if (const size_t zero = fileBytes.find('\0'); zero != std::string::npos) fileBytes.resize(zero);
    Json::Value root;
    if (!save_value::parseObject(fileBytes, root)) return std::nullopt;
    return fileBytes;
}
