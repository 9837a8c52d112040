#pragma once
// The buff heroes: they never shoot. Each time their reload runs out they give every basic tower
// whose picture meets their range ellipse the buff their hero skill names (attack, range or
// speed), and they take it away from the towers in range when they are removed. A later pulse
// of any hero replaces the bonus, so two heroes of one kind over a tower leave the bonus of the
// one that pulsed last.

#include "battle/units/tower.h"

class TowerHeroSkillData;

class HeroBuffBase : public Tower {
public:
    ~HeroBuffBase() override;
    Tower* func() override { return this; }
    void initSprite() override;
    void initData() override;
    void constructEnd() override;
    bool isBulletExtraSkill() override;
    void die() override;
    void onTimer(float dt) override;

    TowerHeroSkillData* heroSkill = nullptr;  // owned

protected:
    HeroBuffBase(const char* const* frames, int frameCount) : frames_(frames), frameCount_(frameCount) {}
    void initFigure();

private:
    // Sets buff (type, factor) on every basic tower in range.
    void pulse(int type, float factor);

    const char* const* frames_;
    int frameCount_;
};

class HeroBuffAttack : public HeroBuffBase {
public:
    HeroBuffAttack();
    Tower* func() override { return this; }
    void initAnimationSprite() override { initFigure(); }
    void initData() override;
    float getOffsetY(int dir) override;
};

class HeroBuffRange : public HeroBuffBase {
public:
    HeroBuffRange();
    Tower* func() override { return this; }
    void initAnimationSprite() override { initFigure(); }
    void initData() override;
    float getOffsetY(int dir) override;
};

class HeroBuffSpeed : public HeroBuffBase {
public:
    HeroBuffSpeed();
    Tower* func() override { return this; }
    void initAnimationSprite() override { initFigure(); }
    void initData() override;
    float getOffsetY(int dir) override;
};
