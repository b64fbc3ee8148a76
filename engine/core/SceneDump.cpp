#include "engine/core/SceneDump.h"

#include <json/json.h>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
Json::Value pair(float a, float b) {
    Json::Value v(Json::arrayValue);
    v.append(a);
    v.append(b);
    return v;
}
}  // namespace

Json::Value dumpNode(const Node* node) {
    if (!node) return Json::Value(Json::nullValue);
    Json::Value out(Json::objectValue);
    out["kind"] = node->kind();
    out["tag"] = node->getTag();
    out["z"] = node->getZOrder();
    out["position"] = pair(node->getPosition().x, node->getPosition().y);
    out["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
    out["size"] = pair(node->getContentSize().width, node->getContentSize().height);
    out["scale"] = pair(node->getScaleX(), node->getScaleY());
    out["rotation"] = node->getRotation();
    out["opacity"] = node->getOpacity();
    Json::Value color(Json::arrayValue);
    color.append(node->getColor().r);
    color.append(node->getColor().g);
    color.append(node->getColor().b);
    out["color"] = color;
    out["visible"] = node->isVisible();
    node->describe(out);
    Json::Value kids(Json::arrayValue);
    for (auto& c : node->getChildren()) kids.append(dumpNode(c.get()));
    out["children"] = kids;
    return out;
}

std::string dumpNodeJson(const Node* node) {
    Json::StreamWriterBuilder b;
    b["indentation"] = " ";
    return Json::writeString(b, dumpNode(node));
}

std::string dumpRunningScene() {
    return dumpNodeJson(Director::getInstance()->getRunningScene());
}

}  // namespace engine
