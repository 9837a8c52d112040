#include "app/loading_thread.h"

#include <mutex>

#include "app/loading_layer.h"

void LoadingThread::_init(LoadingLayer* layer) {
    std::lock_guard<UMutex> lock(mutex);
    layer_ = layer;
    stopped_ = false;
    finished_ = false;
    spare_ = false;
    setRunning(true);
}

void LoadingThread::_stop() {
    {
        std::lock_guard<UMutex> lock(mutex);
        stopped_ = true;
    }
    setRunning(false);
}

bool LoadingThread::isStopped() {
    std::lock_guard<UMutex> lock(mutex);
    return stopped_;
}

bool LoadingThread::isFinished() {
    std::lock_guard<UMutex> lock(mutex);
    return finished_;
}

void LoadingThread::_Run() {
    LoadingLayer* layer = nullptr;
    {
        std::lock_guard<UMutex> lock(mutex);
        finished_ = false;
        layer = layer_;
    }
    if (layer) layer->checkLoading();
    std::lock_guard<UMutex> lock(mutex);
    stopped_ = true;
    finished_ = true;
}
