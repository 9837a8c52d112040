#include "platform/engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <mutex>
#include <numbers>
#include <string_view>
#include <unordered_map>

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

int clampTotal(float count) {
    if (!(count > 0.0f)) return 0;
    return count >= ParticleSystem::kMaxTotalParticles ? ParticleSystem::kMaxTotalParticles
                                                        : static_cast<int>(count);
}

// Every number a particle description may give, in the order the set-up reads them; a colour's
// four follow one another (red, green, blue, alpha).
constexpr std::string_view kDescriptionKeys[] = {
    "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "emitterType", "positionType",
    "sourcePositionx", "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "angle",
    "angleVariance", "gravityx", "gravityy", "speed", "speedVariance", "radialAcceleration",
    "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance", "rotationIsDir", "maxRadius",
    "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance",
    "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "startColorVarianceRed",
    "startColorVarianceGreen", "startColorVarianceBlue", "startColorVarianceAlpha", "finishColorRed",
    "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed",
    "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha", "startParticleSize",
    "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance", "rotationStart",
    "rotationStartVariance", "rotationEnd", "rotationEndVariance", "blendFuncSource", "blendFuncDestination",
    "yCoordFlipped",
};
constexpr size_t kDescriptionKeyCount = std::size(kDescriptionKeys);

consteval size_t key(std::string_view name) {
    for (size_t i = 0; i < kDescriptionKeyCount; ++i)
        if (kDescriptionKeys[i] == name) return i;
    throw "not a particle description key";
}

}  // namespace

// The numbers of one description, read once: a file's description is read again only when it
// was parsed anew (a shot that trails particles makes a system from the same file each time).
struct DescriptionNumbers {
    std::array<float, kDescriptionKeyCount> value{};
    std::array<bool, kDescriptionKeyCount> given{};  // present, not null and finite

    static DescriptionNumbers read(const ValueMap& map) {
        DescriptionNumbers numbers;
        for (size_t i = 0; i < kDescriptionKeyCount; ++i) {
            auto it = map.find(std::string(kDescriptionKeys[i]));
            if (it == map.end() || it->second.isNull()) continue;
            const float v = it->second.asFloat();
            numbers.given[i] = std::isfinite(v);
            numbers.value[i] = v;
        }
        return numbers;
    }
    float get(size_t index, float fallback = 0.0f) const { return given[index] ? value[index] : fallback; }
    Color4F colour(size_t red) const { return {get(red), get(red + 1), get(red + 2), get(red + 3)}; }
};

namespace {

// The numbers of the file's description as last parsed, kept by full path.
DescriptionNumbers numbersOf(const std::string& fullPath, const std::shared_ptr<const ValueMap>& dictionary) {
    struct Kept {
        std::shared_ptr<const ValueMap> dictionary;
        DescriptionNumbers numbers;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Kept> kept;
    const std::lock_guard<std::mutex> lock(mutex);
    Kept& entry = kept[fullPath];
    if (entry.dictionary != dictionary) entry = {dictionary, DescriptionNumbers::read(*dictionary)};
    return entry.numbers;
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
    return initWithNumbers(numbersOf(fullPath, dictionary), *dictionary, fullPath);
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& relativeFile) {
    return initWithNumbers(DescriptionNumbers::read(d), d, relativeFile);
}

bool ParticleSystem::initWithNumbers(const DescriptionNumbers& n, const ValueMap& d, const std::string& relativeFile) {
    if (!Node::init()) return false;
    setTotalParticles(clampTotal(n.get(key("maxParticles"))));
    duration_ = n.get(key("duration"), DURATION_INFINITY);
    life_ = n.get(key("particleLifespan"));
    lifeVar_ = n.get(key("particleLifespanVariance"));
    emissionRate_ = life_ > 0.0f ? static_cast<float>(totalParticles_) / life_ : 0.0f;

    mode_ = n.get(key("emitterType")) == 1.0f ? Mode::RADIUS : Mode::GRAVITY;
    const int positionType = static_cast<int>(n.get(key("positionType")));
    positionType_ = positionType == 1   ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    setPosition(n.get(key("sourcePositionx")), n.get(key("sourcePositiony")));
    posVar_ = {n.get(key("sourcePositionVariancex")), n.get(key("sourcePositionVariancey"))};
    angle_ = n.get(key("angle"));
    angleVar_ = n.get(key("angleVariance"));

    gravity_ = {n.get(key("gravityx")), n.get(key("gravityy"))};
    speed_ = n.get(key("speed"));
    speedVar_ = n.get(key("speedVariance"));
    radialAccel_ = n.get(key("radialAcceleration"));
    radialAccelVar_ = n.get(key("radialAccelVariance"));
    tangentialAccel_ = n.get(key("tangentialAcceleration"));
    tangentialAccelVar_ = n.get(key("tangentialAccelVariance"));
    rotationIsDir_ = n.get(key("rotationIsDir")) != 0.0f;

    startRadius_ = n.get(key("maxRadius"));
    startRadiusVar_ = n.get(key("maxRadiusVariance"));
    endRadius_ = n.get(key("minRadius"));
    endRadiusVar_ = n.get(key("minRadiusVariance"));
    rotatePerSecond_ = n.get(key("rotatePerSecond"));
    rotatePerSecondVar_ = n.get(key("rotatePerSecondVariance"));

    startColor_ = n.colour(key("startColorRed"));
    startColorVar_ = n.colour(key("startColorVarianceRed"));
    endColor_ = n.colour(key("finishColorRed"));
    endColorVar_ = n.colour(key("finishColorVarianceRed"));
    startSize_ = n.get(key("startParticleSize"));
    startSizeVar_ = n.get(key("startParticleSizeVariance"));
    endSize_ = n.get(key("finishParticleSize"));
    endSizeVar_ = n.get(key("finishParticleSizeVariance"));
    startSpin_ = n.get(key("rotationStart"));
    startSpinVar_ = n.get(key("rotationStartVariance"));
    endSpin_ = n.get(key("rotationEnd"));
    endSpinVar_ = n.get(key("rotationEndVariance"));

    const BlendFunc defaults;
    blendFunc_.src = static_cast<uint32_t>(n.get(key("blendFuncSource"), static_cast<float>(defaults.src)));
    blendFunc_.dst = static_cast<uint32_t>(n.get(key("blendFuncDestination"), static_cast<float>(defaults.dst)));
    yCoordFlipped_ = n.get(key("yCoordFlipped")) != 0.0f;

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
