#pragma once
// `shot FILE.png`: the running scene's current frame, drawn offscreen and written as a PNG.

#include <string>

namespace host {

// Draws the running scene as the engine's render target would and writes it to `path`. False,
// with the reason in `why`, when there is no scene or the file cannot be written.
bool writeFrameShot(const std::string& path, std::string& why);

}  // namespace host
