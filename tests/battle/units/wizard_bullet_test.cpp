// The wizard's strike from above, its balls, and shots in flight when their tower goes.

#include "battle/rules/tower_back_ground_info.h"
#include "battle/units/magic_towers.h"
#include "battle/units/wizard_bullet.h"
#include "gamedata/tower_kind.h"
#include "tests/battle/units/bullet_fixture.h"

namespace bullet_test {
namespace {

const engine::Vec2 kLaunch(200, 200);

class WizardShotTest : public BulletTest {
protected:
    void SetUp() override {
        BulletTest::SetUp();
        if (HasFatalFailure()) return;
        for (int kind : {tower_kind_wizard, tower_kind_warlock}) {
            auto* record = new TowerData();
            record->name = kTowerKindNames[kind];
            record->kind = kind;
            record->t_kind = 2;
            record->bullet = block(0, 1);
            manager->gameRawData->towerList.push_back(record);
        }
        wizard = build(tower_kind_wizard);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NE(wizard->ball1, nullptr);
        ASSERT_NE(wizard->ball2, nullptr);
    }
    Wizard* build(int kind) {
        solver->addTower(kind, kLaunch.x, kLaunch.y, &base);
        return solver->towerList.empty() ? nullptr : dynamic_cast<Wizard*>(solver->towerList.back());
    }
    // The shot the tower's trigger makes as its n-th of a trigger, its ball hidden by the blink.
    WizardBullet* cast(Wizard* from, int n, Enemy* at, float delay = 0.0f) {
        from->shotsFired = n;
        auto* shot = dynamic_cast<WizardBullet*>(fire(from, at, kLaunch, delay));
        from->shotsFired = 0;
        if (shot && shot->ball) shot->ball->setVisible(false);
        return shot;
    }

    TowerBackGroundInfo base{4, 5, TowerBackGroundInfo::kTowerBase, 0};
    Wizard* wizard = nullptr;
};

// The strike stands on the aim 50 px above the start of the flight, lasts T of battle time,
// follows a living target and stays where it was when the target dies.
TEST_F(WizardShotTest, StrikeLastsTheFlightAndFollowsItsTarget) {
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed);
        solver->speedIndex = speed;
        TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)), 30);
        wizard->data->bullet = block(0, 1);  // its level's range aside: T = 0.5 s at 100 px
        WizardBullet* shot = cast(wizard, 0, enemy);
        ASSERT_NE(shot, nullptr);
        EXPECT_FLOAT_EQ(shot->flightTime, 0.5f);
        EXPECT_EQ(shot->startPos, engine::Vec3(shot->aimPoint.x, shot->aimPoint.y + 50, 0));
        EXPECT_EQ(shot->armPoint, engine::Vec3(shot->aimPoint.x, shot->aimPoint.y + 75, 0));
        ASSERT_NE(shot->strikeSprite, nullptr);
        const float h = shot->strikeSprite->getContentSize().height;
        EXPECT_GT(h, 0.0f);

        step();
        EXPECT_EQ(shot->strikeSprite->getParent(), scene->bulletLayer);
        EXPECT_TRUE(shot->strikeSprite->isVisible());
        EXPECT_FALSE(shot->sprite->isVisible());
        enemy->moveTo(engine::Vec2(250, 300));
        step();
        EXPECT_EQ(shot->strikePos, engine::Vec2(250, 300 + h / 2));
        EXPECT_EQ(shot->strikeSprite->getPosition(), shot->strikePos);

        enemy->alive = false;
        solver->removeEnemy(enemy);
        enemy->moveTo(engine::Vec2(10, 10));
        step();
        EXPECT_EQ(shot->strikePos, engine::Vec2(250, 300 + h / 2)) << "stays when the target dies";

        // Eight frames of T / 8, divided by the game speed.
        const float lasts = 0.5f / (speed == 1 ? 1.5f : 1.0f);
        run(lasts - 0.03f);
        EXPECT_TRUE(shot->strikeSprite->isVisible());
        run(0.05f);
        EXPECT_FALSE(shot->strikeSprite->isVisible());
        flyOut(shot);
        solver->removeAllEnemy();
    }
}

// Each ball goes with its own shot and comes home when that shot ends; a third shot has none.
TEST_F(WizardShotTest, BallsComeHomeEachWithItsShot) {
    TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)), 30);
    WizardBullet* first = cast(wizard, 0, enemy);
    WizardBullet* second = cast(wizard, 1, enemy, 0.2f);
    WizardBullet* third = cast(wizard, 2, enemy);
    EXPECT_EQ(first->ball, wizard->ball1);
    EXPECT_EQ(second->ball, wizard->ball2);
    EXPECT_EQ(third->ball, nullptr);
    wizard->ball1->setPosition(engine::Vec2(0, 0));

    flyOut(first);
    EXPECT_TRUE(wizard->ball1->isVisible());
    EXPECT_EQ(wizard->ball1->getPosition(), engine::Vec2(25, 88));
    EXPECT_FALSE(wizard->ball2->isVisible());
    flyOut(second);
    EXPECT_TRUE(wizard->ball2->isVisible());
}

// A sale, an upgrade (the tower removed, then a new one built on its base) or a retry frees
// the tower while its shot flies: the shot forgets the tower and its ball and ends without
// putting a ball back, on the old tower or the new one.
TEST_F(WizardShotTest, ShotOutlivesItsTower) {
    enum How { kSale, kUpgrade, kRetry };
    for (How how : {kSale, kUpgrade, kRetry}) {
        SCOPED_TRACE(how);
        if (!wizard) wizard = build(tower_kind_wizard);
        ASSERT_NE(wizard, nullptr);
        TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)), 30);
        WizardBullet* shot = cast(wizard, 1, enemy);
        step();
        ASSERT_TRUE(shot->alive);

        Wizard* next = nullptr;
        switch (how) {
            case kSale:
                solver->removeTower(wizard);
                solver->checkTower();
                break;
            case kUpgrade:
                solver->removeTower(wizard);
                next = build(tower_kind_wizard);
                solver->checkTower();
                break;
            case kRetry:
                solver->resetGame();
                break;
        }
        engine::ReleasePool::instance().drain();  // the old tower is freed now
        wizard = nullptr;
        EXPECT_EQ(shot->tower, nullptr);
        EXPECT_EQ(shot->ball, nullptr);

        if (next) next->ball2->setVisible(false);
        flyOut(shot);
        EXPECT_FALSE(shot->alive);
        if (next) {
            EXPECT_FALSE(next->ball2->isVisible()) << "not the new tower's ball";
            wizard = next;
        }
        solver->removeAllEnemy();
    }
}

}  // namespace
}  // namespace bullet_test
