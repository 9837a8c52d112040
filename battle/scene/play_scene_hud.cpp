// The HUD's refresh, its buttons and the short feedback effects.

#include "battle/scene/play_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/wave_data.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/touch.h"

using play_scene::appManager;
using play_scene::playClick;
using play_scene::answerBeforeRelease;
using play_scene::touchesOn;
using play_scene::isBattleMode;

namespace {

// The screen's size in the units of the edge windows below; visibleMapRect divides it by the zoom
// to get the part of the map in view.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
// Width of the mana bar's texture when full; refreshUITick shows a share of it.
constexpr float kManaFillWidth = 256.0f;
// Lets refreshUITick find a pulse that is already running on the mana button, and stop that one
// action.
constexpr int kManaPulseTag = 3030;
// Children of a wave-start button (see the board): the pulse holds the gauge and the icon.
constexpr int kWavePulseTag = 1005;
constexpr int kWaveGaugeTag = 5;
constexpr int kWaveIconTag = 88;
constexpr int kWaveHandTag = 33;
constexpr int kArrowTag = 10;

// The counters' text as "%d" and "%d/%d" give it, without the cost of a format string: the
// HUD sets them several times a frame.
void showNumber(engine::Label* label, int value) {
    // Labels may be null here and in the helpers below, so the refresh code need not test each
    // widget.
    if (label) label->setString(std::to_string(value));
}

void showFraction(engine::Label* label, int first, int second) {
    if (!label) return;
    std::string text = std::to_string(first);
    text += '/';
    text += std::to_string(second);
    label->setString(text);
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

// Where a point outside the visible map goes on the screen edge: the windows along each edge.
struct EdgeWindowSet {
    // The top and bottom limits are x positions and the right and left ones are y positions, in
    // screen units. They keep the arrows on the free stretches of each edge.
    float topMin, topMax, bottomMin, bottomMax, rightMin, rightMax, leftMin, leftMax;
};
constexpr EdgeWindowSet kWaveMarkerWindows = {420, 1000, 590, 850, 160, 540, 140, 510};
constexpr EdgeWindowSet kEnemyWarningWindows = {420, 1000, 590, 800, 220, 540, 220, 590};

}  // namespace

// Caches what the HUD shows from the save and reads it again only when the save's revision has
// changed. A write to the save that left the revision alone would therefore not reach the screen.
// The returned reference is to the member itself, which a later call may overwrite.
const PlayScene::HudSavedAmounts& PlayScene::savedAmounts() {
    AppManager* manager = appManager();
    const SaveData* save = manager ? manager->saveData.get() : nullptr;
    if (!save) {
        hudSaved = HudSavedAmounts();  // no save shows 0
    } else if (save->revision() != hudSaved.revision) {
        hudSaved.rubies = static_cast<int>(save->getAppData(0, 1));
        hudSaved.gold = static_cast<int>(save->getAppData(0, 2));
        hudSaved.manaMaximum = save->getAppData(1, 1);
        hudSaved.revision = save->revision();
    }
    return hudSaved;
}

// The same scheme for the running battle: life, resource and mana are copied together when the
// stage's revision moves, so one refresh shows values that belong together.
const PlayScene::HudBattleAmounts& PlayScene::battleAmounts(const StageData& stage) {
    if (stage.revision() != hudBattle.revision) {
        hudBattle.life = stage.getLife();
        hudBattle.resource = stage.getResource();
        hudBattle.mana = stage.getMana();
        hudBattle.revision = stage.revision();
    }
    return hudBattle;
}

// Brings counters, speed buttons and skill buttons in line with the solver. It can be called at
// any time and as often as needed, since it derives what it shows from the current state; the
// click handlers call it after a change. Without a solver or its stage data it leaves the HUD as
// it is.
void PlayScene::refreshUI() {
    StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stageSolver || !stage) return;
    const HudBattleAmounts& battle = battleAmounts(*stage);
    showNumber(lifeLabel, static_cast<int>(battle.life));
    showNumber(goldLabel, static_cast<int>(battle.resource));
    // The endless mode has no total to show, so the wave counter and the loop count are added into
    // one number: 7 and 20 show 27. The other modes show the counter over the total.
    if (m_gamemode == 1) {
        showNumber(waveLabel, stageSolver->waveCounter + stageSolver->endlessLoopCount);
    } else {
        showFraction(waveLabel, stageSolver->waveCounter, stageSolver->waveTotal);
    }
    const HudSavedAmounts& saved = savedAmounts();
    showNumber(rubyLabel, saved.rubies);
    showNumber(manaRefillRubyLabel, saved.rubies);
    showNumber(goldBalanceLabel, saved.gold);
    showNumber(manaRefillGoldLabel, saved.gold);

