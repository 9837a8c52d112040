#pragma once
// The story screen: the cut pictures of one story event (the manager's event index), shown one
// after another by order number. Each cut stays at least its display time, counted in 0.1 s
// ticks from the end of the entry transition; later cuts cover earlier ones. The end of the
// last cut, the skip button, a tap anywhere or Back mark the event seen and load the menu.
//
// Scripts tap the skip button by its name "event_skip".

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class EventData;

class EventScene : public VlLayer {
public:
    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr const char* kSkipName = "event_skip";

    static EventScene* create() { return engine::createAutoreleased<EventScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    // The sheet "event.plist" comes in with the screen and goes with it.
    EventScene();
    ~EventScene() override;

    const char* typeName() const override { return "EventScene"; }

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // Shows the cut of the next order number, or ends the story when there is none.
    void eventRefresh();
    void eventCheckTimer(float dt);
    // Marks the event seen and loads the menu, once.
    void setEndEvent();
    bool onClick_Skip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    int eventIdx = 0;
    int cutCount = 0;
    int nextCut = 0;
    float cutTime = 0.0f;  // seconds the shown cut still stays
    const EventData* event = nullptr;  // the game data's; null for an event without a record
    engine::LayerColor* frameLayer = nullptr;
    bool ended = false;
    // Back waits for the end of the entry transition.
    bool transitionDone = false;
    // The story ended before its entry transition was over: the menu is loaded once it is.
    bool endWhenEntered = false;
};
