// The menu's rewards: the in-scene panels (attendance, gift box), the coupon field and the
// server's door-gift and coupon answers.
//
// Every reward reaches the save file in the same write as whatever marks it taken there, so an
// app stopped at any moment neither loses it nor pays it again: the gift box pays its gift in
// the write that starts the cool-down (the box only shows it), and a day of the calendar is
// paid together with the save's record of the claim before its mark in the save-info file.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/game_random.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "scenes/menu_scene.h"
#include "scenes/menu_sprites.h"

using menu_sprites::addSprite;

namespace {

AppManager* appManager() { return AppManager::sharedAppManager(); }

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

// A layer without a touch listener counts as touches off, so the panel handlers that test this
// first refuse the tap instead of reading through a null pointer.
bool touchesOn(const VlLayer& layer) { return layer.getTouchListener() && layer.getTouchListener()->isEnabled(); }

// The pattern must take exactly one int. Output longer than 63 characters is cut by snprintf,
// which still ends it with a zero.
std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Half the node's own size, which is the centre in the node's coordinates. It suits children
// placed inside the node, not siblings beside it.
engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// Adds whole amounts to a whole-number app data value, kept within what the save can hold.
void addWhole(SaveData& save, int main, int sub, int64_t amount) {
    // The integer division drops the hundredths already stored, so the result is a whole number
    // again: 12345 (123.45) plus 50 becomes 123 + 50 = 173, stored as 17300.
    const int64_t whole = save.getAppDataHundredths(main, sub) / 100;
    // The sum is worked out in 64 bits and clamped before the cast below. At the top the store
    // holds 2147483647 hundredths, about 21.4 million whole units, and a further payment stays at
    // that ceiling rather than wrapping to a negative balance.
    const int64_t hundredths = std::clamp<int64_t>((whole + amount) * 100, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max());
    save.setAppDataHundredths(main, sub, static_cast<int32_t>(hundredths));
}

// Sub-indices of the wallet entry in the save. They are separate from the gift kinds further down,
// even though the ruby and gold numbers happen to agree.
constexpr int kRubies = 1;
constexpr int kGold = 2;

// --- gift box ------------------------------------------------------------------------------------

constexpr int kGiftBoxMain = SaveData::kGiftBox;
// A value of exactly 1.00 here means the fixed first gift is still owed; onClick_Event sets it to
// 0 when that gift is paid.
constexpr int kFirstGiftSub = 0;
constexpr int kCoolDownSub = 1;
// The kinds are also tile numbers: showCoolGiftContents passes the kind to setTileIndex, so this
// order must match the vip, ruby, gold frame order in createEventPop.
constexpr int kGiftVip = 0;
constexpr int kGiftRubies = 1;
constexpr int kGiftGold = 2;
constexpr int64_t kDayMs = 86'400'000;
// Must equal the sum of the weights in kGiftTable, which is 10000 now. A larger range would let
// some draws fall past the last row and give an empty gift; a smaller one would make the last rows
// rarer or unreachable.
constexpr int kGiftDrawRange = 10000;

// One prize: its share of the draw range, its kind, and an amount counted in days for VIP and in
// whole units for rubies and gold.
struct GiftRow {
    int weight;
    int kind;
    int amount;
};
// Chances are in ten-thousandths: weight 3500 is 35 percent and weight 2 is 0.02 percent. Row
// order does not change the odds, only which draw numbers land on which row. A changed weight has
// to be balanced by another, or by kGiftDrawRange.
constexpr GiftRow kGiftTable[] = {
    {2, kGiftVip, 1},       {2, kGiftRubies, 50},  {5, kGiftRubies, 30},   {41, kGiftRubies, 10},
    {3500, kGiftRubies, 2}, {3500, kGiftRubies, 1}, {2, kGiftGold, 3000},  {2, kGiftGold, 1000},
    {5, kGiftGold, 500},    {41, kGiftGold, 300},   {1500, kGiftGold, 100}, {1400, kGiftGold, 50},
};

const engine::Vec2 kGiftCentre(640.0f, 360.0f);
const engine::Vec2 kGiftHandPosition(580.0f, 210.0f);
const engine::Vec2 kGiftRewardStart(620.0f, 330.0f);
const engine::Vec2 kGiftRewardEnd(590.0f, 395.0f);
const engine::Vec2 kGiftRewardLabelPosition(92.0f, 26.0f);
constexpr float kGiftRevealSeconds = 0.75f;
constexpr float kGiftHoldSeconds = 0.2f;
constexpr float kGiftCloseDelaySeconds = 0.5f;

// Pays a gift into the save (memory); false for a kind the table does not have.
bool payGift(SaveData& save, const MenuScene::Gift& gift) {
    // Only memory changes here, so the caller has to save afterwards. Keeping the write outside
    // lets onClick_Event put the payment and the cool-down into the same one.
    switch (gift.kind) {
        case kGiftVip:
            // The constant is 64-bit, so the days are multiplied in 64 bits; 25 days in
            // milliseconds would already overflow a 32-bit int.
            save.addVipEndTime(gift.amount * kDayMs);
            return true;
        case kGiftRubies:
            addWhole(save, SaveData::kWallet, kRubies, gift.amount);
            return true;
        case kGiftGold:
            addWhole(save, SaveData::kWallet, kGold, gift.amount);
            return true;
        default:
            return false;
    }
}

// --- attendance ----------------------------------------------------------------------------------

constexpr int kAttendanceDays = SaveData::kAttendanceDays;
constexpr int kWeekLength = 7;
// Rows of the save-info data, with the zero-based day as sub-index. A day can be claimed when its
// reached flag is set and its taken flag is not.
constexpr int kCalendarReachedMain = 2;
constexpr int kCalendarTakenMain = 3;
const engine::Vec2 kAttendancePanelPosition(640.0f, 345.0f);
const engine::Vec2 kAttendanceTitlePosition(504.0f, 538.0f);
const engine::Vec2 kAttendanceTitleTextPosition(469.0f, 49.0f);
const engine::Vec2 kAttendanceClosePosition(997.0f, 546.0f);
const engine::Vec2 kDayNumberPosition(81.0f, 67.0f);
const engine::Vec2 kDayPicturePosition(57.0f, 29.0f);
const engine::Vec2 kDayClearPosition(57.0f, 56.0f);
const engine::Vec2 kDayGetPosition(57.0f, 30.0f);

// The fixed picture of each day, matching the default rewards.
const char* dayPicture(int day) {
    // Days count from 0 and the last day of a week shows rubies: day 6 gives 6 / 7 = 0 and 6 % 7 =
    // 6, so ruby10, while day 7 gives 1 and 0, so gold2000. Day 21 and later all use the last
    // pair. These pictures do not follow the amounts that onClick_att_get reads from VarList, so a
    // changed reward needs its picture changed here too.
    switch (day / kWeekLength) {
        case 0:
            return day % kWeekLength == 6 ? "attendance/ruby10.webp" : "attendance/gold1000.webp";
        case 1:
            return day % kWeekLength == 6 ? "attendance/ruby20.webp" : "attendance/gold2000.webp";
        case 2:
            return day % kWeekLength == 6 ? "attendance/ruby40.webp" : "attendance/gold3000.webp";
        default:
            return day % kWeekLength == 6 ? "attendance/ruby80.webp" : "attendance/gold5000.webp";
    }
}

// Chooses the currency paid for a day. It has to agree with the remainder-6 test in dayPicture, or
// a cell would show one currency and pay the other.
bool isRubyDay(int day) { return day % kWeekLength == kWeekLength - 1; }

// Set means exactly 1.00. Comparing the stored hundredths as an integer avoids a float comparison,
// and any other value counts as not set.
bool calendarFlag(const SaveInfoData& info, int main, int day) { return info.getAppDataHundredths(main, day) == 100; }

// --- coupon and door gift ------------------------------------------------------------------------

constexpr int kCouponLabelTag = 1212;
constexpr int kCouponEditTag = 9898;
constexpr int kCouponMaxLength = 16;
constexpr int kBannerPlacement = 0;
const engine::Size kCouponInputSize(409.0f, 484.0f);
const engine::Size kRewardResultSize(409.0f, 604.0f);
const engine::Vec2 kCouponPanelPosition(1006.0f, 360.0f);
const engine::Vec2 kResultPanelPosition(640.0f, 360.0f);
const engine::Vec2 kCouponFieldPosition(204.0f, 371.0f);
const engine::Size kCouponLabelBox(240.0f, 51.0f);
const engine::Size kCouponEditSize(640.0f, 51.0f);
constexpr float kCouponFontSize = 16.0f;
constexpr float kCouponEndButtonScale = 0.7f;
constexpr float kAnswerY = 89.0f;
constexpr float kContentsBoxY = 351.0f;
const engine::Vec2 kTitlePlatePosition(204.0f, 540.0f);
constexpr float kTitleScale = 0.788f;
const engine::Vec2 kCouponGiftPosition(204.0f, 421.0f);
const engine::Vec2 kCouponVipPosition(204.0f, 321.0f);
const engine::Vec2 kDoorGiftPosition(204.0f, 371.0f);
// Index into the manager's coupon tier tables, not an amount. This tier's message names rubies
// only and its pop-up leaves out the VIP picture.
constexpr int kCouponTierWithoutVip = 2;

// The error text of a coupon result.
const char* couponErrorKey(int result) {
    // Results not listed share the first error text. That includes 0, which reaches this function
    // when the server reports success with a tier outside 0 to 4.
    switch (result) {
        case 2:
            return "coupon_error02";
        case 3:
            return "coupon_error03";
        case 4:
            return "coupon_error04";
        case 98:
            return "coupon_error98";
        case 99:
            return "coupon_error99";
        default:
            return "coupon_error01";
    }
}

// The frame of the coupon and door-gift results: a 409 x 604 pop-up without close button, its
// own panel transparent, the pop-up picture and contents box, Ok, centred on the screen; the
// title plate carries `title`.
CCPopLayer* makeResultPop(MenuScene* menu, const char* title, int titleZ) {
    // The caller still has to set the message and add the layer to the scene. Ok runs
    // rewardPopClose, which lifts the blocks that receivedCoupon and receivedGift set before they
    // call this.
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return nullptr;
    pop->setPopSize(kRewardResultSize.width, kRewardResultSize.height);
    pop->hide_Back_Btn();
    pop->hide_Back_Img();
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("common/popup.webp")) {
        pop->setBackground(back, 0.5f, 0.5f);
        addSprite(back, "common/contentsbox2.webp", engine::Vec2(back->getContentSize().width / 2.0f, kContentsBoxY));
    }
    CCTouchSprite* ok = pop->addOkBtnFrame("common/button_ok.webp", kRewardResultSize.width / 2.0f, kAnswerY, menu,
                                           &MenuScene::rewardPopClose);
    ok->setName("reward_ok");
    engine::Node* panel = pop->getPanel();
    if (panel) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kResultPanelPosition);
        if (engine::Sprite* plate = addSprite(panel, "common/subtitle.webp", kTitlePlatePosition, titleZ)) {
            engine::Label* label = engine::Label::createWithBMFont("fonts/twfont.fnt", title);
            // A missing bitmap font makes the creation return null; a default label then carries
            // the text, so the title is still shown.
            if (!label) {
                label = engine::Label::create();
                label->setString(title);
            }
            label->setPosition(centreOf(plate));
            label->setScale(kTitleScale);
            plate->addChild(label);
        }
    }
    return pop;
}

}  // namespace