    AppManager* manager = appManager();
    // A setting other than fast (a damaged settings file) plays at the normal speed.
    stageSolver->speedIndex = manager && manager->gameSpeed == 1 ? 1 : 0;
    setShown(speedButtons[0], stageSolver->speedIndex == 0);
    setShown(speedButtons[1], stageSolver->speedIndex == 1);
    // Auto-play is never offered on the HUD.
    setShown(autoButtons[0], false);
    setShown(autoButtons[1], false);

    for (int i = 0; i < StageSolver::kSkillCount; ++i) {
        CCTouchSprite* button = skillButtons[i];
        if (!button) continue;
        // Three states: cooled down with enough mana is enabled; cooled down without mana is
        // disabled with the no-mana mark; still cooling is disabled without the mark, as the
        // cool-down gauge already tells why.
        if (stageSolver->getSkillTimeFull(i)) {
            if (stageSolver->getSkillManaEnough(i, battle.mana)) {
                button->setEnabled(true);
                setShown(skillNoManaMarks[i], false);
                // The glow plays once when the skill becomes ready, not on each refresh. Losing
                // readiness in either branch below clears the flag, so the next time plays it
                // again.
                if (!skillReadyGlowPlayed[i]) {
                    skillReadyGlowPlayed[i] = true;
                    playSkillReadyGlow(button);
                }
            } else {
                button->setEnabled(false);
                setShown(skillNoManaMarks[i], true);
                skillReadyGlowPlayed[i] = false;
            }
        } else {
            button->setEnabled(false);
            setShown(skillNoManaMarks[i], false);
            skillReadyGlowPlayed[i] = false;
        }
    }

    // The marks are hidden first, so that changing from one skill to another cannot leave two
    // checks showing.
    for (engine::Node* check : skillCheckMarks) setShown(check, false);
    const int armed = stageSolver->armedSkill;
    if (stageSolver->skillArmed) {
        // skillArmed says whether a skill is armed and armedSkill says which; the index can keep
        // an old value while nothing is armed.
        if (armed >= 0 && armed < StageSolver::kSkillCount) setShown(skillCheckMarks[armed], true);
    } else {
        setShown(skillRange, false);
    }
}

// Plays up to six frames at 0.1 seconds each over the centre of the button, then removes itself
// through removeObject. Frames missing from the cache are skipped, and with none at all there is
// no glow.
void PlayScene::playSkillReadyGlow(engine::Node* button) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    for (int n = 0; n <= 5; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "game/maan_effect%02d.webp", n);
        if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    if (frames.empty()) return;
    engine::Sprite* glow = engine::Sprite::createWithSpriteFrame(frames.front());
    if (!glow) return;
    const engine::Size size = button->getContentSize();
    glow->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    button->addChild(glow);
    glow->runAction(engine::Sequence::create(
        engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.1f)),
        engine::CallFuncN::create(this, &PlayScene::removeObject)));
}

