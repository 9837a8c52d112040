#include "battle/scene/pause_layer.h"

bool PauseLayer::init() {
    // Clear, so that the battle stays visible behind the panel.
    if (!VlLayer::init(engine::Color4B(0, 0, 0, 0))) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
    return true;
}
