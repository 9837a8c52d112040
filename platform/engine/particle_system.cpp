#include "platform/engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/engine/file_utils.h"
#include "platform/engine/property_list_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"

namespace engine {

namespace {

constexpr uint32_t kDefaultSeed = 0x9E3779B9u;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendSrcAlpha = 0x0302;

float degreesToRadians(float d) { return d * std::numbers::pi_v<float> / 180.0f; }
float radiansToDegrees(float r) { return r * 180.0f / std::numbers::pi_v<float>; }
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
    auto it = map.find(key);
    if (it == map.end() || it->second.isNull()) return fallback;
    const float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

Color4F colour(const ValueMap& map, const std::string& prefix) {
    return {number(map, (prefix + "Red").c_str()), number(map, (prefix + "Green").c_str()),
            number(map, (prefix + "Blue").c_str()), number(map, (prefix + "Alpha").c_str())};
}

int clampTotal(float count) {
    if (!(count > 0.0f)) return 0;
    return count >= ParticleSystem::kMaxTotalParticles ? ParticleSystem::kMaxTotalParticles
                                                        : static_cast<int>(count);
}

}  // namespace

ParticleSystem::~ParticleSystem() { safeRelease(texture_); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    if (system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    setTotalParticles(count);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty()) return false;
    const std::shared_ptr<const ValueMap> dictionary = PropertyListCache::getInstance()->getValueMap(fullPath);
    if (dictionary->empty()) return false;
    plistFile_ = plistFile;
    return initWithDictionary(*dictionary, fullPath);
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& relativeFile) {
    if (!Node::init()) return false;
    setTotalParticles(clampTotal(number(d, "maxParticles")));
    duration_ = number(d, "duration", DURATION_INFINITY);
    life_ = number(d, "particleLifespan");
    lifeVar_ = number(d, "particleLifespanVariance");
    emissionRate_ = life_ > 0.0f ? static_cast<float>(totalParticles_) / life_ : 0.0f;

    mode_ = number(d, "emitterType") == 1.0f ? Mode::RADIUS : Mode::GRAVITY;
    const int positionType = static_cast<int>(number(d, "positionType"));
    positionType_ = positionType == 1   ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    posVar_ = {number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey")};
    angle_ = number(d, "angle");
    angleVar_ = number(d, "angleVariance");

    gravity_ = {number(d, "gravityx"), number(d, "gravityy")};
    speed_ = number(d, "speed");
    speedVar_ = number(d, "speedVariance");
    radialAccel_ = number(d, "radialAcceleration");
    radialAccelVar_ = number(d, "radialAccelVariance");
    tangentialAccel_ = number(d, "tangentialAcceleration");
    tangentialAccelVar_ = number(d, "tangentialAccelVariance");
    rotationIsDir_ = number(d, "rotationIsDir") != 0.0f;

    startRadius_ = number(d, "maxRadius");
    startRadiusVar_ = number(d, "maxRadiusVariance");
    endRadius_ = number(d, "minRadius");
    endRadiusVar_ = number(d, "minRadiusVariance");
    rotatePerSecond_ = number(d, "rotatePerSecond");
    rotatePerSecondVar_ = number(d, "rotatePerSecondVariance");

    startColor_ = colour(d, "startColor");
    startColorVar_ = colour(d, "startColorVariance");
    endColor_ = colour(d, "finishColor");
    endColorVar_ = colour(d, "finishColorVariance");
    startSize_ = number(d, "startParticleSize");
    startSizeVar_ = number(d, "startParticleSizeVariance");
    endSize_ = number(d, "finishParticleSize");
    endSizeVar_ = number(d, "finishParticleSizeVariance");
    startSpin_ = number(d, "rotationStart");
    startSpinVar_ = number(d, "rotationStartVariance");
    endSpin_ = number(d, "rotationEnd");
    endSpinVar_ = number(d, "rotationEndVariance");

    const BlendFunc defaults;
    blendFunc_.src = static_cast<uint32_t>(number(d, "blendFuncSource", static_cast<float>(defaults.src)));
    blendFunc_.dst = static_cast<uint32_t>(number(d, "blendFuncDestination", static_cast<float>(defaults.dst)));
    yCoordFlipped_ = number(d, "yCoordFlipped") != 0.0f;

    if (auto it = d.find("textureFileName"); it != d.end()) textureFileName_ = it->second.asString();
    if (!textureFileName_.empty()) {
        TextureCache* cache = TextureCache::getInstance();
        Texture2D* texture = nullptr;
        if (!relativeFile.empty())
            texture = cache->addImage(FileUtils::fullPathFromRelativeFile(textureFileName_, relativeFile));
        if (!texture) texture = cache->addImage(textureFileName_);
        setTexture(texture);
    }
    return true;
}

std::string ParticleSystem::describe() const {
    std::string text;
    if (!plistFile_.empty()) text = "file=" + plistFile_ + " ";
    text += "particles=" + std::to_string(particles_.size()) + "/" + std::to_string(totalParticles_);
    if (active_) text += " active";
    return text;
}

// --- running -----------------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0.0f;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particles_.clear();
}

void ParticleSystem::setRandomSeed(uint32_t seed) { randomState_ = seed ? seed : kDefaultSeed; }

void ParticleSystem::setTotalParticles(int count) {
    totalParticles_ = std::clamp(count, 0, kMaxTotalParticles);
    if (particles_.size() > static_cast<size_t>(totalParticles_)) particles_.resize(totalParticles_);
}

void ParticleSystem::setBlendAdditive(bool additive) {
    blendFunc_ = additive ? BlendFunc{kBlendSrcAlpha, kBlendOne} : BlendFunc{};
}

bool ParticleSystem::isBlendAdditive() const { return blendFunc_ == BlendFunc{kBlendSrcAlpha, kBlendOne}; }

void ParticleSystem::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

void ParticleSystem::update(float dt) {
    if (!(dt > 0.0f)) dt = 0.0f;
    if (active_) {
        if (emissionRate_ > 0.0f) {
            const float interval = 1.0f / emissionRate_;
            if (getParticleCount() < totalParticles_) emitCounter_ += dt;
            while (getParticleCount() < totalParticles_ && emitCounter_ > interval) {
                emitParticle();
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        if (duration_ >= 0.0f && elapsed_ > duration_) stopSystem();
    }

    // Swap-remove keeps the pass linear; the order stays the same for the same frames.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f) {
            age(p, dt);
            ++i;
        } else {
            if (i + 1 != particles_.size()) p = particles_.back();
            particles_.pop_back();
        }
    }

    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        // Removed from inside its own update: stay alive until the frame's pool drain.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// --- particles ---------------------------------------------------------------------------------

float ParticleSystem::random11() {
    // xorshift32: small, fast and the same everywhere.
    uint32_t x = randomState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    return static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
}

Vec2 ParticleSystem::emitterPosition() const {
    switch (positionType_) {
        case PositionType::FREE: return convertToWorldSpace(Vec2());
        case PositionType::RELATIVE: return getPosition();
        case PositionType::GROUPED: break;
    }
    return Vec2();
}

void ParticleSystem::emitParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * random11());
    const float ttl = p.timeToLive;
    auto perSecond = [ttl](float delta) { return ttl > 0.0f ? delta / ttl : 0.0f; };