// The part of the HUD that changes with time: the mana bar and its text, the pulse of the mana
// button and the cool-down gauges. The rest is left to refreshUI, which it calls when a skill has
// cooled down.
void PlayScene::refreshUITick() {
    StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stageSolver || !stage) return;
    const float mana = battleAmounts(*stage).mana;
    const float maximum = savedAmounts().manaMaximum;
    if (manaGaugeFill) {
        // A maximum of 0 or less (a damaged save) shows the bar empty.
        const float width = maximum > 0.0f ? mana / maximum * kManaFillWidth : 0.0f;
        // The bar is cropped through its texture rectangle, not scaled, so the picture keeps its
        // proportions. Only the width changes; a negative mana is held at 0.
        engine::Rect rect = manaGaugeFill->getTextureRect();
        rect.size.width = std::max(0.0f, width);
        manaGaugeFill->setTextureRect(rect);
    }
    showFraction(manaLabel, static_cast<int>(mana), static_cast<int>(maximum));
    if (CCTouchSprite* button = manaButton) {
        engine::Node* plus = manaPlusMark;
        if (mana < maximum) {
            // This runs again and again while mana is short. Without the test by tag, each run
            // would add another endless pulse to the button.
            if (!button->getActionByTag(kManaPulseTag)) {
                engine::Action* pulse = engine::RepeatForever::create(
                    engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::DelayTime::create(0.1f),
                                             engine::ScaleTo::create(0.2f, 1.0f)));
                pulse->setTag(kManaPulseTag);
                button->runAction(pulse);
            }
            setShown(plus, true);
        } else {
            // Stops the pulse by its tag and leaves any other action of the button running.
            button->stopActionByTag(kManaPulseTag);
            setShown(plus, false);
        }
    }
    bool anyReady = false;
    for (int i = 0; i < StageSolver::kSkillCount; ++i) {
        const float full = stageSolver->getSkillFullCoolTime(i);
        // A timer at 3 of a full time of 12 gives 25 percent. The timer counts up, so 100 means
        // ready; a skill without a cool-down counts as ready and is kept out of the division.
        const float percent = full > 0.0f ? stageSolver->skillCoolTimer[i] / full * 100.0f : 100.0f;
        if (skillCoolGauges[i]) skillCoolGauges[i]->setPercentage(percent);
        if (percent >= 100.0f) anyReady = true;
    }
    // A cool-down runs out without a touch, so this is where the button of a skill that has become
    // ready gets enabled. It also keeps the enabled state in step with the mana while any skill is
    // ready.
    if (anyReady) refreshUI();
}

// Last step of the one-shot effects, called with the node that ran the sequence. The node may be
// destroyed by the removal, so nothing may use it afterwards.
void PlayScene::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

// The counterpart of removeObject for a node that is kept and shown again, such as the low-life
// warning.
void PlayScene::hideObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setVisible(false);
}

// The part of the map on the screen, in map units. The container moves against the view: at
// position (-400, -200) and zoom 2, the rectangle starts at (200, 100) and measures 640 by 360.
// Without a map view it is the plain screen.
engine::Rect PlayScene::visibleMapRect() const {
    engine::Vec2 inner;
    float zoom = 1.0f;
    if (mapView) {
        inner = mapView->getInnerContainerPosition();
        zoom = mapView->getZoom();
    }
    // Written as a negation so that a NaN is caught along with zero and negative values.
    if (!(zoom > 0.0f)) zoom = 1.0f;
    return engine::Rect(-inner.x / zoom, -inner.y / zoom, kScreenWidth / zoom, kScreenHeight / zoom);
}

