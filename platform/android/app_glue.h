#pragma once
// The engine's side of the Android glue: what the Java activity and its renderer call into.
//
// A host program calls these in the phone's order: loadLibrary (System.loadLibrary), then
// surfaceCreated once the drawing surface exists, surfaceChanged on every size change, pause and
// resume as the activity leaves and returns, and unloadLibrary when the process drops the library.
// All of them run on the engine's main thread.

namespace android {

// As System.loadLibrary does: runs the JNI_OnLoad path (the VM holder as it stands) and then the
// registered app-init hook (library_load.h).
void loadLibrary();

// The renderer's start: makes the drawing view at width x height when the director has none,
// then runs the one live engine::Application (whose launch step follows). Without an application
// only the view is made. A later call (the surface made again) only resizes the view.
void surfaceCreated(int width, int height);

// The surface's new size: handed to Application::applicationScreenSizeChanged.
void surfaceChanged(int width, int height);

// The activity leaves the screen / comes back: the application's background / foreground steps.
// Ignored before the launch ran and when they repeat (a second pause without a resume).
void pause();
void resume();

// The library is unloaded: the holder registered with setApplicationHolderReset is emptied
// (deleting the delegate) and the glue forgets that the launch ran.
void unloadLibrary();

// The app's static owner of its delegate registers how to empty it; null unregisters.
using ApplicationHolderReset = void (*)();
void setApplicationHolderReset(ApplicationHolderReset reset);

}  // namespace android
