#pragma once
// An ordering of two JSON texts by their integer member "ti"; true when either does not parse.

#include <string>

bool CompareTickIncSort(const std::string& a, const std::string& b);
