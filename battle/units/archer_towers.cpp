/*
 * Sets up and plays the small figure of the archer family. Setup fills a front and a back
 * animation from a frame table by the tower's kind and derives the shot and release times from the
 * reload time. For each shot runAni picks the view from the direction and mirrors the figure: 0
 * and 3 count as right, 1 and 2 as left. The flipped field carries that facing on to the musket,
 * which plays its flash on the same side.
 */
#include "battle/units/archer_towers.h"

#include <algorithm>

#include "app/game_definitions.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr int kViewFrames = 5;
constexpr float kMaxShotTime = 0.5f;
const engine::Vec2 kFigurePos(48, 72);
constexpr int kFigureZ = 30;
constexpr float kLaunchX = 19.0f;
constexpr float kLaunchY = 33.0f;
// The musket's flashes stand beside the barrel; the flash waits a moment for the shot.
constexpr float kFlashSide = 40.0f;
constexpr float kFlashHeight = 58.0f;
constexpr int kFlashLeftZ = 40, kFlashRightZ = 41;
constexpr float kFlashFrameTime = 1.0f / 15.0f;
constexpr float kFlashPause = 0.1f;

bool facesRight(int dir) { return dir == 0 || dir == 3; }
bool facesLeft(int dir) { return dir == 1 || dir == 2; }

}  // namespace

void ArcherBase::initSprite() { initFamilySprites(); }

void ArcherBase::initAnimationSprite() {
    aniFrames = kViewFrames;
    // A kind owns ten names in a row, five front then five back. Kind 7 gives 7 % 5 = 2 and row
    // 20, so the front is 20 to 24 and the back 25 to 29.
    const int row = (kind % 5) * kViewFrames * 2;
    addFrameAnimation(kFrontView, &g_archerLineFrames[row], kViewFrames);
    createFigure(kFrontView, &kFigurePos, kFigureZ);
    addFrameAnimation(kBackView, &g_archerLineFrames[row + kViewFrames], kViewFrames);
}

void ArcherBase::initData() {
    // The animation never outlasts the reload: a reload of 0.8 is cut to 0.5 with the release at
    // 0.25, while 0.3 stays 0.3 with the release at 0.15.
    aniDuration = std::min(data ? data->bullet.b_reloadtime : kMaxShotTime, kMaxShotTime);
    releaseDelay = aniDuration / 2.0f;
}

void ArcherBase::runAni(int dir) {
    // Targets above the tower see the archer's back.
    playShotAnimation(dir == 0 || dir == 1 ? kBackView : kFrontView);
    if (!figure) return;
    // The mirror changes only when the target crosses to the other side; flipped is 0 facing right
    // and 1 facing left.
    if (flipped == 1 && facesRight(dir)) {
        if (figure->isFlippedX()) {
            figure->setFlippedX(false);
            figure->setScaleX(1.0f);
        }
        flipped = 0;
    } else if (flipped == 0 && facesLeft(dir)) {
        if (!figure->isFlippedX()) {
            figure->setFlippedX(true);
            figure->setScaleX(-1.0f);
        }
        flipped = 1;
    }
}

float ArcherBase::getOffsetX(int dir) { return facesRight(dir) ? kLaunchX : -kLaunchX; }

float ArcherBase::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

// ---- musket ----------------------------------------------------------------------------------

Musket::~Musket() {
    releaseAnimations(fireAnimations);
    if (fireLeft) fireLeft->release();
    if (fireRight) fireRight->release();
}

void Musket::initAnimationSprite() {
    ArcherBase::initAnimationSprite();
    const engine::Size size = figure ? figure->getContentSize() : engine::Size();
    fireLeft = spriteOf("common/dummy_bullet.webp");
    fireLeft->setPosition(engine::Vec2(size.width / 2 - kFlashSide, size.height / 2 + kFlashHeight));
    fireLeft->setVisible(false);
    // Our own reference keeps the flash alive even when there is no image to adopt it; the
    // destructor gives it back.
    fireLeft->retain();
    fireLeft->setScaleX(-1.0f);
    fireRight = spriteOf("common/dummy_bullet.webp");
    fireRight->setPosition(engine::Vec2(size.width / 2 + kFlashSide, size.height / 2 + kFlashHeight));
    fireRight->setVisible(false);
    fireRight->retain();
    if (image) {
        image->addChild(fireLeft, kFlashLeftZ);
        image->addChild(fireRight, kFlashRightZ);
    }
    initChildAnimationSprite();
}

void Musket::initChildAnimationSprite() {
    for (int key : {0, 1}) {
        // The map owns one reference per animation, so a repeated call drops the old one before
        // overwriting it.
        if (auto found = fireAnimations.find(key); found != fireAnimations.end()) found->second->release();
        fireAnimations[key] = makeAnimation("tower/musket_fire%02d.webp", 3, 1, 0.1f, true);
    }
}

void Musket::runAni(int dir) {
    // The base step must come first, because it updates flipped, which chooses the flash.
    ArcherBase::runAni(dir);
    runChildAni(flipped);
}

void Musket::runChildAni(int side) {
    if (!fireLeft || !fireRight) return;
    // The keys run opposite to the sides: the left flash (side 1) uses key 0, the right one key 1.
    engine::Animation* animation = getChildAnimation(side == 0 ? 1 : 0);
    for (engine::Sprite* flash : {fireLeft, fireRight}) {
        // Both sides are cleared, so a flash left from the last shot cannot linger after a turn.
        flash->stopAllActions();
        flash->setVisible(false);
    }
    if (!animation || (side != 0 && side != 1)) return;
    animation->setDelayPerUnit(kFlashFrameTime / speedFactor());
    engine::Sprite* flash = side == 1 ? fireLeft : fireRight;
    // The pause is the shot's own moment, not a frame time: the game speed leaves it.
    flash->runAction(engine::Sequence::create(engine::DelayTime::create(kFlashPause), engine::Animate::create(animation),
                                              engine::CallFuncN::create(this, &Musket::hideObjectAndRunAni)));
    flash->setVisible(true);
}
