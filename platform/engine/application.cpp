#include "platform/engine/application.h"

namespace engine {
namespace {

Application* liveInstance = nullptr;
GLContextAttrs contextAttrs;

}  // namespace

Application::Application() { liveInstance = this; }

Application::~Application() {
    // A newer object may already have taken over; only the current one clears the slot.
    if (liveInstance == this) liveInstance = nullptr;
}

Application* Application::getInstance() { return liveInstance; }

void Application::initGLContextAttrs() {}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

int Application::run() {
    initGLContextAttrs();
    return applicationDidFinishLaunching() ? 0 : 1;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

}  // namespace engine
