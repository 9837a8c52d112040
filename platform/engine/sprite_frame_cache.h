#pragma once
// The sprite-frame cache: named frames, mostly registered from the frame lists (property lists)
// of sprite sheets.
//
// A frame list is a dictionary with "frames" (name -> frame description) and "metadata"
// ("format", "textureFileName" or "realTextureFileName"). Formats: 0 (x, y, width, height,
// offsetX, offsetY, originalWidth, originalHeight), 1 and 2 ("frame" "{{x,y},{w,h}}", "offset"
// "{x,y}", "rotated", "sourceSize" "{w,h}"), 3 ("textureRect", "spriteOffset", "spriteSourceSize",
// "textureRotated", "aliases"). A name that is already registered keeps its frame.
//
// When a frame list's texture file does not exist, its frames are still registered, on a 0 x 0
// placeholder texture cached under the texture's name, so content that ships frame lists
// without images works headless.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The texture is the metadata's texture file (relative to the frame list's directory), else
    // the frame list's name with ".png". A missing or damaged frame list adds nothing; a frame
    // list already loaded is not read again.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // With a texture already loaded (an asynchronous load's result); nothing with a null texture.
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Nothing with a null texture.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Registers (or replaces) one frame; the frame takes the name when it has none.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when missing. Aliases of format 3 lead to their frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    // Removes the frames that only the cache holds.
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }
    // Changes whenever a name starts or stops leading to a frame, or leads to another one, and
    // when the cache is made anew: a lookup kept with the generation it was made in holds while
    // the generation is the same (frames are released only after they leave the cache).
    static uint64_t getGeneration();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    // The dictionary is a frame list (checked by the caller); returns the names that were added.
    std::vector<std::string> addFrames(const ValueMap& dictionary, Texture2D* texture);
    void addFramesFromFile(const std::string& fullPath, const ValueMap& dictionary, Texture2D* texture);
    bool removeName(const std::string& name);
    // A frame list whose frames are no longer all in counts as not loaded, so loading it again
    // brings them back.
    void forgetFilesOf(const std::string& name);
    std::string keyOf(const std::string& plist) const;
    static void onDirectorEnd();

    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::unordered_map<std::string, std::string> aliases_;  // alias -> frame name
    std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;  // full path -> names
    std::unordered_set<std::string> loadedFiles_;
};

}  // namespace engine