    const float offsetX = posVar_.x * random11();
    const float offsetY = posVar_.y * random11();
    p.position = sourcePosition_ + Vec2(offsetX, offsetY);
    p.startPosition = emitterPosition();

    const Color4F start{clamp01(startColor_.r + startColorVar_.r * random11()),
                        clamp01(startColor_.g + startColorVar_.g * random11()),
                        clamp01(startColor_.b + startColorVar_.b * random11()),
                        clamp01(startColor_.a + startColorVar_.a * random11())};
    const Color4F end{clamp01(endColor_.r + endColorVar_.r * random11()),
                      clamp01(endColor_.g + endColorVar_.g * random11()),
                      clamp01(endColor_.b + endColorVar_.b * random11()),
                      clamp01(endColor_.a + endColorVar_.a * random11())};
    p.color = start;
    p.deltaColor = {perSecond(end.r - start.r), perSecond(end.g - start.g), perSecond(end.b - start.b),
                    perSecond(end.a - start.a)};

    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    p.size = startSize;
    if (endSize_ != START_SIZE_EQUAL_TO_END_SIZE) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = perSecond(endSize - startSize);
    }

    const float startSpin = startSpin_ + startSpinVar_ * random11();
    const float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = perSecond(endSpin - startSpin);

    const float angle = degreesToRadians(angle_ + angleVar_ * random11());
    if (mode_ == Mode::GRAVITY) {
        const float speed = speed_ + speedVar_ * random11();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
        // Rotation is clockwise; the direction's angle is counter-clockwise.
        if (rotationIsDir_) p.rotation = -radiansToDegrees(std::atan2(p.direction.y, p.direction.x));
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * random11();
        const float endRadius = endRadius_ + endRadiusVar_ * random11();
        p.radius = startRadius;
        p.deltaRadius = endRadius_ == START_SIZE_EQUAL_TO_END_SIZE ? 0.0f : perSecond(endRadius - startRadius);
        p.angle = angle;
        p.degreesPerSecond = degreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * random11());
    }
    particles_.push_back(p);
}

void ParticleSystem::age(Particle& p, float dt) {
    if (mode_ == Mode::GRAVITY) {
        Vec2 radial;
        const float distance = p.position.length();
        if (distance > 0.0f) radial = p.position / distance;
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        p.direction += acceleration * dt;
        p.position += p.direction * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.position = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
               p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// --- quad ------------------------------------------------------------------------------------

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create() { return createAutoreleased<ParticleSystemQuad>(); }

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count) {
    auto* system = new ParticleSystemQuad();
    if (system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

}  // namespace engine