// --- the panel switch ----------------------------------------------------------------------------

void MenuScene::showPop(int which) {
    if (!popRoot) return;
    popRoot->setVisible(true);
    // All panels are hidden before one is chosen, so at most one is visible. A number without a
    // case therefore leaves the root visible with no panel in it.
    for (engine::Node* panel : {attendancePanel, bookPanel, giftPanel})
        if (panel) panel->setVisible(false);
    switch (which) {
        case 0:
            // Panels are built on first use and kept. The flag is set before the build, so a build
            // that stops half-way is not repeated and cannot add its sprites twice.
            if (!attendancePanelBuilt) {
                attendancePanelBuilt = true;
                createAttendancePop();
            }
            if (attendancePanel) attendancePanel->setVisible(true);
            break;
        case 1:
            if (!bookPanelBuilt) {
                bookPanelBuilt = true;
                createMonTowerPediaPop();
            }
            if (bookPanel) bookPanel->setVisible(true);
            // The book always reopens on its first tab, whatever was selected when it was last
            // closed.
            setPediaTapIndex(0);
            break;
        case 2:
            if (!giftPanelBuilt) {
                giftPanelBuilt = true;
                createEventPop();
            }
            if (giftPanel) giftPanel->setVisible(true);
            // The panel is reused between gifts, so what showCoolGiftContents changed is put back
            // here: box tappable, hand pointing, last reward hidden.
            if (giftBoxBtn) giftBoxBtn->setEnabled(true);
            if (giftHand) giftHand->setVisible(true);
            if (giftRewardPic) giftRewardPic->setVisible(false);
            break;
        default:
            break;
    }
}