// Takes a point in map units and returns a position on the screen's edge, with the angle from
// there to the point. The point has to lie outside the visible map: one inside would fall through
// to the left edge. refresh_waveInfo sorts such points out before it calls this.
PlayScene::EdgePlacement PlayScene::placeOnEdge(engine::Vec2 mapPoint, engine::Size arrowSize,
                                                EdgeWindows windows) const {
    const EdgeWindowSet& win = windows == EdgeWindows::WaveMarker ? kWaveMarkerWindows : kEnemyWarningWindows;
    const engine::Rect visible = visibleMapRect();
    engine::Vec2 inner;
    float zoom = 1.0f;
    if (mapView) {
        inner = mapView->getInnerContainerPosition();
        zoom = mapView->getZoom();
    }
    if (!(zoom > 0.0f)) zoom = 1.0f;
    // Offsets from the lower left corner of the visible part, still in map units. Multiplied by
    // the zoom they are screen positions, as the straight-edge cases below use them.
    const float a = mapPoint.x - visible.getMinX();
    const float b = mapPoint.y - visible.getMinY();
    const float halfW = arrowSize.width / 2.0f;
    const float halfH = arrowSize.height / 2.0f;
    // Half the arrow's size keeps it wholly on the screen, as the position is its centre.
    const float right = kScreenWidth - halfW;
    const float top = kScreenHeight - halfH;
    const bool above = mapPoint.y > visible.getMaxY();
    const bool below = mapPoint.y < visible.getMinY();
    const bool toRight = mapPoint.x > visible.getMaxX();
    const bool toLeft = mapPoint.x < visible.getMinX();

    engine::Vec2 at;
    // In the four corner cases the marker goes to one of the two edges that meet there, at the end
    // of that edge's window nearest the corner. They come before the single edges, whose tests
    // would also match these points.
    if (above && toRight) {
        at = a > b ? engine::Vec2(std::min(right, win.topMax), top) : engine::Vec2(right, std::min(top, win.rightMax));
    } else if (above && toLeft) {
        at = -a > b ? engine::Vec2(std::max(halfW, win.topMin), top) : engine::Vec2(halfW, std::min(top, win.leftMax));
    } else if (below && toRight) {
        at = -b >= a ? engine::Vec2(right, std::max(halfH, win.rightMin))
                     : engine::Vec2(std::min(right, win.bottomMax), halfH);
    } else if (below && toLeft) {
        at = a >= b ? engine::Vec2(halfW, std::max(halfH, win.leftMin))
                    : engine::Vec2(std::max(halfW, win.bottomMin), halfH);
    } else if (above) {
        // Past a single edge the marker follows the point along it, within the window. For a wave
        // marker above the map at zoom 1, an offset of 700 stays 700, while 300 is moved to 420.
        at = engine::Vec2(std::clamp(a * zoom, win.topMin, win.topMax), top);
    } else if (below) {
        at = engine::Vec2(std::clamp(a * zoom, win.bottomMin, win.bottomMax), halfH);
    } else if (toRight) {
        at = engine::Vec2(right, std::clamp(b * zoom, win.rightMin, win.rightMax));
    } else {
        at = engine::Vec2(halfW, std::clamp(b * zoom, win.leftMin, win.leftMax));
    }
    // The angle needs both ends in the same units, so the point is converted from map to screen
    // first.
    const engine::Vec2 screenPoint(mapPoint.x * zoom + inner.x, mapPoint.y * zoom + inner.y);
    EdgePlacement placement;
    placement.position = at;
    // In degrees, with the vertical part negated because the engine counts rotation clockwise: a
    // point straight to the right gives 0, one straight above gives -90.
    placement.rotation = std::atan2(-(screenPoint.y - at.y), screenPoint.x - at.x) * 180.0f / 3.14159f;
    return placement;
}

