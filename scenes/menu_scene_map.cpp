// The menu's world map: the scroll view over the map, the roads, the stage and endless nodes
// with their stars, the cursor on the next stage, and the nodes' tap-versus-drag rule.

#include "scenes/menu_scene.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "kit/json_styled_text.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "scenes/stage_scene.h"

namespace {

// Builds the scrolling world map once and then sets it from the save as often as needed. One
// number drives the picture: questIndex, the index of the next stage, decides which roads and
// cleared nodes show, where the cursor stands and where the view is centred. buildWorldMap needs
// mapLayer to exist and ends with refresh_stageinfo, which finds roads and stars by their tags.
// Touches on nodes and cursor pass through followNodeTouch, which keeps its points in the menu's
// touchStart and touchMove; a tap writes the choice into StageScene and asks the loading layer for
// the stage screen.
constexpr float kViewWidth = 1280.0f;
constexpr float kViewHeight = 720.0f;
constexpr float kMapWidth = 2560.0f;
constexpr float kMapHeight = 720.0f;
constexpr int kRoadCount = 24;
constexpr int kNumberBoxTag = 600;

// Where each stage's node stands; row 25 repeats row 24 for a save with every stage cleared.
constexpr float kStageNodes[26][2] = {
    {108, 233},  {252, 243},  {180, 456},  {346, 530},  {484, 416},  {649, 463},  {581, 232},
    {731, 210},  {847, 329},  {951, 496},  {1116, 427}, {1233, 266}, {1365, 311}, {1377, 495},
    {1520, 420}, {1660, 343}, {1769, 505}, {1921, 474}, {1850, 263}, {2018, 192}, {2145, 264},
    {2182, 504}, {2355, 526}, {2465, 330}, {2310, 318}, {2310, 318},
};
// Road i joins stage nodes i and i + 1: road 0 at x 180 lies between node 0 at x 108 and node 1 at
// x 252. Keep the order in step with kStageNodes, because visibility goes by this index.
constexpr float kRoads[kRoadCount][2] = {
    {180, 203},  {214, 346},  {269, 496},  {415, 450},  {570, 418},  {639, 359},  {649, 179},  {801, 242},
    {898, 414},  {1032, 437}, {1168, 311}, {1309, 257}, {1356, 408}, {1447, 438}, {1584, 345}, {1724, 396},
    {1843, 469}, {1904, 364}, {1926, 189}, {2094, 195}, {2162, 380}, {2269, 512}, {2417, 436}, {2395, 273},
};
// Row i here and row i of kEndlessNodes belong to the same endless map.
constexpr float kEndlessRoads[MenuScene::kEndlessCount][2] = {
    {412, 348}, {886, 492}, {1502, 310}, {1994, 324}, {2300, 234}};
constexpr float kEndlessNodes[MenuScene::kEndlessCount][2] = {
    {334, 378}, {831, 540}, {1472, 236}, {2034, 478}, {2253, 214}};

AppManager* appManager() { return AppManager::sharedAppManager(); }

bool endlessOpen(int map) {
    AppManager* manager = appManager();
    // Despite the method's name, an answer of 1 is what counts as open here. Without a manager the
    // map counts as closed.
    return manager && manager->saveData->getSingleStageLocked(1, 0, map) == 1;
}

engine::Sprite* addPicture(engine::Node* parent, const char* frame, float x, float y, int tag) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(engine::Vec2(x, y));
    // The tag is how refresh_stageinfo finds roads and stars again; pictures that never change
    // pass INVALID_TAG and stay untagged.
    if (tag != engine::Node::INVALID_TAG) sprite->setTag(tag);
    parent->addChild(sprite);
    return sprite;
}

// The stage number under a node or the cursor; answers the label.
engine::Label* addNumberBox(engine::Node* node, int number) {
    engine::Node* box = engine::Sprite::createWithSpriteFrameName("menu/numbox.webp");
    // A plain node stands in for a missing box picture, so the number still has a parent and a
    // place.
    if (!box) box = engine::Node::create();
    box->setPosition(engine::Vec2(34.0f, 11.0f));
    box->setTag(kNumberBoxTag);
    node->addChild(box);
    engine::Label* label = engine::Label::createWithBMFont("fonts/num5.fnt", std::to_string(number));
    if (!label) {
        label = engine::Label::create();
        label->setString(std::to_string(number));
    }
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(26.0f, 12.0f));
    box->addChild(label);
    return label;
}

