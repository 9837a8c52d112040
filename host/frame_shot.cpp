#include "host/frame_shot.h"

namespace host {

bool writeFrameShot(const std::string& path, std::string& why) {
    (void)path;
    why = "frame shots are not drawn yet";
    return false;
}

}  // namespace host
