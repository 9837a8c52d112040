#include "platform/engine/sprite.h"

#include "platform/engine/file_utils.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"

namespace engine {

namespace {

// A texture's key as a resource name: without the search path or root it was found under, so
// tree dumps read the same on every machine.
std::string resourceName(const std::string& key) {
    return key.substr(FileUtils::getInstance()->lookupPrefixLength(key));
}

}  // namespace

Sprite::~Sprite() {
    safeRelease(spriteFrame_);
    safeRelease(texture_);
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture || !initWithTexture(texture)) return false;
    fileName_ = filename;
    return true;
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture || !initWithTexture(texture, rect)) return false;
    fileName_ = filename;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

std::string Sprite::describe() const {
    std::string text;
    if (!frameName_.empty())
        text = "frame=" + frameName_;
    else if (!fileName_.empty())
        text = "file=" + fileName_;
    auto add = [&text](const char* word) {
        if (!text.empty()) text += ' ';
        text += word;
    };
    if (flippedX_) add("flipX");
    if (flippedY_) add("flipY");
    return text;
}

// --- frames ------------------------------------------------------------------------------------

void Sprite::setFrameMember(SpriteFrame* frame) { assignRetained(spriteFrame_, frame); }

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Hold the frame: dropping our old one below may release the last other reference.
    frame->retain();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    offset_ = frame->getOffset();
    setFrameMember(frame);
    frameName_ = frame->getName();
    if (frameName_.empty() && frame->getTexture()) fileName_ = resourceName(frame->getTexture()->getKey());
    frame->release();
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!spriteFrame_ && texture_) {
        spriteFrame_ = SpriteFrame::createWithTexture(texture_, textureRect_, rectRotated_, offset_, getContentSize());
        safeRetain(spriteFrame_);
    }
    return spriteFrame_;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_ && frame->getRect() == textureRect_ &&
           frame->isRotated() == rectRotated_;
}

// --- texture -----------------------------------------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    assignRetained(texture_, texture);
    if (spriteFrame_ && spriteFrame_->getTexture() != texture_) setFrameMember(nullptr);
    frameName_.clear();
    fileName_ = texture_ ? resourceName(texture_->getKey()) : std::string();
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return;
    setTexture(texture);
    setTextureRect(Rect(Vec2(), texture->getContentSize()));
    frameName_.clear();
    fileName_ = filename;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    textureRect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    // The frame member must keep describing what is shown; a changed rectangle gets a new
    // one on demand.
    if (spriteFrame_ && (spriteFrame_->getRect() != rect || spriteFrame_->isRotated() != rotated)) {
        setFrameMember(nullptr);
        offset_ = Vec2();
    }
}

}  // namespace engine