// --- gift box ------------------------------------------------------------------------------------

MenuScene::Gift MenuScene::giftForDraw(int draw) {
    int sum = 0;
    for (const GiftRow& row : kGiftTable) {
        sum += row.weight;
        if (draw < sum) return Gift{row.kind, row.amount};
    }
    return Gift{};
}

// Handles the menu's gift button. During the cool-down it only pulses the button; otherwise it
// draws, pays and saves at once, then opens the gift panel as a pure display of what has already
// been paid.
bool MenuScene::onClick_Event(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    AppManager* manager = appManager();
    if (!manager) return true;
    SaveData& save = *manager->saveData;
    if (static_cast<int>(save.getAppData(kGiftBoxMain, kCoolDownSub)) != 0) {
        if (giftBtn) {
            giftBtn->runAction(engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.1f),
                                                        engine::DelayTime::create(0.15f),
                                                        engine::ScaleTo::create(0.25f, 1.0f)));
        }
        return true;
    }
    Gift gift = giftForDraw(static_cast<int>(vlutils::rand() % kGiftDrawRange));
    // The very first gift is fixed at 2 rubies and replaces whatever was drawn. Its flag is
    // cleared in memory here and reaches the disk with the payment below, so it cannot be used
    // twice.
    if (save.getAppDataHundredths(kGiftBoxMain, kFirstGiftSub) == 100) {
        save.setAppData(kGiftBoxMain, kFirstGiftSub, 0.0f);
        gift = Gift{kGiftRubies, 2};
    }
    // VarList carries the result to showCoolGiftContents, which runs later from the tap on the
    // box. The values must be set before the panel opens, or the box would show an earlier gift.
    VarList::getInstance()->setCoolRewardKind(gift.kind);
    VarList::getInstance()->setCoolRewardCount(gift.amount);
    // The gift, the spent first gift and the cool-down's start go to the disk together: the box
    // tap that follows only shows what was paid.
    payGift(save, gift);
    // The cool-down is both the start time and the flag. The flag is what the check at the top of
    // this handler reads to refuse a second draw.
    save.setItemZeroTime(manager->nowMs());
    save.setAppData(kGiftBoxMain, kCoolDownSub, 1.0f);
    manager->saveSaveData();
    // The sync comes after the local save, so the file it follows already holds the gift and the
    // cool-down.
    AppManager::syncSavedGameData();
    showPop(2);
    return true;
}