// The body is a list of key and value pairs. For the third stage it holds content_type with
// stagebutton and item_id with stage_3.
void sendStageButtonAnalytics(const std::string& item) {
    Json::Value contentType(Json::objectValue);
    contentType["key"] = "content_type";
    contentType["value"] = "stagebutton";
    Json::Value itemId(Json::objectValue);
    itemId["key"] = "item_id";
    itemId["value"] = item;
    Json::Value params(Json::arrayValue);
    params.append(contentType);
    params.append(itemId);
    Json::Value body(Json::objectValue);
    body["params"] = params;
    ::sendAnalytics("select_content", styledJsonText(body));
}

std::string itemText(const char* format, int number) {
    // Room enough for the longest text used: "unlimit_stage_" has 14 characters, an int at most
    // 11, and the terminator takes one more, 26 in all.
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

void loadStageSelect(VlLayer* from, int mode, int index) {
    // The choice travels in static fields, so both are written before the load is requested.
    // Without a manager or loading layer they change but no screen is loaded.
    StageScene::gamemode = mode;
    StageScene::stageIdx = index;
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(from, LoadingLayer::kStageScreen);
}

int nodeIndexOf(const engine::Ref* sender) {
    const auto* node = dynamic_cast<const engine::Node*>(sender);
    // The cast from the untyped user data holds because both node builders store a NodeIndex
    // there. Putting anything else into a node's user data would break it. A sender without a
    // record answers 0, the first index.
    const auto* record = node ? static_cast<const MenuScene::NodeIndex*>(node->getUserData()) : nullptr;
    return record ? record->index : 0;
}

}  // namespace

// The result runs from 0 to kStageCount inclusive. A value of 3 means that stages 0 to 2 show as
// cleared and the cursor stands on node 3 with the number 4; kStageCount means that no next stage
// is left. Without a manager it is 0.
int MenuScene::questIndex() {
    AppManager* manager = appManager();
    const int q = manager ? manager->saveData->getQuestIndex(0, 0) : 0;
    // A damaged save must not read past the node table.
    return std::clamp(q, 0, kStageCount);
}

engine::Vec2 MenuScene::stageNodePosition(int q) {
    const int row = std::clamp(q, 0, kStageCount);
    return engine::Vec2(kStageNodes[row][0], kStageNodes[row][1]);
}

