#pragma once
// The account of a run beyond the scene lines, as a player would follow it: pop-ups that show
// and close, the battle's waves, lives, gold and outcome, and the save's currencies, each
// reported in the frame it changed (several changes in one frame make one line); and the tally
// the run's summary gives. Nothing here depends on wall time or on where objects lie in memory.

#include <string>
#include <vector>

class PlayScene;

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace host {

// A pop-up while it shows: the node is compared only, never followed, as it may be gone.
struct RunAccountPopup {
    const engine::Node* node = nullptr;
    std::string name;
};

class RunAccount {
public:
    // After each frame (and before the first): reports what changed on `running` since the
    // last call. Null: no scene runs.
    void observe(const engine::Scene* running);

    // The summary's lines but the wall times: the screens entered in order, the battles won
    // and lost, the currencies last seen and the virtual time.
    std::vector<std::string> summary(double virtualSeconds) const;

    int battlesWon() const { return battlesWon_; }
    int battlesLost() const { return battlesLost_; }
    const std::vector<std::string>& screens() const { return screens_; }

private:
    using ShownPopup = RunAccountPopup;

    void observeScreen(const engine::Scene* running);
    void observePopups(const engine::Scene* running);
    void observeBattle(const engine::Scene* running);
    void observeCurrencies();

    const engine::Node* screen_ = nullptr;  // the running screen's layer, compared only
    std::vector<std::string> screens_;
    std::vector<ShownPopup> popups_;  // in the order they showed

    const PlayScene* battle_ = nullptr;  // compared only
    int wave_ = 0;
    std::string lives_;
    std::string gold_;
    bool outcomeReported_ = false;
    int battlesWon_ = 0;
    int battlesLost_ = 0;

    std::string currencies_;  // "rubies 36, gold 1200"; empty before the save was seen
};

}  // namespace host
