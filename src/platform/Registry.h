#pragma once
// Component types by name, for scene and template files.
//
//   FC_COMPONENT(GameActor, [](GameActor& c, const eng::Fields& f) {
//     c.speed = f.getFloat("speed", c.speed);
//     f.ref("gunRoot", c.gunRoot);          // a node path, resolved after the tree is built
//   });
//
// In a file a component is {"type": "GameActor", "speed": 4, "gunRoot": "Body/Gun"}.
// Reference paths start at the root of the file's tree (a template's root node,
// or a scene's root nodes by name); "./x" starts at the component's own node and
// "." is that node itself.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {

struct BuildContext;

/// Read-only view of one component's (or nested object's) fields in a file.
/// Missing keys give the default; a present key of the wrong type is a DataError.
class Fields {
 public:
  Fields(const void* json, BuildContext* ctx, Node* owner, std::string where)
      : json_(json), ctx_(ctx), owner_(owner), where_(std::move(where)) {}

  bool has(std::string_view key) const;
  bool isArray(std::string_view key) const;
  bool isString(std::string_view key) const;
  float getFloat(std::string_view key, float def = 0) const;
  double getDouble(std::string_view key, double def = 0) const;
  int getInt(std::string_view key, int def = 0) const;
  bool getBool(std::string_view key, bool def = false) const;
  std::string getString(std::string_view key, const std::string& def = "") const;
  Vec2 getVec2(std::string_view key, Vec2 def = {}) const;
  Vec3 getVec3(std::string_view key, Vec3 def = {}) const;
  /// Euler degrees [x, y, z] as a rotation.
  Quat getEuler(std::string_view key, Quat def = {}) const;
  /// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB[AA]".
  Color getColor(std::string_view key, Color def = Color::white()) const;
  std::vector<float> getFloats(std::string_view key) const;
  std::vector<int> getInts(std::string_view key) const;
  std::vector<std::string> getStrings(std::string_view key) const;
  /// Names of the members of a nested object (in file order).
  std::vector<std::string> keys(std::string_view key = {}) const;
  /// Number of elements of an array member (0 when absent).
  size_t count(std::string_view key) const;
  /// Element i of an array of objects.
  Fields at(std::string_view key, size_t i) const;
  /// A nested object.
  Fields object(std::string_view key) const;

  /// A node reference by path; `out` is filled once the whole tree exists.
  void ref(std::string_view key, Ref<Node>& out) const;
  template <class T>
  void ref(std::string_view key, Ref<T>& out) const {
    refNode(key, [&out](Node* n) {
      out = n ? n->getComponent<T>() : nullptr;
      return !n || out.get() != nullptr;
    }, typeid(T).name());
  }
  template <class T>
  void refs(std::string_view key, std::vector<Ref<T>>& out) const {
    size_t n = count(key);
    out.assign(n, Ref<T>{});
    for (size_t i = 0; i < n; ++i) {
      Ref<T>* slot = &out[i];
      refNodeAt(key, i, [slot](Node* node) {
        if constexpr (std::is_same_v<T, Node>) {
          *slot = node;
          return true;
        } else {
          *slot = node ? node->getComponent<T>() : nullptr;
          return !node || slot->get() != nullptr;
        }
      }, typeid(T).name());
    }
  }
  /// Values made from fields alone, kept with the compiled file they were read from.
  using Memos = std::map<std::pair<const void*, std::type_index>, std::shared_ptr<const void>>;
  /// The value `make` derives from these fields alone (it must read nothing
  /// else), made once per compiled file and then shared by every instance built
  /// from it: a template instantiated again gets the same object. Fields read
  /// outside a file build make it every time. A `make` that throws keeps nothing.
  template <class T, class Make>
  std::shared_ptr<const T> shared(Make&& make) const {
    Memos* m = memos();
    if (!m) return make();
    const auto key = std::make_pair(json_, std::type_index(typeid(T)));
    if (auto it = m->find(key); it != m->end()) return std::static_pointer_cast<const T>(it->second);
    std::shared_ptr<const T> v = make();
    m->emplace(key, v);
    return v;
  }
  /// Where these fields are, for messages ("assets/scenes/x.json: node 'A/B', component 'C'").
  const std::string& where() const { return where_; }
  [[noreturn]] void fail(std::string_view key, const std::string& what) const;

 private:
  void refNode(std::string_view key, std::function<bool(Node*)> set, const char* typeName) const;
  void refNodeAt(std::string_view key, size_t i, std::function<bool(Node*)> set, const char* typeName) const;
  const void* member(std::string_view key) const;
  Memos* memos() const;
  const void* json_;
  BuildContext* ctx_;
  Node* owner_;
  std::string where_;
};

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Reader = std::function<void(Component&, const Fields&)>;
  static void add(std::string name, Factory factory, Reader reader);
  static bool has(std::string_view name);
  /// Creates the component and reads its fields; throws DataError for an unknown type.
  static std::unique_ptr<Component> create(std::string_view name, const Fields& fields);
  static std::vector<std::string> names();
};

template <class T>
struct RegisterComponent {
  RegisterComponent(const char* name, std::function<void(T&, const Fields&)> reader = {}) {
    ComponentRegistry::add(
        name, [] { return std::unique_ptr<Component>(new T()); },
        [reader](Component& c, const Fields& f) {
          if (reader) reader(static_cast<T&>(c), f);
        });
  }
};

}  // namespace eng

#define FC_CAT_(a, b) a##b
#define FC_CAT(a, b) FC_CAT_(a, b)
/// Registers component type T under its class name (optionally with a field reader).
#define FC_COMPONENT(T, ...) static ::eng::RegisterComponent<T> FC_CAT(fcRegister_, __LINE__)(#T, ##__VA_ARGS__)
