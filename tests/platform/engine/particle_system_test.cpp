#include "platform/engine/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/texture.h"
#include "tests/platform/engine/widget_fixtures.h"

namespace engine {
namespace {

using engine_test::kFrame;
using engine_test::pngHeader;
using Keys = std::vector<std::pair<std::string, std::string>>;  // key, value element

std::string real(float v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string integer(int v) { return "<integer>" + std::to_string(v) + "</integer>"; }
std::string text(const std::string& v) { return "<string>" + v + "</string>"; }

std::string plist(const Keys& keys) {
    std::string body;
    for (const auto& [key, value] : keys) body += "<key>" + key + "</key>" + value;
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// Eight particles living one second each, emitted at eight a second (one per 0.125 s), still
// and without variance.
Keys steady(float duration) {
    return {{"maxParticles", integer(8)}, {"particleLifespan", real(1)}, {"duration", real(duration)}};
}

class ParticleSystemTest : public engine_test::StageTest {
protected:
    ParticleSystem* load(const std::string& name, const Keys& keys) {
        dir_.write(name, plist(keys));
        return ParticleSystemQuad::create(name);
    }
    // Steps a system that is not on stage.
    static void step(ParticleSystem* system, int count, float dt) {
        for (int i = 0; i < count; ++i) system->update(dt);
    }
};

TEST_F(ParticleSystemTest, ReadsThePropertyList) {
    dir_.write("par/fire.png", pngHeader(32, 16));
    ParticleSystem* system = load("par/fire.plist",
                                  {{"maxParticles", integer(50)},
                                   {"particleLifespan", real(2)},
                                   {"particleLifespanVariance", real(0.5f)},
                                   {"duration", real(0.5f)},
                                   {"emitterType", integer(1)},
                                   {"sourcePositionx", real(160)},
                                   {"sourcePositiony", real(240)},
                                   {"sourcePositionVariancex", real(7)},
                                   {"angle", real(90)},
                                   {"angleVariance", real(10)},
                                   {"speed", real(120)},
                                   {"gravityx", real(0)},
                                   {"gravityy", real(-30)},
                                   {"maxRadius", real(80)},
                                   {"minRadius", real(5)},
                                   {"rotatePerSecond", real(45)},
                                   {"startColorRed", real(1)},
                                   {"startColorAlpha", real(0.75f)},
                                   {"finishColorBlue", real(0.5f)},
                                   {"startParticleSize", real(32)},
                                   {"finishParticleSize", real(-1)},
                                   {"rotationEnd", real(180)},
                                   {"blendFuncSource", integer(770)},
                                   {"blendFuncDestination", integer(1)},
                                   {"textureFileName", text("fire.png")}});
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->typeName(), "ParticleSystemQuad");
    EXPECT_EQ(system->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 25);
    EXPECT_FLOAT_EQ(system->getLife(), 2);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_FLOAT_EQ(system->getDuration(), 0.5f);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(system->getPosition(), Vec2(160, 240));
    EXPECT_EQ(system->getPosVar(), Vec2(7, 0));
    EXPECT_FLOAT_EQ(system->getAngle(), 90);
    EXPECT_FLOAT_EQ(system->getAngleVar(), 10);
    EXPECT_FLOAT_EQ(system->getSpeed(), 120);
    EXPECT_EQ(system->getGravity(), Vec2(0, -30));
    EXPECT_FLOAT_EQ(system->getStartRadius(), 80);
    EXPECT_FLOAT_EQ(system->getEndRadius(), 5);
    EXPECT_FLOAT_EQ(system->getRotatePerSecond(), 45);
    EXPECT_EQ(system->getStartColor(), Color4F(1, 0, 0, 0.75f));
    EXPECT_EQ(system->getEndColor(), Color4F(0, 0, 0.5f, 0));
    EXPECT_FLOAT_EQ(system->getStartSize(), 32);
    EXPECT_FLOAT_EQ(system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_FLOAT_EQ(system->getEndSpin(), 180);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->getTextureFileName(), "fire.png");
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getContentSize(), Size(32, 16));
    EXPECT_EQ(system->getPlistFile(), "par/fire.plist");
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, MissingKeysAndAMissingTextureAreTolerated) {
    ParticleSystem* system = load("bare.plist", {{"configName", text("bare")}, {"textureFileName", text("no.png")}});
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 0);
    EXPECT_EQ(system->getEmissionRate(), 0);
    EXPECT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc());
    step(system, 10, 0.1f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, NoSystemFromAMissingDamagedOrNonDictionaryFile) {
    dir_.write("array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
    dir_.write("broken.plist", "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key><integer>");
    dir_.write("empty.plist", "");
    for (const char* name : {"missing.plist", "array.plist", "broken.plist", "empty.plist"}) {
        EXPECT_EQ(ParticleSystem::create(name), nullptr) << name;
        EXPECT_EQ(ParticleSystemQuad::create(name), nullptr) << name;
    }
}

// Systems made from one file again and again share its parsed list, yet a changed file is read anew.
TEST_F(ParticleSystemTest, ASystemMadeAfterItsFileChangedReadsTheNewFile) {
    ASSERT_EQ(load("trail.plist", {{"maxParticles", integer(8)}})->getTotalParticles(), 8);
    EXPECT_EQ(ParticleSystemQuad::create("trail.plist")->getTotalParticles(), 8);
    EXPECT_EQ(load("trail.plist", {{"maxParticles", integer(120)}})->getTotalParticles(), 120);
    dir_.write("trail.plist", "");
    EXPECT_EQ(ParticleSystemQuad::create("trail.plist"), nullptr);
}

TEST_F(ParticleSystemTest, HugeCountsAreCapped) {
    ParticleSystem* system = load("huge.plist", {{"maxParticles", real(1e12f)}, {"particleLifespan", real(1e-6f)}});
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), ParticleSystem::kMaxTotalParticles);
    system->setLife(10);  // the rate stays as loaded
    step(system, 1, 1e-3f);
    EXPECT_EQ(system->getParticleCount(), ParticleSystem::kMaxTotalParticles);
    system->setTotalParticles(-3);
    EXPECT_EQ(system->getTotalParticles(), 0);
}

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToTheTotalAndParticlesDieWhenTheirLifeIsOver) {
    ParticleSystem* system = load("steady.plist", steady(-1));
    step(system, 1, 0.3f);
    EXPECT_EQ(system->getParticleCount(), 2);
    step(system, 1, 0.3f);
    EXPECT_EQ(system->getParticleCount(), 4);
    // Births and deaths balance at the total, which is never passed.
    int most = 0;
    for (int i = 0; i < 120; ++i) {
        step(system, 1, kFrame);
        most = std::max(most, system->getParticleCount());
    }
    EXPECT_EQ(most, 8);
    for (const ParticleSystem::Particle& p : system->getParticles()) {
        EXPECT_GT(p.timeToLive, 0.0f);
        EXPECT_LE(p.timeToLive, 1.0f);
    }
    EXPECT_TRUE(system->isActive());

    system->setTotalParticles(3);
    EXPECT_EQ(system->getParticleCount(), 3);
}

