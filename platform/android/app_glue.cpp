#include "platform/android/app_glue.h"

#include <jni.h>

#include "platform/android/java_vm_holder.h"
#include "platform/engine/application.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace android {
namespace {

ApplicationHolderReset holderReset = nullptr;
bool launched = false;
bool paused = false;

}  // namespace

void loadLibrary() { JNI_OnLoad(JavaVMHolder::getJavaVM(), nullptr); }

void surfaceCreated(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    if (engine::GLView* view = director->getOpenGLView()) {
        // The surface was made again (after the context was lost): the app is already running.
        if (width > 0 && height > 0) view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        if (launched) return;
    } else if (width > 0 && height > 0) {
        engine::GLView* created = engine::GLView::createWithRect(
            "Grendmoor", engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
        director->setOpenGLView(created);
    }
    if (engine::Application* app = engine::Application::getInstance()) {
        launched = true;
        paused = false;
        app->run();
    }
}

void surfaceChanged(int width, int height) {
    if (engine::Application* app = engine::Application::getInstance())
        app->applicationScreenSizeChanged(width, height);
}

void pause() {
    engine::Application* app = engine::Application::getInstance();
    if (!app || !launched || paused) return;
    paused = true;
    app->applicationDidEnterBackground();
}

void resume() {
    engine::Application* app = engine::Application::getInstance();
    if (!app || !launched || !paused) return;
    paused = false;
    app->applicationWillEnterForeground();
}

void unloadLibrary() {
    if (holderReset) holderReset();
    launched = false;
    paused = false;
}

void setApplicationHolderReset(ApplicationHolderReset reset) { holderReset = reset; }

}  // namespace android
