#include "host/run_account.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "host/phone.h"
#include "host/save_query.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"
#include "scenes/menu_scene.h"

namespace host {

namespace {

// The battle keeps its amounts in hundredths (see StageData), so this is exact.
std::string amountText(float value) { return hundredthsText(std::llround(static_cast<double>(value) * 100.0)); }

// A layer another layer put on its stack is an overlay of that screen (a message box, the shop,
// the pause pop-up, a consent dialog); the loading overlay between screens is none.
bool isPopup(const engine::Node* node) {
    if (dynamic_cast<const CCPopLayer*>(node)) return true;
    const auto* layer = dynamic_cast<const VlLayer*>(node);
    return layer && layer->getOwnerLayer() && !dynamic_cast<const LoadingLayer*>(node);
}

// Depth first in child order, hidden subtrees left out.
void collectShown(const engine::Node* node, std::vector<const engine::Node*>& found, bool (*wanted)(const engine::Node*)) {
    if (!node->isVisible()) return;
    if (wanted(node)) found.push_back(node);
    for (const engine::Node* child : node->getChildren()) collectShown(child, found, wanted);
}

void collectNamedButtons(const engine::Node* node, std::string& names) {
    if (!node->getName().empty() && dynamic_cast<const CCTouchSprite*>(node))
        names += (names.empty() ? "" : ", ") + node->getName();
    for (const engine::Node* child : node->getChildren()) collectNamedButtons(child, names);
}

// A pop-up's own name; a message box without one is told by its named buttons, shown or not,
// so that the name stays while it is up.
std::string popupName(const engine::Node* popup) {
    if (!popup->getName().empty()) return popup->getName();
    std::string name = popup->typeName();
    if (!dynamic_cast<const CCPopLayer*>(popup)) return name;
    std::string buttons;
    collectNamedButtons(popup, buttons);
    return buttons.empty() ? name : name + " (" + buttons + ")";
}

const VlLayer* screenLayerOf(const engine::Scene* running) {
    if (!running) return nullptr;
    for (const engine::Node* child : running->getChildren())
        if (const auto* layer = dynamic_cast<const VlLayer*>(child)) return layer;
    return nullptr;
}

// The panels screens show over themselves by making a node of theirs visible, named here as no
// node of theirs is.
void shownPanels(const VlLayer* screen, std::vector<RunAccountPopup>& shown) {
    struct Panel {
        const char* name;
        const engine::Node* node;
    };
    std::vector<Panel> panels;
    if (const auto* menu = dynamic_cast<const MenuScene*>(screen)) {
        panels = {{"menu_option_panel", menu->optionPanel},         {"menu_service_panel", menu->servicePanel},
                  {"menu_attendance_panel", menu->attendancePanel}, {"menu_book_panel", menu->bookPanel},
                  {"menu_gift_panel", menu->giftPanel}};
    } else if (const auto* battle = dynamic_cast<const PlayScene*>(screen)) {
        panels = {{"battle_tower_open", battle->towerOpenLayer},
                  {"battle_monster_book", battle->monPediaLayer},
                  {"battle_result", battle->resultLayer}};
    }
    for (const Panel& panel : panels)
        if (getIsParentVisible(panel.node)) shown.push_back({panel.node, panel.name});
}

}  // namespace

void RunAccount::observe(const engine::Scene* running) {
    observeScreen(running);
    observePopups(running);
    observeBattle(running);
    observeCurrencies();
}

void RunAccount::observeScreen(const engine::Scene* running) {
    // Transitions hold no screen of their own: the one they lead to counts once it runs, a new
    // one of the same kind (a menu left and entered again) too.
    const VlLayer* layer = screenLayerOf(running);
    if (layer == screen_) return;
    screen_ = layer;
    if (layer) screens_.push_back(layer->typeName());
}

void RunAccount::observePopups(const engine::Scene* running) {
    std::vector<ShownPopup> shown;
    if (running) {
        std::vector<const engine::Node*> layers;
        collectShown(running, layers, isPopup);
        for (const engine::Node* layer : layers) shown.push_back({layer, popupName(layer)});
        shownPanels(screenLayerOf(running), shown);
    }
    const auto among = [](const std::vector<ShownPopup>& popups, const ShownPopup& popup) {
        // An address that came back for another pop-up is another pop-up.
        return std::any_of(popups.begin(), popups.end(),
                           [&](const ShownPopup& p) { return p.node == popup.node && p.name == popup.name; });
    };
    std::vector<ShownPopup> still;
    for (const ShownPopup& popup : popups_) {
        if (among(shown, popup)) still.push_back(popup);
        else report("popup " + popup.name + " closed");
    }
    for (const ShownPopup& popup : shown) {
        if (among(still, popup)) continue;
        still.push_back(popup);
        report("popup " + popup.name);
    }
    popups_ = std::move(still);
}

void RunAccount::observeBattle(const engine::Scene* running) {
    const auto* battle = dynamic_cast<const PlayScene*>(screenLayerOf(running));
    if (battle != battle_) {
        battle_ = battle;
        wave_ = 0;
        lives_.clear();
        gold_.clear();
        outcomeReported_ = false;
    }
    const StageSolver* solver = battle ? battle->stageSolver : nullptr;
    // Until its waves are loaded the stage has no amounts to show.
    if (!solver || !solver->stageData || solver->waveTotal <= 0) return;
    if (solver->waveCounter != wave_) {
        wave_ = solver->waveCounter;
        if (wave_ > 0) report("battle: wave " + std::to_string(wave_) + " of " + std::to_string(solver->waveTotal));
    }
    if (const std::string lives = amountText(solver->stageData->getLife()); lives != lives_) {
        lives_ = lives;
        report("battle: lives " + lives);
    }
    if (const std::string gold = amountText(solver->stageData->getResource()); gold != gold_) {
        gold_ = gold;
        report("battle: gold " + gold);
    }
    const GameData* game = solver->gameData;
    if (!game) return;
    // A retry or a continue plays on: its end is another outcome.
    if (game->state < GameData::State_GivenUp) outcomeReported_ = false;
    if (game->state != GameData::State_Finished || outcomeReported_) return;
    outcomeReported_ = true;
    if (game->win) {
        ++battlesWon_;
        const int stars = solver->resultStars;
        report("battle: won, " + std::to_string(stars) + (stars == 1 ? " star" : " stars"));
    } else {
        ++battlesLost_;
        report(game->giveUp ? "battle: lost (given up)" : "battle: lost");
    }
}

void RunAccount::observeCurrencies() {
    const SaveData* save = runningAppSave();
    if (!save) return;
    const std::string currencies = "rubies " + hundredthsText(save->getAppDataHundredths(SaveData::kWallet, 1)) +
                                   ", gold " + hundredthsText(save->getAppDataHundredths(SaveData::kWallet, 2));
    if (currencies == currencies_) return;
    currencies_ = currencies;
    report("currencies: " + currencies);
}

std::vector<std::string> RunAccount::summary(double virtualSeconds) const {
    std::vector<std::string> lines;
    std::string screens = "summary: screens";
    for (size_t i = 0; i < screens_.size(); ++i) screens += (i == 0 ? " " : ", ") + screens_[i];
    if (screens_.empty()) screens += " none";
    lines.push_back(screens);
    lines.push_back("summary: battles won " + std::to_string(battlesWon_) + ", lost " + std::to_string(battlesLost_));
    lines.push_back("summary: currencies " + (currencies_.empty() ? std::string("not seen") : currencies_));
    char text[64];
    std::snprintf(text, sizeof text, "summary: virtual %.3f s", virtualSeconds);
    lines.push_back(text);
    return lines;
}

}  // namespace host
