#pragma once
// The container of "raw/stage_all.dat", "raw/map_all.dat" and "raw/wave.dat": a big-endian entry
// count N, four unused words, N offsets (each relative to the end of the offset table), then the
// entries; an entry ends where the next one starts, the last one at the end of the data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct ContainerEntry {
    size_t start = 0;  // from the first byte of the container
    size_t size = 0;
};

// Every entry of a container image, in order; nullopt when the header, the offset table or any
// offset does not fit the data (an offset before the data, past its end or before the offset
// of the entry in front of it). A damaged table gives nothing rather than some of the entries.
std::optional<std::vector<ContainerEntry>> parseContainer(std::span<const uint8_t> bytes);

// The bytes of entry `index` of a container image; nullopt when the container is damaged or
// the index is negative or not below the entry count.
std::optional<std::span<const uint8_t>> containerEntry(std::span<const uint8_t> bytes, int index);
