#pragma once
// The engine's application object: the app derives from it and the platform glue calls its
// callbacks. One instance is live at a time: the constructor makes it the instance and the
// destructor clears it (a later object replaces an earlier one as the instance).

namespace engine {

// What the app asks of the drawing surface (bits per channel, depth, stencil, samples).
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live instance, or null.
    static Application* getInstance();

    // Launching has finished (the view exists): the app sets itself up. False aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Fills the attributes the surface is asked for; the default keeps GLContextAttrs' values.
    virtual void initGLContextAttrs();
    virtual void applicationScreenSizeChanged(int width, int height);

    // Asks for the surface attributes, then runs the launch step; returns its result. The
    // frames themselves are stepped by the host through Director::mainLoop.
    int run();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

}  // namespace engine