void MenuScene::buildWorldMap() {
    // 4. The map node inside the scroll view.
    mapContainer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kMapWidth, kMapHeight);
    // Created without a frame, so it has no picture to take a size from. The size set next is also
    // what the scroll view receives as its inner size, and the roads and nodes are placed in this
    // sprite's coordinates.
    worldMap = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, &MenuScene::OnClick_worldMap);
    worldMap->setContentSize(engine::Size(kMapWidth, kMapHeight));
    worldMap->setPosition(engine::Vec2(kMapWidth / 2.0f, kMapHeight / 2.0f));
    worldMap->setName("menu_map");
    mapContainer->addChild(worldMap);
    addPicture(worldMap, "worldmap/stagemap_0.webp", 500.0f, 360.0f, engine::Node::INVALID_TAG);
    addPicture(worldMap, "worldmap/stagemap_1.webp", 1500.0f, 360.0f, engine::Node::INVALID_TAG);
    addPicture(worldMap, "worldmap/stagemap_2.webp", 2280.0f, 360.0f, engine::Node::INVALID_TAG);

    worldMapView = VLZoomScrollView::create();
    worldMapView->setContentSize(engine::Size(kViewWidth, kViewHeight));
    worldMapView->setInnerContainerSize(worldMap->getContentSize());
    worldMapView->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    worldMapView->setPosition(engine::Vec2(0.0f, 0.0f));
    worldMapView->setDirection(engine::ui::ScrollView::Direction::BOTH);
    worldMapView->setBounceEnabled(false);
    worldMapView->setScrollBarWidth(10.0f);
    worldMapView->setScrollBarPositionFromCorner(engine::Vec2(5.0f, 5.0f));
    worldMapView->setScrollBarColor(engine::Color3B(255, 255, 255));
    worldMapView->setScrollBarAutoHideEnabled(false);
    // Touches are passed on instead of being kept by the scroll view, so the nodes and the
    // scrolling can both follow the same finger.
    worldMapView->setSwallowTouches(false);
    worldMapView->setZoomOn(false);
    worldMapView->setZoomSensitivity(0.005f);
    // Equal limits hold the scale at 1, in step with zooming being off.
    worldMapView->setMinZoom(1.0f);
    worldMapView->setMaxZoom(1.0f);
    mapLayer->addChild(worldMapView);
    worldMapView->addChild(mapContainer);
    worldMapView->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));

    // 5-6. The roads, and those of the open endless maps.
    char frame[40];
    for (int i = 0; i < kRoadCount; ++i) {
        // Frame names count from 1 and are padded to two digits: i = 0 gives road/road01.webp.
        std::snprintf(frame, sizeof frame, "road/road%02d.webp", i + 1);
        addPicture(worldMap, frame, kRoads[i][0], kRoads[i][1], kRoadTag + i);
    }
    for (int i = 0; i < kEndlessCount; ++i) {
        // A closed endless map gets neither road nor node. refresh_stageinfo adds none later, so a
        // map that opens afterwards appears when buildWorldMap runs again.
        if (!endlessOpen(i)) continue;
        std::snprintf(frame, sizeof frame, "road/load_endless%02d.webp", i + 1);
        addPicture(worldMap, frame, kEndlessRoads[i][0], kEndlessRoads[i][1], kEndlessRoadTag + i);
    }

    // 7-9. The stage nodes, the cursor above them, the open endless maps' nodes.
    for (int i = 0; i < kStageCount; ++i) addStageBackSprite(i, kStageNodes[i][0], kStageNodes[i][1]);
    stageCursor = CCTouchSprite::createWithSpriteFrameName("menu/stage00.webp", nullptr, nullptr, this,
                                                           &MenuScene::OnClick_stageCursor);
    stageCursor->setSelectedImageAutoCreate();
    // A first place only; refresh_stageinfo moves the cursor at the end of this build.
    stageCursor->setPosition(stageNodePosition(0));
    stageCursor->setName("menu_cursor");
    worldMap->addChild(stageCursor);
    // A steady pulse between scale 1 and 1.05, one round taking 0.35 + 0.01 + 0.35 = 0.71 s.
    stageCursor->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.35f, 1.05f), engine::DelayTime::create(0.01f), engine::ScaleTo::create(0.35f, 1.0f))));
    for (int i = 0; i < kEndlessCount; ++i) {
        if (endlessOpen(i)) addUnlimitStageBackSprite(i, kEndlessNodes[i][0], kEndlessNodes[i][1]);
    }

    // 10. What the save says.
    refresh_stageinfo();
}

void MenuScene::addStageBackSprite(int index, float x, float y) {
    CCTouchSprite* node = CCTouchSprite::createWithSpriteFrameName("menu/stage_clear.webp", nullptr, nullptr, this,
                                                                   &MenuScene::OnClick_stageBack);
    // A node that can't be created is left out, so a position in stageNodes need not equal the
    // stage index. That is why later code reads the index from the node's record.
    if (!node) return;
    node->setSelectedImageAutoCreate();
    node->setPosition(engine::Vec2(x, y));
    // The node keeps a raw pointer to a record owned by nodeIndices. Each record has its own
    // allocation, so its address holds when the vector grows, but the records must outlive the
    // nodes that point to them.
    nodeIndices.push_back(std::make_unique<NodeIndex>(NodeIndex{index, 0}));
    node->setUserData(nodeIndices.back().get());
    node->setName("menu_stage_" + std::to_string(index));
    static const struct {
        const char* frame;
        int tag;
    } kStars[] = {{"menu/star01.webp", kStarEasy1Tag}, {"menu/star02.webp", kStarEasy2Tag},
                  {"menu/star03.webp", kStarEasy3Tag}, {"menu/star10.webp", kStarNoneTag},
                  {"menu/star11.webp", kStarNormalTag}, {"menu/star21.webp", kStarHardTag}};
    // All six star pictures lie on the same spot; refresh_stageinfo picks which of them show.
    for (const auto& star : kStars) addPicture(node, star.frame, 35.0f, 100.0f, star.tag);
    stageNodes.push_back(node);
    addNumberBox(node, index + 1);
    worldMap->addChild(node);
}

