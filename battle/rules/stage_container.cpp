/*
 * Splits a packed data image into entries without copying their bytes. parseContainer checks the
 * header, the table and then each offset before it builds any entry, and containerEntry repeats
 * that whole parse on every call to cut out one entry.
 */
#include "battle/rules/stage_container.h"

#include "battle/rules/big_endian.h"

namespace {
constexpr size_t kHeaderSize = 20;  // the count and four words nobody reads
}

std::optional<std::vector<ContainerEntry>> parseContainer(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const int count = bytesToInt(bytes.data(), 4);
    if (count < 0) return std::nullopt;
    // In 64 bits: a count near 2^31 must not wrap the table size.
    const uint64_t tableEnd = kHeaderSize + 4ull * static_cast<uint64_t>(count);
    // Checked before the vectors are sized, so the data's length bounds how much a damaged count
    // can allocate.
    if (tableEnd > bytes.size()) return std::nullopt;

    std::vector<ContainerEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    std::vector<uint64_t> starts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // An offset is unsigned on disk; read as 32 bits it can never point before the data.
        const uint32_t offset = static_cast<uint32_t>(bytesToInt(bytes.data() + kHeaderSize + 4 * i, 4));
        starts[static_cast<size_t>(i)] = tableEnd + offset;
        if (starts[static_cast<size_t>(i)] > bytes.size()) return std::nullopt;
        // Starts may repeat, which gives an empty entry, but never fall; otherwise end - start
        // below would wrap.
        if (i > 0 && starts[static_cast<size_t>(i)] < starts[static_cast<size_t>(i - 1)]) return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        // With 2 entries the table ends at 28; offsets 0 and 10 in 50 bytes give starts 28 and 38,
        // and sizes 10 and 12.
        const uint64_t end = i + 1 < count ? starts[static_cast<size_t>(i + 1)] : bytes.size();
        entries.push_back({static_cast<size_t>(starts[static_cast<size_t>(i)]),
                           static_cast<size_t>(end - starts[static_cast<size_t>(i)])});
    }
    return entries;
}

std::optional<std::span<const uint8_t>> containerEntry(std::span<const uint8_t> bytes, int index) {
    const auto entries = parseContainer(bytes);
    if (!entries || index < 0 || static_cast<size_t>(index) >= entries->size()) return std::nullopt;
    const ContainerEntry& entry = (*entries)[static_cast<size_t>(index)];
    // The result is a view into the caller's bytes, valid only while that buffer lives.
    return bytes.subspan(entry.start, entry.size);
}