TEST_F(ParticleSystemTest, TheSameFramesGiveTheSameParticles) {
    Keys keys = steady(-1);
    keys.insert(keys.end(), {{"particleLifespanVariance", real(0.5f)},
                             {"angleVariance", real(180)},
                             {"speed", real(50)},
                             {"speedVariance", real(20)},
                             {"sourcePositionVariancex", real(10)}});
    ParticleSystem* a = load("random.plist", keys);
    ParticleSystem* b = ParticleSystem::create("random.plist");
    step(a, 30, kFrame);
    step(b, 30, kFrame);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 1);
    bool varied = false;
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticles()[i].position, b->getParticles()[i].position);
        EXPECT_EQ(a->getParticles()[i].timeToLive, b->getParticles()[i].timeToLive);
        varied |= a->getParticles()[i].position != a->getParticles()[0].position;
    }
    EXPECT_TRUE(varied);

    // Another seed, other particles.
    b->resetSystem();
    b->setRandomSeed(12345);
    a->resetSystem();
    step(a, 30, kFrame);
    step(b, 30, kFrame);
    EXPECT_NE(a->getParticles()[0].position, b->getParticles()[0].position);
}

TEST_F(ParticleSystemTest, GravityAndRadiusModesMoveParticles) {
    ParticleSystem* fall = load("fall.plist", {{"maxParticles", integer(1)},
                                               {"particleLifespan", real(10)},
                                               {"angle", real(90)},
                                               {"speed", real(100)},
                                               {"gravityy", real(-100)}});
    fall->setEmissionRate(1000);
    step(fall, 1, 0.01f);  // born with the first frame
    ASSERT_EQ(fall->getParticleCount(), 1);
    step(fall, 99, 0.01f);
    const Vec2 fallen = fall->getParticles()[0].position;
    EXPECT_NEAR(fallen.x, 0, 1e-3f);
    EXPECT_NEAR(fallen.y, 50, 1.0f);  // 100 t - 50 t^2 at t = 1

    ParticleSystem* orbit = load("orbit.plist", {{"maxParticles", integer(1)},
                                                 {"particleLifespan", real(1)},
                                                 {"emitterType", integer(1)},
                                                 {"maxRadius", real(50)},
                                                 {"minRadius", real(0)},
                                                 {"rotatePerSecond", real(90)}});
    orbit->setEmissionRate(1000);
    step(orbit, 50, 0.01f);
    ASSERT_EQ(orbit->getParticleCount(), 1);
    EXPECT_NEAR(orbit->getParticles()[0].radius, 25, 1.0f);
    EXPECT_NEAR(orbit->getParticles()[0].position.length(), 25, 1.0f);
}