// Shows the offer to call the next wave early. The progress runs from 0 to 1 and fills the gauges;
// at 0 or below there is no offer, and the buttons and markers are hidden. Each spawn point in the
// list gets its button on the map, and an arrow on the screen's edge when that button is out of
// view.
void PlayScene::refresh_waveInfo(float progress, std::list<PointWave*> points) {
    const bool offered = progress > 0.0f;
    setShown(waveButton, offered);
    // An offer that ends takes the first tap with it, so the next offer again needs two taps.
    if (!offered) waveCallArmed = false;
    if (waveIcon) waveIcon->setTileIndex(waveCallArmed ? 1 : 0);
    if (waveGauge) waveGauge->setPercentage(progress * 100.0f);

    // Buttons and markers are hidden first and shown again per point, so those of the previous
    // wave do not stay behind.
    for (CCTouchSprite* button : waveStartButtons) setShown(button, false);
    for (engine::Node* marker : waveEdgeMarkers) setShown(marker, false);
    if (!offered) return;

    const engine::Rect visible = visibleMapRect();
    // The pointing hand helps in the first three stages of the stage mode.
    const bool handsShown = m_gamemode == 0 && m_stageIdx >= 0 && m_stageIdx <= 2;
    const bool tutorHidesHand = tutorRunning && !tutorOff;
    // True until the first usable point has been handled, so just one button gets the hand.
    // Entries skipped above the reset do not use it up.
    bool firstHandled = true;
    for (const PointWave* point : points) {
        if (!point) continue;
        const int n = point->Pos;
        // A spawn index without its button (a damaged wave entry) has nothing to show.
        if (n < 0 || n >= static_cast<int>(waveStartButtons.size())) continue;
        CCTouchSprite* button = waveStartButtons[static_cast<size_t>(n)];
        if (!button) continue;
        button->setVisible(true);
        if (engine::Node* pulse = button->getChildByTag(kWavePulseTag)) {
            // The cast gives null when the child is missing or of another type, and the gauge is
            // then left out.
            if (auto* gauge = dynamic_cast<engine::ProgressTimer*>(pulse->getChildByTag(kWaveGaugeTag)))
                gauge->setPercentage(progress * 100.0f);
            if (auto* icon = dynamic_cast<CCTiledSprite*>(pulse->getChildByTag(kWaveIconTag)))
                icon->setTileIndex(waveCallArmed ? 1 : 0);
        }
        if (handsShown) {
            if (engine::Node* hand = button->getChildByTag(kWaveHandTag))
                hand->setVisible(firstHandled && !tutorHidesHand);
        }
        firstHandled = false;

        const bool positioned = n < static_cast<int>(waveStartPositions.size()) &&
                                waveStartPositions[static_cast<size_t>(n)].has_value();
        if (!positioned) continue;  // a button without a route points nowhere
        const engine::Vec2 mapPoint = *waveStartPositions[static_cast<size_t>(n)];
        // The button itself is in view, so its marker stays hidden from the loop above.
        if (visible.containsPoint(mapPoint)) continue;
        // The positions and the markers are separate lists, so the index is checked against each.
        if (n >= static_cast<int>(waveEdgeMarkers.size())) continue;
        engine::Node* marker = waveEdgeMarkers[static_cast<size_t>(n)];
        if (!marker) continue;
        engine::Node* arrow = marker->getChildByTag(kArrowTag);
        // Without an arrow the size is zero and the marker sits right on the border.
        const EdgePlacement placement =
            placeOnEdge(mapPoint, arrow ? arrow->getContentSize() : engine::Size(), EdgeWindows::WaveMarker);
        marker->setVisible(true);
        marker->setPosition(placement.position);
        if (arrow) arrow->setRotation(placement.rotation);
    }
}

// Places the enemy warning the way the wave markers are placed, but within its own windows. The
// point is in map units and is not tested against the visible part here, so the caller switches
// the warning on only for a point outside it.
void PlayScene::refresh_enemyWarnInfo(bool on, float x, float y) {
    if (!enemyWarning) return;
    enemyWarning->setVisible(on);
    if (!on) return;
    const EdgePlacement placement =
        placeOnEdge(engine::Vec2(x, y), enemyWarningArrow ? enemyWarningArrow->getContentSize() : engine::Size(),
                    EdgeWindows::EnemyWarning);
    enemyWarning->setPosition(placement.position);
    if (enemyWarningArrow) enemyWarningArrow->setRotation(placement.rotation);
}