// Builds the gift panel's contents once, on the first showPop(2). Each piece may be missing if its
// picture is not loaded, which is why the other gift methods test these pointers before use.
void MenuScene::createEventPop() {
    if (!giftPanel) return;
    addSprite(giftPanel, "menu/gift_bg.webp", kGiftCentre);
    giftBoxBtn = CCTouchSprite::createWithSpriteFrameName("menu/gift_box00.webp", nullptr, "menu/gift_box01.webp", this,
                                                          &MenuScene::onClick_GiftBox);
    if (giftBoxBtn) {
        giftBoxBtn->setSelectedImageAutoCreate();
        giftBoxBtn->setPosition(kGiftCentre);
        giftBoxBtn->setName("menu_gift_box");
        giftPanel->addChild(giftBoxBtn);
        giftBoxBtn->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.25f, 1.02f), engine::ScaleTo::create(0.25f, 1.0f))));
    }
    giftHand = addSprite(giftPanel, "common/hand0.webp", kGiftHandPosition, 2);
    if (giftHand) {
        giftHand->setName("hand");
        // The two moves cancel out, 25 down and 25 up, so the hand returns to its start each round
        // and does not drift.
        giftHand->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.25f, engine::Vec2(0.0f, -25.0f)),
                                     engine::MoveBy::create(0.25f, engine::Vec2(0.0f, 25.0f)))));
    }
    // Frame order is the gift kind: 0 vip, 1 ruby, 2 gold.
    giftRewardPic = CCTiledSprite::createWithSpriteFrameName("menu/gift_vip.webp", "menu/gift_ruby.webp",
                                                             "menu/gift_gold.webp", nullptr);
    if (giftRewardPic) {
        giftRewardPic->setPosition(kGiftRewardStart);
        giftRewardPic->setVisible(false);
        giftPanel->addChild(giftRewardPic);
        giftRewardLabel = engine::Label::createWithBMFont("fonts/num8.fnt", "0");
        if (!giftRewardLabel) {
            giftRewardLabel = engine::Label::create();
            giftRewardLabel->setString("0");
        }
        giftRewardLabel->setPosition(kGiftRewardLabelPosition);
        // As a child of the picture, the amount grows, moves and hides together with it and needs
        // no actions of its own.
        giftRewardPic->addChild(giftRewardLabel);
    }
}

bool MenuScene::onClick_GiftBox(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!touchesOn(*this) || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    // Opened once per draw: the box is disabled until the next one.
    if (giftBoxBtn && !giftBoxBtn->isEnabled()) return true;
    playSound("MAINMENU_COOL_GIFT_OPENTOUCH");
    showCoolGiftContents();
    return true;
}

