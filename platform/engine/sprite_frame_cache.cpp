#include "platform/engine/sprite_frame_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"

namespace engine {

namespace {

SpriteFrameCache* g_instance = nullptr;
// Over every instance, so that a cache made anew never repeats an old generation.
uint64_t g_generation = 0;

// The numbers in a geometry text such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double value = 0.0;
            auto [next, error] = std::from_chars(p, end, value);
            if (error == std::errc() && next > p) {
                numbers.push_back(std::isfinite(value) ? static_cast<float>(value) : 0.0f);
                p = next;
                continue;
            }
        }
        ++p;
    }
    return numbers;
}

Rect rectFromString(const std::string& text) {
    const std::vector<float> n = numbersIn(text);
    return n.size() == 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

Vec2 pointFromString(const std::string& text) {
    const std::vector<float> n = numbersIn(text);
    return n.size() == 2 ? Vec2(n[0], n[1]) : Vec2();
}

Size sizeFromString(const std::string& text) {
    const std::vector<float> n = numbersIn(text);
    return n.size() == 2 ? Size(n[0], n[1]) : Size();
}

const Value& entry(const ValueMap& map, const char* key) {
    static const Value null;
    auto it = map.find(key);
    return it == map.end() ? null : it->second;
}

// A dictionary of frames in a format we read.
bool isFrameList(const ValueMap& dictionary) {
    if (entry(dictionary, "frames").getType() != Value::Type::Map) return false;
    const Value& format = entry(entry(dictionary, "metadata").asValueMap(), "format");
    const int number = format.asInt();
    return number >= 0 && number <= 3;
}

// "sheets/menu.plist" -> "sheets/menu.png".
std::string pngBeside(const std::string& plist) {
    const size_t slash = plist.rfind('/');
    const size_t dot = plist.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) {
        static const bool hooked = [] {
            Director::getInstance()->addEndHook(&SpriteFrameCache::onDirectorEnd);
            return true;
        }();
        (void)hooked;
        g_instance = new SpriteFrameCache();
        ++g_generation;
    }
    return g_instance;
}

uint64_t SpriteFrameCache::getGeneration() { return g_generation; }

void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void SpriteFrameCache::onDirectorEnd() {
    if (g_instance) g_instance->removeSpriteFrames();
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

std::string SpriteFrameCache::keyOf(const std::string& plist) const {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    return fullPath.empty() ? plist : fullPath;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty() || loadedFiles_.count(fullPath)) return;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (!isFrameList(dictionary)) return;

    const ValueMap& metadata = entry(dictionary, "metadata").asValueMap();
    std::string textureName = entry(metadata, "textureFileName").asString();
    if (textureName.empty()) textureName = entry(metadata, "realTextureFileName").asString();

    TextureCache* textures = TextureCache::getInstance();
    std::string texturePath;
    Texture2D* texture = nullptr;
    if (textureName.empty()) {
        texturePath = pngBeside(plist);
        texture = textures->addImage(texturePath);
    } else {
        // Beside the frame list as it was named (so search paths apply), else beside the file found.
        texturePath = FileUtils::fullPathFromRelativeFile(textureName, plist);
        texture = textures->addImage(texturePath);
        if (!texture) texture = textures->addImage(FileUtils::fullPathFromRelativeFile(textureName, fullPath));
    }
    if (!texture) texture = textures->addPlaceholderTexture(texturePath);
    addFramesFromFile(fullPath, dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty() || loadedFiles_.count(fullPath)) return;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (!isFrameList(dictionary)) return;
    TextureCache* textures = TextureCache::getInstance();
    Texture2D* texture = textures->addImage(textureFile);
    if (!texture) texture = textures->addPlaceholderTexture(textureFile);
    addFramesFromFile(fullPath, dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty() || loadedFiles_.count(fullPath)) return;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (!isFrameList(dictionary)) return;
    addFramesFromFile(fullPath, dictionary, texture);
}

void SpriteFrameCache::addFramesFromFile(const std::string& fullPath, const ValueMap& dictionary,
                                         Texture2D* texture) {
    const std::vector<std::string> added = addFrames(dictionary, texture);
    auto& names = framesOfFile_[fullPath];
    names.insert(names.end(), added.begin(), added.end());
    loadedFiles_.insert(fullPath);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    if (!texture || !isFrameList(dictionary)) return;
    addFrames(dictionary, texture);
}

