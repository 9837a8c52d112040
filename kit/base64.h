#pragma once
// Standard Base64 (RFC 4648): the 64-character alphabet "A-Z a-z 0-9 + /", "=" as the pad
// character, no line breaks.

#include <cstddef>
#include <string>
#include <string_view>

// Empty text for an empty input (or a null pointer).
std::string base64_encode(const unsigned char* bytes, unsigned int length);

// Decodes from the start of the text up to its end, the first "=", or the first character outside
// the alphabet, whichever comes first; nothing after that point is read. Each complete group of
// four characters gives three bytes, a trailing group of two or three gives one or two, a single
// leftover character gives nothing. The result may hold any byte, zeros included.
std::string base64_decode(const std::string& text);

// The same codings into a caller's buffer, for callers that code many short values.
// base64_encoded_size(length) characters are written; no terminating zero.
size_t base64_encoded_size(size_t length);
void base64_encode_into(const unsigned char* bytes, size_t length, char* out);
// Writes at most text.size() / 4 * 3 + 2 bytes; returns how many.
size_t base64_decode_into(std::string_view text, char* out);