// Shows the gift that onClick_Event left in VarList and pays nothing. The reveal takes 0.75 s, the
// hold 0.2 s and the delay in closeCoolgiftPop 0.5 s, so the panel closes about 1.45 s after the
// tap.
void MenuScene::showCoolGiftContents() {
    if (giftBoxBtn) giftBoxBtn->setEnabled(false);
    if (giftHand) giftHand->setVisible(false);
    const int kind = VarList::getInstance()->getCoolRewardKind();
    const int amount = VarList::getInstance()->getCoolRewardCount();
    if (giftRewardLabel) giftRewardLabel->setString(format("+%d", amount));
    // Without the picture there is no animation to end in the closing callback, so closing is
    // started directly; otherwise the panel would stay open with its box disabled.
    if (!giftRewardPic) {
        closeCoolgiftPop();
        return;
    }
    giftRewardPic->setVisible(true);
    // The kind is checked against the frame count before it is used as an index; a kind outside it
    // leaves the tile as it was.
    if (kind >= 0 && kind < giftRewardPic->getFrameCount()) giftRewardPic->setTileIndex(kind);
    // Scale and position are reset because the same sprite is used for each gift and ends its last
    // run at full size in the end position.
    giftRewardPic->stopAllActions();
    giftRewardPic->setScale(0.01f);
    giftRewardPic->setPosition(kGiftRewardStart);
    giftRewardPic->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(kGiftRevealSeconds, 1.0f),
                              engine::MoveTo::create(kGiftRevealSeconds, kGiftRewardEnd)),
        engine::DelayTime::create(kGiftHoldSeconds), engine::CallFunc::create(this, &MenuScene::closeCoolgiftPop)));
}

void MenuScene::closeCoolgiftPop() { scheduleOnce(&MenuScene::OnClick_coolgift_get_fullad_timer, kGiftCloseDelaySeconds); }

void MenuScene::OnClick_coolgift_get_fullad_timer(float dt) {
    (void)dt;
    unschedule(&MenuScene::OnClick_coolgift_get_fullad_timer);
    // Hiding the root is enough, because showPop sets each panel's visibility again the next time.
    // The refresh then brings the counters up to the amount already saved.
    if (popRoot) popRoot->setVisible(false);
    refresh_ui();
}

// --- attendance ----------------------------------------------------------------------------------

void MenuScene::settleAttendanceClaim() {
    AppManager* manager = appManager();
    if (!manager) return;
    SaveData& save = *manager->saveData;
    const int day = save.getAttendanceClaim();
    // A negative day means that no claim is on record.
    if (day < 0) return;
    SaveInfoData& info = *manager->saveInfo;
    // A record whose day is no longer marked as reached is dropped without a mark, so an old claim
    // does not take a day that has not been earned. A day already marked needs no second write.
    if (calendarFlag(info, kCalendarReachedMain, day) && !calendarFlag(info, kCalendarTakenMain, day)) {
        info.setAppData(kCalendarTakenMain, day, 1.0f);
        AppManager::saveSaveDataInfo();
    }
    // The record is cleared only after the mark is on disk. A stop between the two writes leaves
    // the record in place, and the next run finds the mark set and just clears it.
    save.setAttendanceClaim(-1);
    manager->saveSaveData();
}

void MenuScene::createAttendancePop() {
    if (!attendancePanel) return;
    AppManager* manager = appManager();
    engine::Sprite* back = addSprite(attendancePanel, "monsterback/popup.webp", kAttendancePanelPosition);
    if (!back) return;
    addSprite(back, "attendance/contentsbox.webp", centreOf(back));
    if (engine::Sprite* title = addSprite(back, "menu/titlebar.webp", kAttendanceTitlePosition))
        addSprite(title, "attendance/everyday.webp", kAttendanceTitleTextPosition);
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("common/close.webp")) {
        if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                            &MenuScene::onClick_PopClose)) {
            close->setSelectedImageAutoCreate();
            close->setPosition(kAttendanceClosePosition);
            close->setName("menu_attendance_close");
            back->addChild(close);
        }
    }
    attendanceCells.assign(kAttendanceDays, nullptr);
    // With no manager the calendar is still drawn, but no day gets a stamp or a button.
    const SaveInfoData* info = manager ? manager->saveInfo.get() : nullptr;
    for (int day = 0; day < kAttendanceDays; ++day) {
        // Seven cells to a row, filled from the top left: day 0 is at (125, 400), day 6 at (875,
        // 400), and day 7 starts the next row at (125, 310).
        const engine::Vec2 position(125.0f + static_cast<float>(day % kWeekLength) * 125.0f,
                                    400.0f - static_cast<float>(day / kWeekLength) * 90.0f);
        engine::Sprite* cell = addSprite(back, "attendance/day.webp", position);
        // A cell that could not be made keeps its null entry, so the later days keep their own
        // index and onClick_att_get tests the entry before stamping it.
        if (!cell) continue;
        attendanceCells[day] = cell;
        engine::Label* number = engine::Label::createWithBMFont("fonts/num4.fnt", format("%d", day + 1));
        if (!number) {
            number = engine::Label::create();
            number->setString(format("%d", day + 1));
        }
        number->setPosition(kDayNumberPosition);
        cell->addChild(number);
        addSprite(cell, dayPicture(day), kDayPicturePosition);
        // A day not yet reached shows just its number and picture. A reached day gets either the
        // stamp or, if still unclaimed, the button.
        if (!info || !calendarFlag(*info, kCalendarReachedMain, day)) continue;
        if (calendarFlag(*info, kCalendarTakenMain, day)) {
            addSprite(cell, "attendance/clear.webp", kDayClearPosition);
            continue;
        }
        CCTouchSprite* get = CCTouchSprite::createWithSpriteFrameName("attendance/get.webp", nullptr, nullptr, this,
                                                                      &MenuScene::onClick_att_get);
        if (!get) continue;
        get->setSelectedImageAutoCreate();
        get->setPosition(kDayGetPosition);
        // The tag carries the zero-based day to onClick_att_get, while the label on the cell shows
        // day + 1.
        get->setTag(day);
        get->setName("menu_attendance_day_" + std::to_string(day));
        cell->addChild(get);
        get->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.35f, 1.05f), engine::DelayTime::create(0.01f),
            engine::ScaleTo::create(0.35f, 1.0f))));
    }
}

