/*
 * Records a frame's drawing as a flat list of commands over one shared vertex array. Each add
 * method registers its texture through use, copies the current colour mask and appends a command,
 * while plain quads may grow the previous command instead. Command order is drawing order, so
 * merging looks only at the last command.
 */
#include "engine/core/DrawList.h"

#include <algorithm>

namespace engine {

TextureId DrawList::use(const Texture2D* texture) {
    if (!texture) return 0;
    // Searched from the back: draws mostly repeat a recent texture.
    if (std::find(textures.rbegin(), textures.rend(), texture) == textures.rend())
        textures.push_back(texture);
    return texture->getId();
}

const Texture2D* DrawList::textureById(TextureId id) const {
    if (id == 0) return nullptr;
    for (const Texture2D* t : textures)
        if (t->getId() == id) return t;
    return nullptr;
}

void DrawList::addQuads(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count) {
    if (count == 0) return;
    const TextureId id = use(texture);
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // The last command must also end where the array ends, because a command covers one
        // contiguous range: with first 8 and count 4 it can grow only while the array holds 12
        // vertices.
        if (last.type == DrawCommand::Type::Quads && !last.external && last.cacheKey == 0 &&
            last.texture == id && last.blend == blend && last.colorMask == currentMask &&
            last.firstVertex + last.vertexCount == vertices.size()) {
            vertices.insert(vertices.end(), v, v + count);
            last.vertexCount += count;
            return;
        }
    }
    DrawCommand c;
    c.type = DrawCommand::Type::Quads;
    c.texture = id;
    c.blend = blend;
    c.colorMask = currentMask;
    c.firstVertex = uint32_t(vertices.size());
    c.vertexCount = count;
    vertices.insert(vertices.end(), v, v + count);
    commands.push_back(c);
}

void DrawList::addStrip(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count) {
    // Fewer than three vertices make no triangle. Strips are never merged, as joining two would
    // add triangles between them.
    if (count < 3) return;
    DrawCommand c;
    c.type = DrawCommand::Type::TriangleStrip;
    c.texture = use(texture);
    c.blend = blend;
    c.colorMask = currentMask;
    c.firstVertex = uint32_t(vertices.size());
    c.vertexCount = count;
    vertices.insert(vertices.end(), v, v + count);
    commands.push_back(c);
}

void DrawList::addCachedQuads(const Texture2D* texture, BlendFunc blend, const Vertex* v, uint32_t count,
                              uint64_t cacheKey, uint64_t cacheVersion, Vec2 offset) {
    if (count == 0) return;
    DrawCommand c;
    c.type = DrawCommand::Type::Quads;
    c.texture = use(texture);
    c.blend = blend;
    c.colorMask = currentMask;
    // Only the pointer is kept, so the caller's vertices must stay in place until the frame has
    // been consumed.
    c.external = v;
    c.vertexCount = count;
    c.cacheKey = cacheKey;
    c.cacheVersion = cacheVersion;
    c.offset = offset;
    commands.push_back(c);
}

void DrawList::beginTarget(const Texture2D* target) {
    DrawCommand c;
    c.type = DrawCommand::Type::BeginTarget;
    // Targets are listed among the textures too, so a renderer can look them up by id.
    c.target = use(target);
    commands.push_back(c);
}

void DrawList::clearTarget(const Texture2D* target, Color4F color) {
    DrawCommand c;
    c.type = DrawCommand::Type::ClearTarget;
    c.target = use(target);
    c.clearColor = color;
    commands.push_back(c);
}

void DrawList::endTarget(const Texture2D* target) {
    DrawCommand c;
    c.type = DrawCommand::Type::EndTarget;
    c.target = use(target);
    commands.push_back(c);
}

void DrawList::append(const DrawList& other) {
    // Copied commands shift by the vertices already here: with 8 present, a command starting at 4
    // now starts at 12. External ones keep their own pointer and need no shift.
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const Texture2D* t : other.textures) use(t);
    for (DrawCommand c : other.commands) {
        if (!c.external) c.firstVertex += base;
        commands.push_back(c);
    }
}

}  // namespace engine
