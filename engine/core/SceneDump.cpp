/*
 * Writes a node and its descendants as structured data, with JSON as the format provided here.
 * dumpNode() walks the tree depth first and sends each node's fields to a DumpWriter, so the walk
 * does not depend on the format. JsonDumpWriter keeps a stack of open containers whose top
 * receives the next field or element, which means that every begin call needs its matching end
 * call.
 */
#include "engine/core/SceneDump.h"

#include <json/json.h>

#include <algorithm>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/DumpWriter.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// The JSON side of the dump: fields become members of the current object.
class JsonDumpWriter : public DumpWriter {
public:
    // The writer fills the caller's value in place and does not own it, so root must outlive the
    // writer.
    explicit JsonDumpWriter(Json::Value& root) : stack_{&root} {}
    using DumpWriter::element;
    using DumpWriter::field;

    void field(const char* name, int value) override { top()[name] = value; }
    void field(const char* name, double value) override { top()[name] = value; }
    void field(const char* name, bool value) override { top()[name] = value; }
    void field(const char* name, const std::string& value) override { top()[name] = value; }
    void beginArray(const char* name) override {
        Json::Value& array = top()[name] = Json::Value(Json::arrayValue);
        stack_.push_back(&array);
    }
    void element(int value) override { top().append(value); }
    void element(double value) override { top().append(value); }
    // The pushed pointer refers to the element stored inside the array, not to the temporary, so
    // later fields land in the tree itself.
    void beginObject() override { stack_.push_back(&top().append(Json::Value(Json::objectValue))); }
    void endObject() override { pop(); }
    void endArray() override { pop(); }

private:
    Json::Value& top() { return *stack_.back(); }
    void pop() {
        // The root entry is never popped, so top() stays valid even after a surplus end call.
        if (stack_.size() > 1) stack_.pop_back();
    }
    std::vector<Json::Value*> stack_;
};

// Gives the axis-aligned world box around the node. All four corners are needed because rotation
// or a negative scale can make any of them the extreme: a 10 by 20 node with its origin at the
// world origin, turned 90 degrees clockwise, gives 0, -10, 20, 0.
void writeBox(const Node& node, const AffineTransform& world, DumpWriter& out) {
    const Size s = node.getContentSize();
    const Vec2 p[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({0, s.height}),
                       world.apply({s.width, s.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    out.numbers("box", {x0, y0, x1, y1});
}

// `parentWorld` is the parent's node-to-world transform; children take it on
// as the drawing walk does.
void writeNode(const Node& node, const AffineTransform& parentWorld, DumpWriter& out) {
    // The node's own transform applies first and the parent's after it, so the order of the
    // factors matters.
    const AffineTransform world = parentWorld * node.getNodeToParentTransform();
    out.field("kind", node.kind());
    out.field("tag", node.getTag());
    out.field("z", node.getZOrder());
    out.numbers("position", {node.getPosition().x, node.getPosition().y});
    out.numbers("anchor", {node.getAnchorPoint().x, node.getAnchorPoint().y});
    out.numbers("size", {node.getContentSize().width, node.getContentSize().height});
    out.numbers("scale", {node.getScaleX(), node.getScaleY()});
    out.field("rotation", node.getRotation());
    out.field("opacity", node.getOpacity());
    out.beginArray("color");
    out.element(node.getColor().r);
    out.element(node.getColor().g);
    out.element(node.getColor().b);
    out.endArray();
    // Hidden nodes are written too, with their children; the walk does not stop at them as it
    // would for drawing only.
    out.field("visible", node.isVisible());
    writeBox(node, world, out);
    // Fields of the node kind share the object with the common ones, so in JSON a field of the
    // same name would replace the earlier value.
    node.describe(out);
    // Written even when there are no children, so each node has the array. Its order is that of
    // getChildren(), by z-order.
    out.beginArray("children");
    for (const auto& child : node.getChildren()) {
        out.beginObject();
        writeNode(*child, world, out);
        out.endObject();
    }
    out.endArray();
}

}  // namespace

void dumpNode(const Node& node, DumpWriter& out) {
    const Node* parent = node.getParent();
    // Starting from the parent's world transform keeps the boxes in world space even when only a
    // subtree is dumped.
    writeNode(node, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity(), out);
}

std::string dumpNodeJson(const Node* node) {
    // Without a node the root stays null and the result is the JSON text null; dumpRunningScene()
    // relies on this when no scene is running.
    Json::Value root(Json::nullValue);
    if (node) {
        root = Json::Value(Json::objectValue);
        JsonDumpWriter writer(root);
        dumpNode(*node, writer);
    }
    Json::StreamWriterBuilder b;
    b["indentation"] = " ";
    return Json::writeString(b, root);
}

std::string dumpRunningScene() {
    return dumpNodeJson(Director::getInstance()->getRunningScene());
}

}  // namespace engine
