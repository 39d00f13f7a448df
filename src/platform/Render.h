#pragma once
// What the renderer draws: cameras, procedural low-poly meshes, lights and the
// scene's render settings. These are plain data components; the desktop
// backend draws them, the headless backend only keeps them (so projection,
// layers and fades behave the same in tests).
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

/// Screen size in pixels (landscape). The UI lays out from a 1280x720 reference.
struct Screen {
  static inline int width = 1280;   ///< [px, > 0]
  static inline int height = 720;   ///< [px, > 0]
  static inline float dpi = 96;
  static inline int targetFrameRate = 55;
  static inline bool fullScreen = false;
  /// Pixels the last frame's 3D view was drawn at [px] (the UI draws at width x height).
  static inline int viewWidth = 1280, viewHeight = 720;
  static void reset() {
    width = viewWidth = 1280;
    height = viewHeight = 720;
    dpi = 96;
    targetFrameRate = 55;
    fullScreen = false;
  }
};

/// Graphics quality 0 (fastest) .. 3 (best): shadows, effects, resolution scale.
struct QualitySettings {
  static inline int level = 2;
  static void setQualityLevel(int l) { if (l >= 0 && l <= 3) level = l; }
};

struct RenderSettings {
  Color ambient{0.45f, 0.45f, 0.5f, 1};
  Color skyColor{0.45f, 0.62f, 0.8f, 1};
  bool fog = false;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogStart = 20;      ///< [wu]
  float fogEnd = 80;        ///< [wu, > fogStart]
  float fogDensity = 0.02f; ///< exponential fog when > 0 and fogEnd <= fogStart
  /// Full-screen grey-scale amount 0..1 (death screen).
  float greyScale = 0;
  /// Colour grading multiplier applied after lighting.
  Color grading{1, 1, 1, 1};
  /// Colour grading of the main camera: brightness multiplier [>= 0], saturation
  /// (0 grey .. 1 unchanged .. >1 vivid) and contrast (1 unchanged) [>= 0].
  float brightness = 1;
  float saturation = 1;
  float contrast = 1;
  /// The least light any surface gets near the camera (a night's moonlight)
  /// [each >= 0]; it halves at `minLightReach` from the camera and keeps
  /// falling with the square of the distance beyond [wu, > 0].
  Color minLight{0.08f, 0.09f, 0.14f, 1};
  float minLightReach = 1e6f;
  /// Layers whose meshes get a rim light (bit per layer) in `rimColor` x its alpha.
  uint32_t rimLayers = 0;
  Color rimColor{1, 0.95f, 0.85f, 0.35f};
  /// The settings of the loaded scene (set by the scene loader).
  static RenderSettings current;
};

class Camera : public Component {
 public:
  float fieldOfView = 45;   ///< vertical [deg, 1..179]
  float nearClip = 0.3f;    ///< [wu, > 0]
  float farClip = 300;      ///< [wu, > nearClip]
  float depth = 0;          ///< cameras draw in increasing depth
  uint32_t cullingMask = 0xffffffffu;  ///< bit per layer
  bool clearColor = true;   ///< false: clear depth only (overlay cameras)
  Color backgroundColor{0.2f, 0.25f, 0.3f, 1};
  Vec2 viewportOrigin{0, 0}; ///< normalised
  Vec2 viewportSize{1, 1};

  Mat4 view() const;
  Mat4 projection() const;
  /// projection() * view(), kept until the pose, the lens or the screen change.
  const Mat4& viewProjection() const {
    refreshLens();
    return viewProjection_;
  }
  /// World point to screen pixels (x right, y up from the bottom, z = depth in wu).
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// Ray through a screen pixel: origin and unit direction.
  void screenPointToRay(Vec2 screen, Vec3& origin, Vec3& dir) const;
  static Camera* main();   ///< first enabled camera tagged "MainCamera"
  /// Every enabled camera on an active node, of every world, in enable order.
  static const std::vector<Camera*>& enabledCameras() { return registry(); }

  ~Camera() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  static std::vector<Camera*>& registry();
  // worldToScreenPoint runs for every on-screen number every frame: the view
  // and view-projection are kept until the pose, the lens or the screen change.
  struct Lens {
    uint64_t pose = ~uint64_t(0);
    float fov = 0, nearClip = 0, farClip = 0;
    Vec2 viewport;
    int width = 0, height = 0;
    bool operator==(const Lens&) const = default;
  };
  mutable Lens lens_;
  mutable Mat4 view_, viewProjection_;
  void refreshLens() const;
};

/// Procedural shapes, all centred on `offset`, sized by `size` (wu).
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Cone, Plane, Wedge, Custom };

struct Material {
  Color color = Color::white();
  Color emission = Color::black();
  /// Named shader parameters ("_Color", "_Alpha", "_Cutoff", ...).
  std::map<std::string, float> floats;
  std::map<std::string, Color> colors;
  bool transparent = false;
  float getFloat(const std::string& n, float def = 0) const {
    auto it = floats.find(n);
    return it == floats.end() ? def : it->second;
  }
  void setFloat(const std::string& n, float v) { floats[n] = v; }
  void setColor(const std::string& n, Color c) { colors[n] = c; if (n == "_Color") color = c; }
};

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  Vec3 size = Vec3::one();
  Vec3 offset;
  Quat rotation;        ///< extra local rotation of the shape
  int segments = 8;     ///< round shapes [3..64]
  Material material;
  bool castShadows = true;
  /// Custom meshes: positions (wu, local) and triangle indices.
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<Color> vertexColors;
  /// Bounds in local space for culling and hit tests.
  void localBounds(Vec3& min, Vec3& max) const;
};

enum class LightType { Directional, Spot, Point };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;       ///< [wu] spot and point
  float spotAngle = 30;   ///< full cone [deg]
  bool shadows = false;
};

}  // namespace eng
