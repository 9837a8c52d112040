#pragma once
// Package names that come from downloaded catalogues and go to the phone's store: only
// dot-separated parts of letters, digits and '_' ("com.maker.game_2"), no empty part, so that a
// forged name cannot make the store open anything but an app's page.

#include <string>

bool isWellFormedPackageName(const std::string& name);
