#pragma once
// Flat-shaded low-poly triangle lists for the renderer's procedural shapes.
// Every triangle has its own three vertices, so each face keeps one normal
// and one colour: the faceted look of the game's world.
#include <cstdint>
#include <vector>

#include "platform/Render.h"

namespace eng::desk {

/// One vertex: position (wu), face normal (unit), colour (linear 0..1).
struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float r, g, b, a;
};

/// Unit shapes fit the box -0.5..0.5 on each axis; the renderer scales them by
/// MeshRenderer::size. Triangles wind so that their normal points outwards.
/// [segments: 3..64, round shapes only] [capsuleRatio: height / diameter, >= 1]
std::vector<MeshVertex> buildShape(MeshShape shape, int segments, float capsuleRatio = 2);

/// A custom mesh: positions and triangle indices (local wu), optional per-vertex
/// colours (one per position; missing ones are white). Out-of-range indices are skipped.
std::vector<MeshVertex> buildCustom(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices,
                                    const std::vector<Color>& colors);

}  // namespace eng::desk
