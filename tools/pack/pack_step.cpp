/*
 * Gathers the steps that registrars add during start-up and runs them in name order, sharing one
 * PackContext.
 */
#include "tools/pack/pack_step.h"

#include <algorithm>

namespace pack {

namespace {
std::vector<PackStep>& registry() {
    // Built on the first call, so a registrar in another source file can add its step whichever
    // file is initialised first.
    static std::vector<PackStep> steps;
    return steps;
}
}  // namespace

bool PackContext::fail(std::string message) {
    errors.push_back(std::move(message));
    return false;
}

std::vector<PackStep> packSteps() {
    std::vector<PackStep> steps = registry();
    std::sort(steps.begin(), steps.end(), [](const PackStep& a, const PackStep& b) { return a.name < b.name; });
    return steps;
}

PackStepRegistrar::PackStepRegistrar(const char* name, PackStepFunction run) { registry().push_back({name, run}); }

bool runPackSteps(PackContext& ctx) {
    bool ok = true;
    for (const PackStep& step : packSteps()) {
        if (!step.run(ctx)) ok = false;
    }
    return ok;
}

}  // namespace pack
