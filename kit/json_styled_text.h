#pragma once
// The styled JSON text of the save files and the messages to the Java side.
//
// Byte for byte the text of JsonCpp's StyledWriter, which wrote these files first: members in
// key order, three-space indents, an array of at most 24 scalars on one line when that line
// stays under 74 characters, reals to 17 significant digits (with ".0" on a whole number),
// strings escaped to ASCII with \u escapes, one line break at the end. It is written in one
// pass into one buffer; comments attached to values are not written.

#include <string>

#include <json/value.h>

std::string styledJsonText(const Json::Value& root);
