#pragma once

#include <string>

namespace engine {

class DumpWriter;
class Node;

// A node and its subtree for the scene dump: for each node its kind, tag,
// position, anchor, content size, scale x/y, rotation, opacity, colour,
// visible, z-order, its box on screen, the kind's own fields (image name,
// label text, percentage, ...) and children in drawing order.
//
// "box" is [x0, y0, x1, y1]: the bounding rectangle of the content after the
// transforms of the node and all its parents (scale, rotation, position,
// anchor), in design points as on screen, the same transform the node is
// drawn with. Its middle is where a tap reaches the node.
//
// Writes the fields of `node` and its subtree into the current object of `out`.
void dumpNode(const Node& node, DumpWriter& out);
// The same as JSON ("null" for no node). The desktop runner prints it; tests read parts of it.
std::string dumpNodeJson(const Node* node);
// The running scene ("null" when there is none).
std::string dumpRunningScene();

}  // namespace engine