// Claims one calendar day. The flags are checked again at the tap, since the button was created
// from the state at build time and the panel is not rebuilt for each opening.
bool MenuScene::onClick_att_get(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID id, int tag, bool inside) {
    if (!touchesOn(*this) || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("MAINMENU_ATTENDENCE_GIFT_GET");
    AppManager* manager = appManager();
    if (!manager) return true;
    const int day = tag;
    SaveInfoData& info = *manager->saveInfo;
    // The range test comes first, so the flags are not looked up with a bad day. A day already
    // taken only refreshes the screen and pays nothing.
    if (day < 0 || day >= kAttendanceDays || !calendarFlag(info, kCalendarReachedMain, day) ||
        calendarFlag(info, kCalendarTakenMain, day)) {
        refresh_ui();
        return true;
    }
    if (auto* button = dynamic_cast<engine::Node*>(sender)) button->setVisible(false);
    SaveData& save = *manager->saveData;
    const int amount = VarList::getInstance()->getAttendance_item(month, day);
    addWhole(save, SaveData::kWallet, isRubyDay(day) ? kRubies : kGold, amount);
    // The reward with the save's record of the claim in one write, then the calendar's mark: a
    // stop between the two leaves the record, which the next menu entry turns into the mark.
    save.setAttendanceClaim(day);
    manager->saveSaveData();
    info.setAppData(kCalendarTakenMain, day, 1.0f);
    AppManager::saveSaveDataInfo();
    AppManager::syncSavedGameData();
    if (day < static_cast<int>(attendanceCells.size()) && attendanceCells[day]) {
        // showPop builds the calendar only once, so the stamp has to be added to the existing cell
        // by hand. It drops from 1.8 times its size to normal in 0.05 s.
        if (engine::Sprite* stamp = addSprite(attendanceCells[day], "attendance/clear.webp", kDayClearPosition)) {
            stamp->setScale(1.8f);
            stamp->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.01f), engine::ScaleTo::create(0.05f, 1.0f)));
        }
    }
    refresh_ui();
    return true;
}

bool MenuScene::onClick_PopClose(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!touchesOn(*this) || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    // Read before the panel is hidden, since afterwards the answer would always be false. Only
    // closing the calendar continues the chain of pop-ups; closing another panel just hides the
    // root.
    const bool attendanceShown = attendancePanel && attendancePanel->isVisible();
    // Closed before the chain runs, so that the chain sees no panel open.
    if (popRoot) popRoot->setVisible(false);
    if (attendancePanel) attendancePanel->setVisible(false);
    if (attendanceShown) checkPopUpProcess();
    return true;
}

// --- coupon --------------------------------------------------------------------------------------