void MenuScene::addUnlimitStageBackSprite(int index, float x, float y) {
    CCTouchSprite* node = CCTouchSprite::createWithSpriteFrameName("menu/endless.webp", nullptr, nullptr, this,
                                                                   &MenuScene::OnClick_unlimitStageBack);
    if (!node) return;
    node->setSelectedImageAutoCreate();
    node->setPosition(engine::Vec2(x, y));
    nodeIndices.push_back(std::make_unique<NodeIndex>(NodeIndex{index, 0}));
    node->setUserData(nodeIndices.back().get());
    node->setName("menu_endless_" + std::to_string(index));
    // Endless nodes have no stars or number, and refresh_stageinfo doesn't touch them: what was
    // open at build time stays shown.
    endlessNodes.push_back(node);
    worldMap->addChild(node);
}

// Can be repeated after progress changes, since it resets both visible and hidden states instead
// of adding to them. Without a save it works with zero stars.
void MenuScene::refresh_stageinfo() {
    AppManager* manager = appManager();
    const SaveData* save = manager ? manager->saveData.get() : nullptr;
    const int q = questIndex();
    const engine::Vec2 next = stageNodePosition(q);

    if (stageCursor) {
        // With every stage cleared q equals kStageCount and there is no next stage to point at, so
        // the cursor is hidden and left where it was.
        stageCursor->setVisible(q < kStageCount);
        if (q < kStageCount) stageCursor->setPosition(next);
        // The box is added on the first refresh and its label kept; later ones change the text.
        // Adding it each time would stack boxes on the cursor.
        if (stageCursorNumber) stageCursorNumber->setString(std::to_string(q + 1));
        else stageCursorNumber = addNumberBox(stageCursor, q + 1);
    }
    // The offset that brings the next node to the middle of the view. For q = 13 at (1377, 495) it
    // is (640 - 1377, 360 - 495) = (-737, -135). Near the map's ends it can point past the edge: q
    // = 0 gives an x of 532.
    if (worldMapView) worldMapView->checkBoardPosition(engine::Vec2(kViewWidth / 2.0f - next.x, kViewHeight / 2.0f - next.y));

    for (int i = 0; i < kRoadCount; ++i) {
        // With q = 3 roads 0, 1 and 2 show, the last one leading to the cursor on node 3.
        if (engine::Node* road = worldMap ? worldMap->getChildByTag(kRoadTag + i) : nullptr) road->setVisible(i < q);
    }
    for (CCTouchSprite* node : stageNodes) {
        const auto* record = static_cast<const NodeIndex*>(node->getUserData());
        const int s = record ? record->index : 0;
        // Stage q itself is hidden too, because the cursor stands in its place; later stages
        // aren't shown at all.
        if (s >= q) {
            node->setVisible(false);
            continue;
        }
        node->setVisible(true);
        const int easy = save ? save->getSingleStageStarPoint(0, 0, s) : 0;
        const int normal = save ? save->getSingleStageStarPoint(0, 1, s) : 0;
        const int hard = save ? save->getSingleStageStarPoint(0, 2, s) : 0;
        const auto show = [node](int tag, bool shown) {
            if (engine::Node* star = node->getChildByTag(tag)) star->setVisible(shown);
        };
        // The none picture depends on normal and hard alone, while the easy pictures exclude each
        // other, one per star count. Easy 2, normal 1 and hard 0 show the second easy picture and
        // the normal one; easy 3 with nothing else shows the third easy picture and the none
        // picture.
        show(kStarNoneTag, normal == 0 && hard == 0);
        show(kStarHardTag, hard >= 1);
        show(kStarNormalTag, normal >= 1);
        show(kStarEasy3Tag, easy >= 3);
        show(kStarEasy2Tag, easy == 2);
        show(kStarEasy1Tag, easy == 1);
    }
}

// --- the nodes' touches ---------------------------------------------------------------------------

