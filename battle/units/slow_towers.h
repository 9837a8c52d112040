#pragma once
// The slow family: a figure casting ice and a small shard that sparks just before the
// projectile leaves; after the build only the figure shows. All five kinds behave alike apart
// from their frames, the figure's z and the launch point.

#include "battle/units/tower.h"

class SlowBase : public Tower {
public:
    void initSprite() override;
    void initData() override;
    void constructEnd() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
};

class SlowTowerKind : public SlowBase {
public:
    ~SlowTowerKind() override;
    void initAnimationSprite() override;
    void runAni(int dir) override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;

    void initChildAnimationSprite();
    void runChildAni(int key);
    engine::Animation* getChildAnimation(int key) const { return findAnimation(shardAnimations, key); }
    void showObject(engine::Node* node) {
        if (node) node->setVisible(true);
    }
    void hideObjectAndRunAni(engine::Node* node) { hideObject(node); }

    engine::Sprite* shard = nullptr;  // retained
    AnimationMap shardAnimations;

protected:
    SlowTowerKind(const char* const* frames, int figureZ, float launchX)
        : frames_(frames), figureZ_(figureZ), launchX_(launchX) {}

private:
    const char* const* frames_;
    int figureZ_;
    float launchX_;
};

class Cold : public SlowTowerKind {
public:
    Cold();
    Tower* func() override { return this; }
};

class Ice : public SlowTowerKind {
public:
    Ice();
    Tower* func() override { return this; }
};

class Frozen : public SlowTowerKind {
public:
    Frozen();
    Tower* func() override { return this; }
};

class Blizzard : public SlowTowerKind {
public:
    Blizzard();
    Tower* func() override { return this; }
};

class Alchemist : public SlowTowerKind {
public:
    Alchemist();
    Tower* func() override { return this; }
};