void MenuScene::showCouponInput() {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    AppManager* manager = appManager();
    pop->setPopSize(kCouponInputSize.width, kCouponInputSize.height);
    pop->hide_Back_Img();
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("menu/popup_coupon.webp"))
        pop->setBackground(back, 0.5f, 0.5f);
    const std::string message = manager ? manager->getstringDataStr("coupon_input") : std::string();
    pop->setMessage(message.c_str());
    pop->setMessagePositionY(0.55f);
    CCTouchSprite* ok =
        pop->addOkBtnFrame("common/button_ok.webp", kCouponInputSize.width / 2.0f, kAnswerY, this, &MenuScene::couponSend);
    ok->setName("coupon_ok");
    if (CCTouchSprite* close = pop->getCloseButton()) close->setName("coupon_close");
    if (engine::Node* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kCouponPanelPosition);
        CCTouchSprite* field = CCTouchSprite::createWithSpriteFrameName("common/userid.webp", nullptr, nullptr, this,
                                                                        &MenuScene::OnClick_couponInput);
        if (field) {
            field->setSelectedImageAutoCreate();
            field->setPosition(kCouponFieldPosition);
            field->setName("coupon_field");
            panel->addChild(field, 12);
            const engine::Vec2 centre = centreOf(field);
            engine::Label* label = engine::Label::createWithSystemFont("", "", kCouponFontSize, kCouponLabelBox,
                                                                       engine::TextHAlignment::CENTER,
                                                                       engine::TextVAlignment::CENTER);
            if (label) {
                label->setTag(kCouponLabelTag);
                label->setColor(engine::Color3B(255, 255, 255));
                label->setPosition(centre);
                field->addChild(label);
            }
            engine::Scale9Sprite* background = engine::Scale9Sprite::createWithSpriteFrameName("common/userid.webp");
            if (engine::ui::EditBox* box = engine::ui::EditBox::create(kCouponEditSize, background)) {
                box->setTag(kCouponEditTag);
                box->setName("coupon_edit");
                box->setPosition(centre);
                box->setFontSize(kCouponFontSize);
                box->setFontColor(engine::Color3B(255, 255, 255));
                box->setMaxLength(kCouponMaxLength);
                box->setInputMode(engine::ui::EditBox::InputMode::SINGLE_LINE);
                box->setReturnType(engine::ui::EditBox::KeyboardReturnType::SEND);
                // Registers the menu for the editBox callbacks below. Without it the typed text
                // would never reach couponCode.
                box->setDelegate(this);
                // Hidden until OnClick_couponInput shows it, so that the label underneath is what
                // the player sees between edits.
                box->setVisible(false);
                field->addChild(box);
                if (CCTouchSprite* end = CCTouchSprite::createWithSpriteFrameName("common/ok.webp", nullptr, nullptr,
                                                                                  this, &MenuScene::OnClick_couponInputEnd)) {
                    end->setScale(kCouponEndButtonScale);
                    end->setPosition(engine::Vec2(kCouponEditSize.width, kCouponEditSize.height / 2.0f));
                    // The end button is a child of the box, at its right edge (640, 25.5), so it
                    // appears and disappears with the box.
                    box->addChild(end);
                }
            }
        }
    }
    addLayer(pop, true, 0);
}

namespace {

// The coupon pop-up's buttons sit on a modal pop-up, above the menu's own touches: they want
// the option panel open and nothing else.
bool couponGateOpen(const MenuScene& menu, bool inside) {
    return inside && menu.optionShown && !menu.serviceShown && !menu.popUpShown && !menu.serviceMoving;
}

}  // namespace

bool MenuScene::OnClick_couponInput(engine::Ref* sender, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!couponGateOpen(*this, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    ::hideMidAd();
    auto* field = dynamic_cast<engine::Node*>(sender);
    auto* box = field ? field->getChildByTag<engine::ui::EditBox>(kCouponEditTag) : nullptr;
    // The box has to be visible before the keyboard opens. It stays so until editBoxReturn hides
    // it.
    if (box) {
        box->setVisible(true);
        box->openKeyboard();
    }
    return true;
}

// Does no work of its own beyond answering whether the touch is accepted; storing the text is left
// to editBoxReturn.
bool MenuScene::OnClick_couponInputEnd(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool inside) {
    return couponGateOpen(*this, inside);
}

void MenuScene::editBoxEditingDidBegin(engine::ui::EditBox* box) { (void)box; }
void MenuScene::editBoxEditingDidEnd(engine::ui::EditBox* box) { (void)box; }
void MenuScene::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    (void)box;
    (void)text;
}

// The end of editing: the text goes to the manager, where it waits until Ok is pressed, and to the
// label, which takes the box's place on the screen. Leaving the field sends nothing by itself.
void MenuScene::editBoxReturn(engine::ui::EditBox* box) {
    // Only the coupon box is handled, so another edit box with the menu as its delegate would not
    // overwrite the code.
    if (!box || box->getTag() != kCouponEditTag) return;
    if (AppManager* manager = appManager()) manager->couponCode = box->getText();
    box->setVisible(false);
    if (engine::Node* parent = box->getParent()) {
        if (auto* label = parent->getChildByTag<engine::Label>(kCouponLabelTag)) label->setString(box->getText());
    }
    ::showMidAd(kBannerPlacement);
}