namespace {

// The handlers turn Dropped into false and the rest into true; Tap alone opens a stage.
enum class NodeTouch { Claimed, Dropped, Drag, Tap };

// Tap versus drag on a node of the scrolling map: the finger's last move point (not where it is
// lifted) must stay within half the node's size of where it went down.
NodeTouch followNodeTouch(MenuScene* menu, engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id) {
    auto* button = dynamic_cast<CCTouchSprite*>(sender);
    // Points are taken in the menu's space, not the node's, because the node moves with the map
    // while it scrolls. A call without a touch reuses the last move point.
    const engine::Vec2 point = touch ? menu->convertToNodeSpace(touch->getLocation()) : menu->touchMove;
    // A sender that isn't a CCTouchSprite has size zero, so any movement counts as a drag.
    const engine::Size size = button ? button->getContentSize() : engine::Size();
    const auto dragged = [menu, size] {
        // Each axis is tested by itself, and exactly half still counts as a tap: on a node 80
        // wide, 40 units sideways pass and 41 are a drag.
        return std::fabs(menu->touchStart.x - menu->touchMove.x) > size.width / 2.0f ||
               std::fabs(menu->touchStart.y - menu->touchMove.y) > size.height / 2.0f;
    };
    switch (id) {
        case CLICK_EVENT_BEGAN:
            menu->touchStart = point;
            // Setting the move point as well makes a press without movement measure zero;
            // otherwise the last point of an earlier touch would be compared with the new start.
            menu->touchMove = point;
            return NodeTouch::Claimed;
        case CLICK_EVENT_MOVED:
            menu->touchMove = point;
            if (!dragged()) return NodeTouch::Claimed;
            // The node drops its pressed look as soon as the finger has gone too far, without
            // waiting for the lift.
            if (button) button->unselected();
            return NodeTouch::Dropped;
        case CLICK_EVENT_ENDED:
            // Played before the tap test, so a lift that turns out to be a drag sounds as well.
            if (AppManager* manager = appManager()) manager->playSoundEffect("TOWER_BASE_TOUCH_MAINMENU_STAGE_SELECT");
            menu->touchEnd = point;
            return dragged() ? NodeTouch::Drag : NodeTouch::Tap;
    }
    // Any other event, such as a cancelled touch, ends here without opening a stage.
    return NodeTouch::Dropped;
}

}  // namespace

bool MenuScene::OnClick_stageBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)tag;
    // Asked again in each phase, so a touch that began while the gate was open is refused if it
    // closes before the lift.
    if (!handlerGate(inside)) return false;
    const NodeTouch result = followNodeTouch(this, sender, touch, id);
    if (result == NodeTouch::Dropped) return false;
    if (result == NodeTouch::Tap) {
        const int index = nodeIndexOf(sender);
        // Mode 0 and the index counted from 0 go to the stage screen, while the analytics name
        // counts from 1: index 4 is sent as stage_5.
        loadStageSelect(this, 0, index);
        sendStageButtonAnalytics(itemText("stage_%d", index + 1));
    }
    return true;
}

bool MenuScene::OnClick_unlimitStageBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                         bool inside) {
    (void)tag;
    if (!handlerGate(inside)) return false;
    const NodeTouch result = followNodeTouch(this, sender, touch, id);
    if (result == NodeTouch::Dropped) return false;
    if (result == NodeTouch::Tap) {
        const int index = nodeIndexOf(sender);
        // Same path as a stage node, but with mode 1 and its own item name, so endless index 0 is
        // sent as unlimit_stage_1.
        loadStageSelect(this, 1, index);
        sendStageButtonAnalytics(itemText("unlimit_stage_%d", index + 1));
    }
    return true;
}

bool MenuScene::OnClick_stageCursor(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                    bool inside) {
    (void)tag;
    if (!handlerGate(inside)) return false;
    const NodeTouch result = followNodeTouch(this, sender, touch, id);
    if (result == NodeTouch::Dropped) return false;
    if (result == NodeTouch::Tap) {
        // The cursor carries no NodeIndex record, so its stage is read from the save at the moment
        // of the tap.
        const int q = questIndex();
        loadStageSelect(this, 0, q);
        if (tutorLayer) tutorLayer->setVisible(false);
        // The tutor layer is hidden on any tap of the cursor, but the end is reported to the
        // manager only while tutorOn is set.
        if (tutorOn) {
            if (AppManager* manager = appManager()) manager->setTutorEnd(0, true, true);
        }
        sendStageButtonAnalytics(itemText("stage_%d", q + 1));
    }
    return true;
}

bool MenuScene::OnClick_worldMap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside) {
    (void)sender;
    (void)touch;
    (void)id;
    (void)tag;
    (void)inside;
    // Refusing every phase keeps the map sprite, which lies under all the nodes, from claiming the
    // touches meant for scrolling.
    return false;
}

bool MenuScene::onClick_PopBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                     bool inside) {
    (void)sender;
    (void)touch;
    (void)id;
    (void)tag;
    // Claims the touch in every phase without acting on it, so a tap beside a panel doesn't close
    // it from here. With the menu's listener missing or disabled the answer is false.
    return getTouchListener() && getTouchListener()->isEnabled() && inside;
}
