#pragma once
// The 3D passes of the desktop renderer: a shadow map from the main directional
// light, every enabled camera by increasing depth (opaque meshes, then
// transparent ones back to front), then a full-screen pass for grey-scale,
// colour grading and a soft vignette.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Render.h"
#include "platform/desktop/Gl.h"

namespace eng {
class World;
}

namespace eng::desk {

struct RenderStats {
  int cameras = 0;
  int draws = 0;
  int culled = 0;          ///< meshes skipped outside a camera's (or the shadow map's) view
  int programSwitches = 0; ///< lit program variants bound (each new one costs the software rasteriser a state copy)
  int64_t triangles = 0;
};

class Renderer3D {
 public:
  bool init();
  void shutdown();
  /// Draws every camera of `world` into `scene` (the frame at render resolution).
  void renderWorld(World& world, RenderTarget& scene);
  /// Copies `scene` into the bound framebuffer of size w x h [px] through the
  /// grey-scale and grading pass of RenderSettings::current.
  void postProcess(const RenderTarget& scene, int w, int h);
  const RenderStats& stats() const { return stats_; }
  /// Meshes built so far (primitive shapes and custom meshes).
  size_t cachedMeshes() const { return shapes_.size() + custom_.size(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    Vec3 centre;        ///< bounding sphere in mesh space
    float radius = 0;
  };
  struct CustomMesh {
    std::weak_ptr<char> life;
    uint64_t hash = 0;
    GpuMesh mesh;
  };
  struct DrawItem {
    const GpuMesh* mesh;
    Mat4 model;
    float normalMat[9];
    Color color;
    Color emission;
    float cutoff;
    float viewDepth;
    Vec3 centre;         // world bounding sphere
    float radius;
    bool transparent;
    bool doubleSided;
    bool castShadows;
    uint32_t layerBit;
  };
  const GpuMesh* meshFor(const MeshRenderer& m);
  GpuMesh upload(const std::vector<struct MeshVertex>& v);
  void collect(World& world);
  void renderShadows(const Camera* mainCam);
  void drawCamera(const Camera& cam, const RenderTarget& scene);
  /// The lit program with the optional parts `features` (a set of the kLit*
  /// bits of Renderer3D.cpp, < 16) compiled in, built on first use; 0 when it
  /// does not build (logged once).
  GLuint litProgram(uint32_t features);

  GLuint lit_[16] = {};
  bool litFailed_[16] = {};
  int64_t litCamera_[16] = {};  ///< the camera draw that last gave each variant its uniforms
  int64_t cameraSerial_ = 0;
  GLuint shadowProgram_ = 0, postProgram_ = 0;
  GLuint emptyVao_ = 0;
  RenderTarget shadowMap_;
  bool shadowsOn_ = false;
  Mat4 shadowMatrix_;
  std::unordered_map<uint32_t, GpuMesh> shapes_;
  std::unordered_map<const MeshRenderer*, CustomMesh> custom_;
  std::vector<DrawItem> items_;
  std::vector<const Light*> lights_;
  const Light* sun_ = nullptr;
  RenderStats stats_;
  int64_t frame_ = 0;
};

}  // namespace eng::desk