// Passes no text itself: editBoxReturn has already put the code in the manager's couponCode. The
// answer comes back through receivedCoupon.
void MenuScene::couponSend() {
    sendTrackerInfo("MENU", "MAINMENU", "SELECT", "OPTION_COUPON", 1);
    // While an earlier code is still being checked the manager sends nothing.
    if (AppManager* manager = appManager()) manager->connectCoupon(this, &MenuScene::receivedCoupon);
}

// Shows the server's answer to a coupon, read from the manager's couponResult and couponTier. It
// changes no balance itself; the amounts in the message come from the manager's tier tables.
void MenuScene::receivedCoupon() {
    AppManager* manager = appManager();
    if (!manager) return;
    // Marks the menu as covered, which also closes couponGateOpen, and stops the world map under
    // the pop-up. rewardPopClose undoes both when Ok is pressed.
    popUpShown = true;
    hideOption();
    if (worldMapView) worldMapView->setEnabled(false);
    CCPopLayer* pop = makeResultPop(this, "COUPON ", 15);
    if (!pop) return;
    const int result = manager->couponResult;
    const int tier = manager->couponTier;
    char text[512];
    // The tier is used as an index into the reward tables, so it is range-checked along with the
    // result. Result 0 with tier 7 goes to the error branch and shows the first error text with (
    // 0,7 ).
    if (result == 0 && tier >= 0 && tier < 5) {
        const std::string done = manager->getstringDataStr("coupon_ok");
        const int rubies = AppManager::kCouponTierRubies[tier];
        if (tier == kCouponTierWithoutVip) {
            std::snprintf(text, sizeof text, "%d Ruby!!\n %s", rubies, done.c_str());
        } else {
            std::snprintf(text, sizeof text, "%d Ruby!!\n%d day VIP!!\n %s", rubies,
                          AppManager::kCouponTierVipDays[tier], done.c_str());
        }
        pop->setMessage(text);
        pop->setMessagePositionY(0.3f);
        if (engine::Node* panel = pop->getPanel()) {
            addSprite(panel, "common/gift.webp", kCouponGiftPosition, 12);
            if (tier != kCouponTierWithoutVip) addSprite(panel, "common/vip_title.webp", kCouponVipPosition, 13);
        }
    } else {
        const std::string error = manager->getstringDataStr(couponErrorKey(result));
        // The raw result and tier are printed under the text, which tells apart the codes that
        // share one message.
        std::snprintf(text, sizeof text, "%s\n( %d,%d )", error.c_str(), result, tier);
        pop->setMessage(text);
        pop->setMessagePositionY(0.5f);
    }
    addLayer(pop, true, 0);
}

// --- door gift -----------------------------------------------------------------------------------

void MenuScene::receivedGift() {
    AppManager* manager = appManager();
    // An amount of zero or less means there is no gift to show, and the menu is left untouched.
    // The test has to come before popUpShown is set, or the menu would be blocked with no Ok
    // button to free it.
    if (!manager || manager->doorRewardAmount <= 0) return;
    popUpShown = true;
    hideOption();
    if (worldMapView) worldMapView->setEnabled(false);
    CCPopLayer* pop = makeResultPop(this, "Gift ", 11);
    if (!pop) return;
    const std::string received = manager->getstringDataStr("giftreceived");
    char text[512];
    std::snprintf(text, sizeof text, "%d Ruby!! \n %s", manager->doorRewardAmount, received.c_str());
    pop->setMessage(text);
    pop->setMessagePositionY(0.3f);
    if (engine::Node* panel = pop->getPanel()) addSprite(panel, "common/gift.webp", kDoorGiftPosition, 12);
    addLayer(pop, true, 0);
}

// Ok of both result pop-ups. The flag is cleared before the chain runs, so the chain does not find
// the pop-up just closed still marked as shown.
void MenuScene::rewardPopClose() {
    popUpShown = false;
    refresh_ui();
    // During the tutorial the map stays disabled, so closing a pop-up does not open it to touches
    // early.
    if (worldMapView && !tutorOn) worldMapView->setEnabled(true);
    checkPopUpProcess();
}

// --- rewarded video kept while no screen listened ------------------------------------------------

void MenuScene::payKeptVideoRewards() {
    AppManager* manager = appManager();
    if (!manager) return;
    // Taking the count hands the pending videos over to this method, so from here on they must be
    // paid and saved. With none pending it returns without writing to the disk.
    const int32_t videos = manager->takePendingVideoRewardCount();
    if (videos <= 0) return;
    // The product is formed in 64 bits, so a large count cannot overflow before addWhole clamps
    // the new balance. All kept videos are paid in one sum and one save.
    addWhole(*manager->saveData, SaveData::kWallet, kRubies, int64_t{videos} * MenuScene::kVideoRewardRubies);
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    refresh_ui();
}
