#pragma once
// The device's own identity, made once at the first launch: the text form of a UUID (36
// upper-case hexadecimal characters in groups of 8-4-4-4-12) whose bits come from the system's
// secure random source, so two devices set up in the same second still differ.

#include <string>

// Writes the text and a terminating zero into buffer (at least 37 bytes); returns 1. Falls back
// to the time-based UUID only when the system has no random source to give.
int makeRandomUuid(char* buffer);

// What the app stores as "UUID": the last 16 characters of such a text.
std::string makeDeviceId();
