#pragma once
// The window onto the game: the frame in device pixels, the design resolution the game is
// laid out in, and the door through which the host injects touches and keys.
//
// View coordinates are frame pixels with the origin at the top left and y down; GL coordinates
// are design points with the origin at the bottom left and y up. The design area is scaled to
// the frame by the resolution policy and centred in it (the viewport rectangle, in frame pixels
// measured from the bottom left).
//
// Policies, with sx = frame width / design width and sy = frame height / design height:
//   EXACT_FIT     scale x by sx and y by sy (the picture is stretched);
//   SHOW_ALL      both by min(sx, sy) (bars on two sides);
//   NO_BORDER     both by max(sx, sy) (the overflow is cut; the visible area is smaller than
//                 the design and centred in it);
//   FIXED_HEIGHT  both by sy, the design width grows or shrinks to fill the frame;
//   FIXED_WIDTH   both by sx, the design height follows.
// Without a design resolution, one GL point is one pixel.

#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/event.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

namespace engine {

class Touch;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref {
public:
    static constexpr int MAX_TOUCHES = 10;

    // A 1280 x 720 frame.
    static GLView* create(const std::string& viewName);
    // The frame is rect.size; null when it is not a positive size.
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);
    GLView() = default;
    ~GLView() override;
    bool init(const std::string& viewName, const Size& frameSize);

    const std::string& getViewName() const { return viewName_; }

    // The desktop window's zoom of the frame; recorded only (there is no window). Values that
    // are not positive are ignored.
    void setFrameZoomFactor(float zoom) {
        if (zoom > 0.0f) frameZoomFactor_ = zoom;
    }
    float getFrameZoomFactor() const { return frameZoomFactor_; }

    // Recomputes the scale when a design resolution is set. Sizes that are not positive are
    // ignored.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }

    // Ignored for sizes that are not positive and for UNKNOWN.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // As the policy leaves it (FIXED_HEIGHT and FIXED_WIDTH adjust one side); (0,0) while none is
    // set.
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // The part of the design area on screen: the design size, or the frame size without one.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    const Rect& getViewPortRect() const { return viewPortRect_; }

    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // Input from the host, in view coordinates with the platform's touch ids. A finger that is
    // already down does not begin again, fingers beyond MAX_TOUCHES are dropped, and moves or
    // ends of unknown ids are ignored. The events go to the director's dispatcher.
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleKey(KeyCode key, bool pressed);

    // The fingers down right now.
    int getActiveTouchCount() const;

private:
    void updateDesignResolution();
    // Ends (ENDED or CANCELLED) the listed fingers: the slots are freed before the dispatch.
    void handleTouchesFinish(EventTouch::EventCode code, int num, const intptr_t ids[], const float xs[],
                             const float ys[]);
    int slotOf(intptr_t platformId) const;

    std::string viewName_;
    Size frameSize_;
    Size requestedDesignSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float frameZoomFactor_ = 1.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Rect viewPortRect_;

    struct Finger {
        intptr_t platformId = 0;
        Touch* touch = nullptr;  // retained; null while the slot is free
    };
    std::array<Finger, MAX_TOUCHES> fingers_{};
};

}  // namespace engine
