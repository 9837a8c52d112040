#pragma once
// One step of the packing tool: it reads its part of the readable sources and writes the game's
// files for it. Steps register themselves at start-up and run in the order of their names.

#include <filesystem>
#include <string>
#include <vector>

namespace pack {

struct PackContext {
    std::filesystem::path source;  // the readable sources (content/)
    std::filesystem::path out;     // the packed content directory
    std::vector<std::string> errors;

    // Records an error and answers false, so a step can `return ctx.fail(...)`.
    bool fail(std::string message);
};

using PackStepFunction = bool (*)(PackContext&);

struct PackStep {
    std::string name;
    PackStepFunction run;
};

// Every registered step, sorted by name.
std::vector<PackStep> packSteps();

// Registers a step; use through a namespace-scope `const PackStepRegistrar`.
struct PackStepRegistrar {
    PackStepRegistrar(const char* name, PackStepFunction run);
};

// Runs every step; false when any failed (all still run, so one run lists every error).
bool runPackSteps(PackContext& ctx);

}  // namespace pack
