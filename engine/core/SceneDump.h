#pragma once

#include <string>

namespace Json {
class Value;
}

namespace engine {

class Node;

// A node and its subtree as JSON: for each node its kind, tag, position,
// anchor, content size, scale x/y, rotation, opacity, colour, visible, z-order,
// the kind's own fields (image name, label text, percentage, ...) and children
// in drawing order. The desktop runner prints it; tests read parts of it.
Json::Value dumpNode(const Node* node);
std::string dumpNodeJson(const Node* node);
// The running scene ("null" when there is none).
std::string dumpRunningScene();

}  // namespace engine
