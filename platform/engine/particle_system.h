#pragma once
// A particle emitter, usually described by a property list.
//
// Simulation, once per frame while the system is in the running scene (or whenever update(dt)
// is called): while active, the emission counter gathers dt and one particle is born each time
// it passes 1 / emission rate, up to the total; then every particle ages by dt and dies when
// its life is used up; then, when emission has ended, no particle is alive and auto-remove is
// on, the system leaves its parent (it lives on until the frame's release-pool drain). A
// duration of -1 (any negative one) emits forever; otherwise emission stops once the elapsed
// time passes it. Particles move as the emitter mode says (gravity: velocity, gravity, radial
// and tangential acceleration; radius: a circle of changing radius and angle). Randomness
// comes from the system's own generator with a fixed seed, so the same frames give the same
// particles.
//
// Property lists: maxParticles, duration, particleLifespan(Variance), emitterType (0 gravity,
// 1 radius), sourcePositionx/y (the node's position), sourcePositionVariancex/y, angle(Variance),
// speed(Variance), gravityx/y, radialAcceleration, radialAccelVariance, tangentialAcceleration,
// tangentialAccelVariance, rotationIsDir, maxRadius(Variance), minRadius(Variance),
// rotatePerSecond(Variance), start/finishColor{Red,Green,Blue,Alpha} and their
// ...ColorVariance{Red,...}, start/finishParticleSize(Variance) (a finish size of -1 keeps the
// start size), rotationStart/End(Variance), blendFuncSource/Destination, positionType,
// textureFileName (relative to the property list; a missing image leaves the system without
// texture; embedded textureImageData is not decoded) and yCoordFlipped. Missing keys read as 0,
// except a missing duration (forever) and blend functions (the default). The emission rate is
// maxParticles / particleLifespan (0 without a life span). The total is capped at
// kMaxTotalParticles.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/color4f.h"
#include "platform/engine/node.h"
#include "platform/engine/value.h"

namespace engine {

class Texture2D;

struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc& o) const = default;
};

struct DescriptionNumbers;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr int kMaxTotalParticles = 100000;

    enum class Mode { GRAVITY, RADIUS };
    // FREE: particles stay where they were born in the world; RELATIVE: they follow the
    // system's parent; GROUPED: they follow the system.
    enum class PositionType { FREE, RELATIVE, GROUPED };

    struct Particle {
        Vec2 position;       // relative to the emitter position at birth
        Vec2 startPosition;  // the emitter position at birth (world, parent or own space)
        Color4F color;
        Color4F deltaColor;  // per second
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f;
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // gravity mode
        Vec2 direction;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        // radius mode
        float angle = 0.0f;
        float degreesPerSecond = 0.0f;
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Null when the file is missing, damaged or not a dictionary.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);

    bool init() override;
    virtual bool initWithFile(const std::string& plistFile);
    // A texture file name is looked up beside `relativeFile` first (when given), then by name.
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& relativeFile = "");
    virtual bool initWithTotalParticles(int count);

    const char* typeName() const override { return "ParticleSystem"; }
    // "file=NAME particles=N/TOTAL" then "active" while emitting.
    std::string describe() const override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // --- running ---------------------------------------------------------------------------------
    // Ends emission; living particles age out.
    void stopSystem();
    // Starts emitting again from the beginning; living particles are dropped.
    void resetSystem();
    bool isActive() const { return active_; }
    // Whether every particle of the total is alive.
    bool isFull() const { return static_cast<int>(particles_.size()) >= totalParticles_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    float getElapsed() const { return elapsed_; }
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // Restarts the generator; the same seed gives the same particles.
    void setRandomSeed(uint32_t seed);

    // --- emission --------------------------------------------------------------------------------
    void setDuration(float duration) { duration_ = duration; }
    float getDuration() const { return duration_; }
    // Clamped to 0..kMaxTotalParticles; particles beyond the new total are dropped.
    void setTotalParticles(int count);
    int getTotalParticles() const { return totalParticles_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }
    void setLife(float life) { life_ = life; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    Mode getEmitterMode() const { return mode_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    // Where particles are born, in the system's space (the property list's source position is
    // the node's position instead).
    void setSourcePosition(const Vec2& position) { sourcePosition_ = position; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }

    // --- gravity mode ----------------------------------------------------------------------------
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setRotationIsDir(bool v) { rotationIsDir_ = v; }
    bool getRotationIsDir() const { return rotationIsDir_; }

    // --- radius mode -----------------------------------------------------------------------------
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadius() const { return startRadius_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    // START_SIZE_EQUAL_TO_END_SIZE keeps the radius.
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }

    // --- look ------------------------------------------------------------------------------------
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    // START_SIZE_EQUAL_TO_END_SIZE keeps the start size.
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setStartSpin(float v) { startSpin_ = v; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setEndSpin(float v) { endSpin_ = v; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    float getEndSpinVar() const { return endSpinVar_; }
    void setBlendFunc(const BlendFunc& f) { blendFunc_ = f; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const;
    // Retained; may be null.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // The texture name the property list gave ("" without one).
    const std::string& getTextureFileName() const { return textureFileName_; }
    bool isYCoordFlipped() const { return yCoordFlipped_; }
    // The property list this system was made from ("" otherwise).
    const std::string& getPlistFile() const { return plistFile_; }

private:
    bool initWithNumbers(const DescriptionNumbers& numbers, const ValueMap& dictionary, const std::string& relativeFile);
    float random11();
    void emitParticle();
    void age(Particle& p, float dt);
    Vec2 emitterPosition() const;

    std::vector<Particle> particles_;
    uint32_t randomState_ = 0x9E3779B9u;
    bool active_ = true;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool autoRemoveOnFinish_ = false;

    float duration_ = DURATION_INFINITY;
    int totalParticles_ = 0;
    float emissionRate_ = 0.0f;
    float life_ = 0.0f;
    float lifeVar_ = 0.0f;
    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    Vec2 sourcePosition_;
    Vec2 posVar_;
    float angle_ = 0.0f;
    float angleVar_ = 0.0f;

    Vec2 gravity_;
    float speed_ = 0.0f;
    float speedVar_ = 0.0f;
    float radialAccel_ = 0.0f;
    float radialAccelVar_ = 0.0f;
    float tangentialAccel_ = 0.0f;
    float tangentialAccelVar_ = 0.0f;
    bool rotationIsDir_ = false;

    float startRadius_ = 0.0f;
    float startRadiusVar_ = 0.0f;
    float endRadius_ = 0.0f;
    float endRadiusVar_ = 0.0f;
    float rotatePerSecond_ = 0.0f;
    float rotatePerSecondVar_ = 0.0f;

    float startSize_ = 0.0f;
    float startSizeVar_ = 0.0f;
    float endSize_ = 0.0f;
    float endSizeVar_ = 0.0f;
    Color4F startColor_;
    Color4F startColorVar_;
    Color4F endColor_;
    Color4F endColorVar_;
    float startSpin_ = 0.0f;
    float startSpinVar_ = 0.0f;
    float endSpin_ = 0.0f;
    float endSpinVar_ = 0.0f;
    BlendFunc blendFunc_;
    Texture2D* texture_ = nullptr;  // retained
    std::string textureFileName_;
    bool yCoordFlipped_ = false;
    std::string plistFile_;
};

// The quad-drawing kind the game creates; headless it is the same system.
class ParticleSystemQuad : public ParticleSystem {
public:
    // Null when the file is missing, damaged or not a dictionary.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* createWithTotalParticles(int count);
    const char* typeName() const override { return "ParticleSystemQuad"; }
};

}  // namespace engine