std::vector<std::string> SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture) {
    std::vector<std::string> added;
    const ValueMap& frames = entry(dictionary, "frames").asValueMap();
    const ValueMap& metadata = entry(dictionary, "metadata").asValueMap();
    const int format = entry(metadata, "format").asInt();

    for (const auto& [name, description] : frames) {
        if (description.getType() != Value::Type::Map || frames_.count(name)) continue;
        const ValueMap& d = description.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        std::vector<std::string> aliases;
        if (format == 0) {
            rect = Rect(entry(d, "x").asFloat(), entry(d, "y").asFloat(), entry(d, "width").asFloat(),
                        entry(d, "height").asFloat());
            offset = Vec2(entry(d, "offsetX").asFloat(), entry(d, "offsetY").asFloat());
            original = Size(std::fabs(entry(d, "originalWidth").asFloat()),
                            std::fabs(entry(d, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(entry(d, "frame").asString());
            offset = pointFromString(entry(d, "offset").asString());
            original = sizeFromString(entry(d, "sourceSize").asString());
            rotated = entry(d, "rotated").asBool();
        } else {
            rect = rectFromString(entry(d, "textureRect").asString());
            offset = pointFromString(entry(d, "spriteOffset").asString());
            original = sizeFromString(entry(d, "spriteSourceSize").asString());
            rotated = entry(d, "textureRotated").asBool();
            for (const Value& alias : entry(d, "aliases").asValueVector())
                if (alias.getType() == Value::Type::String && !alias.asString().empty())
                    aliases.push_back(alias.asString());
        }
        // An untrimmed frame may leave its source size out.
        if (original.width <= 0.0f || original.height <= 0.0f) original = rect.size;

        // The cache owns the first reference: nothing waits in the release pool, so a frame
        // that only the cache holds counts as unused at once.
        auto* frame = new SpriteFrame();
        if (!frame->init(texture, rect, rotated, offset, original)) {
            delete frame;
            continue;
        }
        frame->setName(name);
        frames_[name] = frame;
        for (const std::string& alias : aliases) aliases_[alias] = name;
        added.push_back(name);
        ++g_generation;
    }
    return added;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(keyOf(plist)) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    if (frame->getName().empty()) frame->setName(name);
    frame->retain();
    ++g_generation;
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (auto it = frames_.find(name); it != frames_.end()) return it->second;
    if (auto alias = aliases_.find(name); alias != aliases_.end()) {
        if (auto it = frames_.find(alias->second); it != frames_.end()) return it->second;
    }
    return nullptr;
}

bool SpriteFrameCache::removeName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return false;
    SpriteFrame* frame = it->second;
    frames_.erase(it);
    ++g_generation;
    for (auto alias = aliases_.begin(); alias != aliases_.end();) {
        if (alias->second == name)
            alias = aliases_.erase(alias);
        else
            ++alias;
    }
    frame->release();
    return true;
}

void SpriteFrameCache::forgetFilesOf(const std::string& name) {
    for (auto& [file, names] : framesOfFile_) {
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) continue;
        names.erase(it);
        loadedFiles_.erase(file);
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (removeName(name)) {
        forgetFilesOf(name);
        return;
    }
    if (aliases_.erase(name) > 0) ++g_generation;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string key = keyOf(plist);
    auto it = framesOfFile_.find(key);
    if (it != framesOfFile_.end()) {
        const std::vector<std::string> names = std::move(it->second);
        framesOfFile_.erase(it);
        for (const std::string& name : names) removeName(name);
    }
    loadedFiles_.erase(key);
}

void SpriteFrameCache::removeSpriteFrames() {
    auto old = std::move(frames_);
    frames_.clear();
    aliases_.clear();
    ++g_generation;
    framesOfFile_.clear();
    loadedFiles_.clear();
    for (auto& [name, frame] : old) frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& [name, frame] : frames_)
        if (frame->getReferenceCount() == 1) unused.push_back(name);
    for (const std::string& name : unused) {
        removeName(name);
        forgetFilesOf(name);
    }
}

}  // namespace engine
