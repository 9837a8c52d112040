#pragma once
// A worker-thread form of the loading overlay's poll. The game polls on the main thread (the
// overlay's own timer), so nothing starts this worker; it keeps the flags through which it
// would report back.

#include "kit/u_thread.h"

class LoadingLayer;

class LoadingThread : public UThread {
public:
    ~LoadingThread() override { Close(); }

    // Remembers the overlay, clears the flags and marks the worker running.
    void _init(LoadingLayer* layer);
    // Sets the stop flag and marks the worker no longer running.
    void _stop();

    bool isStopped();
    bool isFinished();

    UMutex mutex;

protected:
    // One check of the overlay's sprite-sheet set, then stop and finished under the mutex.
    void _Run() override;

private:
    LoadingLayer* layer_ = nullptr;  // not owned
    bool stopped_ = false;
    bool finished_ = false;
    bool spare_ = false;  // only ever cleared
};