// Plays the effects of losing life: a heart that floats up and fades, a red alert at 4 or less,
// and a bump of the counter. It does not set the number; that comes with refreshUI.
void PlayScene::lifeReduce(int life) {
    if (infoPanel) {
        engine::Node* heart = engine::Sprite::createWithSpriteFrameName("common/heart.webp");
        if (heart) {
            heart->setPosition(engine::Vec2(41.0f, 38.0f));
            infoPanel->addChild(heart);
            heart->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::MoveBy::create(1.0f, engine::Vec2(0.0f, 35.0f)),
                                      engine::FadeTo::create(1.0f, 0)),
                engine::CallFuncN::create(this, &PlayScene::removeObject)));
        }
    }
    if (life <= 4 && lowLifeWarning) {
        // Another loss during the warning starts it over. One round takes 0.13 and 0.33 seconds,
        // so three last about 1.4 seconds before hideObject ends them.
        lowLifeWarning->stopAllActions();
        lowLifeWarning->setVisible(true);
        lowLifeWarning->runAction(engine::Sequence::create(
            engine::Repeat::create(
                engine::Sequence::create(engine::FadeTo::create(0.13f, 255), engine::FadeTo::create(0.33f, 0)), 3),
            engine::CallFuncN::create(this, &PlayScene::hideObject)));
    }
    if (lifeLabel) {
        lifeLabel->stopAllActions();
        // A bump cut short would leave the label enlarged, so the new one starts from the normal
        // size.
        lifeLabel->setScale(1.0f);
        lifeLabel->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.5f),
                                                      engine::DelayTime::create(0.1f),
                                                      engine::ScaleTo::create(0.2f, 1.0f)));
    }
}

// Floats the amount from the given place for one second, up when earned and down when spent, then
// removes it. The sign comes from the flag, so the amount is passed as a positive number. The
// label is a child of the picture and moves and goes with it.
void PlayScene::floatResource(engine::Vec2 position, int amount, bool earned) {
    if (!textLayer) return;
    engine::Node* mark = engine::Sprite::createWithSpriteFrameName("game/resource.webp");
    if (!mark) mark = engine::Node::create();  // the number still floats without its picture
    mark->setPosition(position);
    textLayer->addChild(mark);
    char text[24];
    // The buffer has room for the sign, the longest int and the end mark.
    std::snprintf(text, sizeof text, earned ? "+%d" : "-%d", amount);
    engine::Label* label = engine::Label::createWithBMFont("fonts/twfont.fnt", text);
    // Without the bitmap font a plain label carries the same text.
    if (!label) {
        label = engine::Label::create();
        label->setString(text);
    }
    label->setScale(2.0f / 3.0f);
    label->setPosition(engine::Vec2(30.0f, 12.0f));
    mark->addChild(label);
    mark->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(1.0f, engine::Vec2(0.0f, earned ? 35.0f : -35.0f)),
                              engine::FadeTo::create(1.0f, 0)),
        engine::CallFuncN::create(this, &PlayScene::removeObject)));
}

void PlayScene::resourceReduce(engine::Vec2 position, int amount) { floatResource(position, amount, false); }

void PlayScene::resourceAdd(engine::Vec2 position, int amount) { floatResource(position, amount, true); }

// Calling a wave takes two taps: the first arms the call and the second starts it. The armed state
// is shared by the spawn buttons, so the second tap may land on another one. A touch on the map or
// the end of the offer disarms it.
bool PlayScene::OnClick_stage_wavestart(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                        bool inside) {
    (void)sender;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    if (!waveCallArmed) {
        // The first tap only arms the call: the icons show the check at the next refresh.
        waveCallArmed = true;
        return true;
    }
    waveCallArmed = false;
    const engine::Vec2 at = touch ? touch->getLocation() : engine::Vec2();
    // Hands over the place of the touch in screen units, or the origin when there is no touch.
    if (stageSolver) stageSolver->stageWaveStart(at.x, at.y);
    refreshUI();
    // These two steps are reached by starting a wave, so the tutorial is checked only after the
    // start.
    if (tutorRunning && tutorMode == 0 && tutorStep == 8) checkTutorMode();
    if (tutorRunning && tutorMode == 1 && tutorStep == 7) checkTutorMode();
    return true;
}

bool PlayScene::tutorialHoldsMap() const {
    // The tutorial walks the player through the board first; the map answers once it reaches
    // the skill steps.
    return tutorRunning && ((tutorMode == 1 && tutorStep < 11) || (tutorMode == 0 && tutorStep < 13));
}

