#pragma once
// Building node trees from scene files (assets/scenes/NAME.json) and object
// template files (assets/prefabs/PATH.json).
//
// A node: {"name", "tag", "layer", "active", "position": [x,y,z],
//          "rotation": [x,y,z] (euler degrees), "scale": [x,y,z],
//          "template": "Prefabs/..." (optional: build that template here, then
//          apply this node's own members on top), "components": [...],
//          "children": [...]}
// A component: {"type": "ClassName", "enabled": false (optional: starts switched off), fields...}
// A scene: {"name": "...", "render": {...}, "nodes": [node, ...]}
// A template: one node.
// Files are checked and compiled once into prototypes (node members read and
// validated, component types looked up); every instance is built from those.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace eng {

class World;
class Node;

struct SceneIO {
  /// Builds scene `name` into the world (the old scene must already be gone).
  static void buildScene(World& w, const std::string& name);
  /// Builds the template at resource path; pos/rot (world) when given.
  static Node* instantiate(World& w, std::string_view path, Node* parent, const Vec3* pos, const Quat* rot);
  /// Reads and checks the template at resource path ahead of its first
  /// instance (throws as instantiate would). Templates are compiled once into
  /// prototypes kept in memory; instantiate builds from those, and this takes
  /// the first-use cost (the file's parse, shared component values) out of play.
  /// With `keep` the instance built is kept (outside any world, never awake) and
  /// the next instantiate of the template takes it instead of building one: the
  /// same tree, whose nodes then take the ids a build at that moment would give
  /// them. At most kMaxKept instances are kept over all templates.
  static void preload(std::string_view path, bool keep = false);
  static constexpr size_t kMaxKept = 256;  ///< instances kept by preload at most
  /// Drops up to `atMost` of the instances kept by preload (all by default);
  /// returns how many are still kept.
  static size_t dropPreloaded(size_t atMost = SIZE_MAX);
  /// Forgets parsed files and their prototypes (tests that rewrite fixtures).
  static void clearCache();
  /// Checks that the template at `path` builds (for content tests); throws on error.
  static void validateTemplate(World& w, std::string_view path);
};

}  // namespace eng