TEST_F(ParticleSystemTest, WithDurationAndAutoRemoveItLeavesItsParentWhenItsLastParticleDies) {
    ParticleSystem* system = load("burst.plist", steady(0.5f));
    system->setAutoRemoveOnFinish(true);
    Node* layer = Node::create();
    scene_->addChild(layer);
    layer->addChild(system);
    system->retain();

    // Frames of 1/16 s keep the arithmetic exact: births in frames 3, 5, 7 and 9 (the counter
    // must pass 0.125 s), emission ends in frame 9 (elapsed 0.5625 s > 0.5 s), and the last
    // particle dies 16 frames after its birth.
    constexpr float dt = 1.0f / 16.0f;
    int frame = 0;
    int most = 0;
    int lastFrameWithParticles = 0;
    while (system->getParent() && frame < 100) {
        frames(1, dt);
        ++frame;
        most = std::max(most, system->getParticleCount());
        if (system->getParticleCount() > 0) lastFrameWithParticles = frame;
        if (frame == 8) {
            EXPECT_TRUE(system->isActive());
        } else if (frame == 9) {
            EXPECT_FALSE(system->isActive());
        }
    }
    EXPECT_EQ(most, 4);
    EXPECT_EQ(lastFrameWithParticles, 23);
    EXPECT_EQ(frame, 24);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->release();
}

TEST_F(ParticleSystemTest, WithoutAutoRemoveAFinishedSystemStays) {
    ParticleSystem* system = load("burst.plist", steady(0.5f));
    scene_->addChild(system);
    frames(120);
    EXPECT_EQ(system->getParent(), scene_);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, StopLetsParticlesAgeOutAndResetStartsAgain) {
    ParticleSystem* system = load("steady.plist", steady(-1));
    scene_->addChild(system);
    frames(30);
    const int alive = system->getParticleCount();
    EXPECT_GT(alive, 0);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    frames(1);
    EXPECT_LE(system->getParticleCount(), alive);
    frames(60);
    EXPECT_EQ(system->getParticleCount(), 0);

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    frames(30);
    EXPECT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParent(), scene_);
}

TEST_F(ParticleSystemTest, OnlyARunningSystemSimulatesByItself) {
    ParticleSystem* system = load("steady.plist", steady(-1));
    system->retain();
    frames(30);
    EXPECT_EQ(system->getParticleCount(), 0);
    scene_->addChild(system);
    frames(30);
    const int alive = system->getParticleCount();
    EXPECT_GT(alive, 0);
    system->removeFromParent();
    frames(30);
    EXPECT_EQ(system->getParticleCount(), alive);
    system->release();
}

TEST_F(ParticleSystemTest, FreeParticlesAreBornWhereTheEmitterIsInTheWorld) {
    ParticleSystem* system = load("steady.plist", steady(-1));
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 50));
    holder->addChild(system);
    system->setPosition(Vec2(10, 20));
    scene_->addChild(holder);
    frames(10);
    ASSERT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParticles()[0].startPosition, Vec2(110, 70));

    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->resetSystem();
    frames(10);
    ASSERT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(system->getParticles()[0].startPosition, Vec2(0, 0));
}

TEST_F(ParticleSystemTest, DescribesItsFileAndCount) {
    ParticleSystem* system = load("steady.plist", steady(-1));
    step(system, 1, 0.3f);
    EXPECT_EQ(system->describe(), "file=steady.plist particles=2/8 active");
    system->stopSystem();
    EXPECT_EQ(system->describe(), "file=steady.plist particles=2/8");
}

}  // namespace
}  // namespace engine