// OnClick_stage_back calls this after a cast and also after a touch that casts nothing, so either
// one checks the tutorial at step 13.
void PlayScene::advanceTutorialAtCast() {
    if (tutorRunning && tutorMode == 0 && tutorStep == 13) checkTutorMode();
}

// Clears only the flag and keeps the index in armedSkill. The refresh then hides the check mark
// and the range preview.
void PlayScene::disarmSkill() {
    if (stageSolver) stageSolver->skillArmed = 0;
    refreshUI();
}

// Moves the preview of the armed skill to a point in the map button's own coordinates. An index
// outside the skills shows nothing.
void PlayScene::showSkillRange(engine::Vec2 at) {
    if (!skillRange || !stageSolver) return;
    const int armed = stageSolver->armedSkill;
    if (armed < 0 || armed >= StageSolver::kSkillCount) return;
    const float range = stageSolver->getHeroSkillData(armed).skill_range;
    const engine::Size size = skillRange->getContentSize();
    // The preview lies on the ground: its ellipse is flattened like the skill's own area.
    if (size.width > 0.0f) skillRange->setScaleX(range / size.width);
    // For a range of 200 and a picture of 100 by 100, the scales are 2 across and 1.3 down.
    if (size.height > 0.0f) skillRange->setScaleY(range / size.height * 0.65f);
    skillRange->setPosition(at);
    skillRange->setVisible(true);
}

// Handles touches on the map itself. An armed skill is previewed at touch-down and while moving,
// and cast on release. A touch that cannot cast returns false and so leaves the touch unclaimed.
bool PlayScene::OnClick_stage_back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside) {
    (void)sender;
    (void)tag;
    if (!touchesOn(this) || !inside || !touch || !mapButton || !stageSolver) return false;
    StageData* stage = stageSolver->stageData;
    // The cell size is a divisor below, so zero must not get through.
    if (!stage || stage->cellSize <= 0) return false;
    const engine::Vec2 local = mapButton->convertToNodeSpace(touch->getLocation());
    const int x = static_cast<int>(local.x);
    const int y = static_cast<int>(local.y);
    if (x < 0 || y < 0) return false;  // a negative pixel would round into cell 0
    // With cells of 40, a pixel at 95 falls in column 2.
    const int column = x / stage->cellSize;
    const int row = y / stage->cellSize;
    if (column >= stage->gridWidth || row >= stage->gridHeight) return false;
    if (tutorialHoldsMap()) return false;

    const engine::Vec2 at(static_cast<float>(x), static_cast<float>(y));
    // Worked out anew for each event: the wave must be running, a skill armed and the cell under
    // the finger passable. A finger can thus move between places where the skill can and cannot be
    // cast.
    const bool casts = stageSolver->waveStarted && stageSolver->skillArmed &&
                       stageSolver->getPassable(engine::Vec2(static_cast<float>(column), static_cast<float>(row)));
    switch (id) {
        case CLICK_EVENT_BEGAN:
            // A touch on the map closes what is open over it and takes back the first tap of a
            // wave call, whether or not it goes on to cast.
            hideManaRefillPop();
            if (towerConstructPop) towerConstructPop->hideTowerConst();
            setShown(enemyInfoPanel, false);
            waveCallArmed = false;
            if (casts) {
                showSkillRange(at);
                return true;
            }
            disarmSkill();
            advanceTutorialAtCast();
            return false;
        case CLICK_EVENT_MOVED:
            if (casts) {
                showSkillRange(at);
                return true;
            }
            // Over a cell that cannot take the skill, only the preview goes away. The skill stays
            // armed, so moving back onto a passable cell shows it again; a release here disarms
            // it.
            if (skillRange) {
                skillRange->setVisible(false);
                skillRange->setPosition(at);
            }
            return false;
        case CLICK_EVENT_ENDED:
            waveCallArmed = false;
            if (casts) {
                // The skill lands at the exact pixel, not at the cell's centre; the cell only
                // decides whether it may be cast.
                stageSolver->runSkill(stageSolver->armedSkill, at);
                advanceTutorialAtCast();
                refreshUI();
                return true;
            }
            disarmSkill();
            advanceTutorialAtCast();
            return false;
        default:
            return false;
    }
}

// Arms or disarms a skill; the cast itself follows with a touch on the map in OnClick_stage_back.
// Before the first wave has started the buttons do not respond.
bool PlayScene::OnClick_Hero_Skill(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside) {
    (void)sender;
    (void)touch;
    if (!touchesOn(this) || !inside || !stageSolver || !stageSolver->waveStarted) return false;
    if (id == CLICK_EVENT_BEGAN) {
        // Taking a skill in hand ends auto-play at touch-down, before the release arms anything.
        if (stageSolver->autoOn) {
            stageSolver->setAuto(false);
            refreshUI();
        }
        return true;
    }
    if (id != CLICK_EVENT_ENDED) return true;
    if (tag < 0 || tag >= StageSolver::kSkillCount) return false;  // not one of the three buttons
    // A second tap on the armed skill puts it away.
    if (stageSolver->skillArmed && stageSolver->armedSkill == tag) {
        stageSolver->skillArmed = 0;
    } else if (stageSolver->getSkillTimeFull(tag) && stageSolver->getSkillManaEnough(tag)) {
        stageSolver->armedSkill = tag;
        stageSolver->skillArmed = 1;
        if (tutorRunning && tutorMode == 0 && tutorStep == 12) checkTutorMode();
    } else {
        // Tapping a skill that is not ready also disarms another one that was.
        stageSolver->skillArmed = 0;
    }
    refreshUI();
    return true;
}

bool PlayScene::OnClick_stage_gamespeed(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                        bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // Switches between 0, normal, and 1, fast. Without a solver the result is normal speed.
    const int speed = stageSolver && stageSolver->speedIndex == 0 ? 1 : 0;
    if (stageSolver) stageSolver->speedIndex = speed;
    if (speed == 1 && tutorRunning && tutorMode == 0 && tutorStep == 10) checkTutorMode();
    setShown(speedButtons[1], speed == 1);
    setShown(speedButtons[0], speed == 0);
    // Has to come before refreshUI, which copies the manager's speed into the solver and would
    // otherwise undo the switch.
    if (AppManager* manager = appManager()) manager->setGameSpeed(speed);
    changeHeroTowerBuildBackSpeed();
    refreshUI();
    return true;
}

bool PlayScene::OnClick_stage_auto(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    if (stageSolver) {
        // Flips the solver's own state, which OnClick_Hero_Skill may have switched off since the
        // last tap.
        const bool on = !stageSolver->autoOn;
        stageSolver->setAuto(on);
        // The button for the opposite action.
        setShown(autoButtons[0], !on);
        setShown(autoButtons[1], on);
    }
    refreshUI();
    return true;
}

bool PlayScene::OnClick_Pause(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    const GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    // Tested before the usual click answers, so outside these states even the touch-down is
    // refused and no click sound is played.
    if (!game || game->state < GameData::State_Playing || game->state > 7) return false;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    setPaues(true);
    return true;
}

bool PlayScene::onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // Only swallows the touch: the release claims it too, with nothing to do.
    return answerBeforeRelease(this, id, inside).value_or(true);
}

bool PlayScene::onClick_PopBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                     bool inside) {
    return onClick_BlackBack(sender, touch, id, tag, inside);
}

// Puts the skill buttons into a plain starting state, enabled and with check marks and gauges
// showing. It does not look at cool-down, mana or the armed skill; the next refreshUI sets the
// buttons and marks by those.
void PlayScene::changeSkillLockInfo() {
    for (int i = 0; i < StageSolver::kSkillCount; ++i) {
        if (skillButtons[i]) {
            char name[16];
            std::snprintf(name, sizeof name, "skill_%d", i);
            skillButtons[i]->setName(name);  // scripts tap the buttons by name
            skillButtons[i]->setEnabled(true);
        }
        setShown(skillCheckMarks[i], true);
        setShown(skillCoolGauges[i], true);
        setShown(skillNoManaMarks[i], false);
    }
}
