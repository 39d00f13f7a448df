#include "platform/SceneIO.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/World.h"

using Json = nlohmann::ordered_json;

namespace eng {

size_t jsonNumberOverflowAt(std::string_view text);  // platform/Json.h (not included: its Json is another type)

struct BuildContext {
  struct Fixup {
    Node* owner;
    std::string path;
    std::function<bool(Node*)> set;
    std::string where;
    std::string typeName;
  };
  std::string file;               // display path of the file being built
  std::vector<Node*> roots;       // the tree's roots (one for a template)
  bool isScene = false;
  std::vector<Fixup> fixups;
  Fields::Memos* memos = nullptr;  // the prototype's shared values (Fields::shared)
};

namespace {

// ---------------------------------------------------------------------------
// Registry storage

struct Entry {
  ComponentRegistry::Factory factory;
  ComponentRegistry::Reader reader;
};
std::map<std::string, Entry, std::less<>>& registry() {
  static std::map<std::string, Entry, std::less<>> r;
  return r;
}

// ---------------------------------------------------------------------------
// File cache

std::unordered_map<std::string, std::shared_ptr<const Json>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Json>> c;
  return c;
}

/// The last few scenes parsed, as long as their files stay as they were read
/// (size and modification time): a city is reloaded at each death and each
/// return from the hall, and parsing it was a few per cent of its play.
constexpr size_t kKeptScenes = 4;
struct KeptScene {
  std::string key;
  uintmax_t size = 0;
  std::filesystem::file_time_type stamp;
  std::shared_ptr<const Json> json;
};
std::deque<KeptScene>& keptScenes() {
  static std::deque<KeptScene> k;
  return k;
}

std::pair<int, int> lineColumnOf(const std::string& text, size_t byte) {
  int line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}

/// The file's name as error messages show it, worked out once a file (it
/// resolves the path on disk, and templates are instantiated again and again).
const std::string& shownName(const std::filesystem::path& file) {
  static std::unordered_map<std::string, std::string> names;
  auto [it, fresh] = names.try_emplace(Resources::assetRoot().string() + '\n' + file.string());
  if (fresh) it->second = Resources::displayPath(file);
  return it->second;
}

/// Parses a JSON file, through the cache. Templates are kept (they are instantiated again and
/// again); scenes (`keep` false) only the last kKeptScenes: keeping the parsed form of every
/// city visited grew the process by about half a megabyte per city.
std::shared_ptr<const Json> parseFile(const std::filesystem::path& file, const std::string& what, bool keep = true) {
  std::string key = file.string();
  if (auto it = cache().find(key); it != cache().end()) return it->second;
  if (!std::filesystem::exists(file))
    throw ResourceError(what + " not found (looked for " + Resources::displayPath(file) + ")");
  std::error_code ec;
  const uintmax_t size = keep ? 0 : std::filesystem::file_size(file, ec);
  const auto stamp = keep ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
  auto& recent = keptScenes();
  if (!keep && !ec) {
    for (auto it = recent.begin(); it != recent.end(); ++it)
      if (it->key == key && it->size == size && it->stamp == stamp) {
        KeptScene hit = std::move(*it);
        recent.erase(it);
        recent.push_front(std::move(hit));
        return recent.front().json;
      }
  }
  std::string text = Resources::readFile(file, what);
  try {
    auto j = std::make_shared<const Json>(Json::parse(text));
    if (keep) {
      cache()[key] = j;
    } else if (!ec) {
      std::erase_if(recent, [&](const KeptScene& k) { return k.key == key; });
      recent.push_front({key, size, stamp, j});
      if (recent.size() > kKeptScenes) recent.pop_back();
    }
    return j;
  } catch (const Json::parse_error& e) {
    auto [line, col] = lineColumnOf(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string msg = e.what();
    if (auto p = msg.find("parse error"); p != std::string::npos) msg = msg.substr(p);
    throw DataError(Resources::displayPath(file), line, col, "invalid JSON (" + msg + ")");
  } catch (const Json::out_of_range&) {
    // A number beyond a double: the library gives no position, so find it.
    auto [line, col] = lineColumnOf(text, jsonNumberOverflowAt(text));
    throw DataError(Resources::displayPath(file), line, col, "number out of range (beyond a double)");
  }
}

const Json& J(const void* p) { return *static_cast<const Json*>(p); }

Vec3 readVec3(const Json& v, const std::function<void(const std::string&)>& fail) {
  if (!v.is_array() || v.size() != 3) fail("expected [x, y, z]");
  for (auto& e : v)
    if (!e.is_number()) fail("expected [x, y, z] of numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

Node* resolvePath(BuildContext& ctx, Node* owner, std::string_view path) {
  if (path == ".") return owner;
  if (path.rfind("./", 0) == 0) return owner->find(path.substr(2));
  if (ctx.isScene) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Node* r : ctx.roots)
      if (r->name == first) return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    return nullptr;
  }
  if (ctx.roots.empty()) return nullptr;
  if (path.empty()) return ctx.roots[0];
  return ctx.roots[0]->find(path);
}

// ---------------------------------------------------------------------------
// Prototypes
//
// A file is checked and compiled once into prototype nodes: node members
// already read and validated, each component's registry entry found and its
// place in messages worked out. Building an instance walks the prototype; only
// the components' own fields are read again (from the kept parse), and values
// a reader derives from its fields alone are shared (Fields::shared).

struct Prototype;

struct ProtoComponent {
  std::string type;
  const Json* fields = nullptr;  // inside the prototype's kept parse
  int enabled = -1;              // "enabled": -1 absent, else 0 or 1
  std::string where;             // "file: node 'name', component 'type'"
};

struct ProtoNode {
  std::shared_ptr<const Prototype> base;  // "template": built first, these members on top
  std::optional<std::string> name, tag;
  int layer = -1;   // -1: unchanged
  int active = -1;  // -1: unchanged
  std::optional<Vec3> position, scale;
  std::optional<Quat> rotation;
  std::vector<ProtoComponent> components;
  std::vector<ProtoNode> children;
};

struct Prototype {
  std::shared_ptr<const Json> json;  // the parse the components read their fields from
  std::string file;                  // display path, for messages
  std::vector<ProtoNode> roots;      // one for a template
  mutable Fields::Memos memos;       // values shared by every instance (Fields::shared)
};

std::unordered_map<std::string, std::shared_ptr<const Prototype>>& prototypes() {
  static std::unordered_map<std::string, std::shared_ptr<const Prototype>> p;
  return p;
}

/// Compiled forms of the kept scene parses (same count as keptScenes).
std::deque<std::shared_ptr<const Prototype>>& compiledScenes() {
  static std::deque<std::shared_ptr<const Prototype>> c;
  return c;
}

std::shared_ptr<const Prototype> templatePrototype(std::string_view path, int depth);
std::shared_ptr<const Prototype> templatePrototypeOfFile(std::string_view path, int depth);

/// Instances built ahead (SceneIO::preload with keep), by prototype: never in
/// a world, never awake; their nodes in the order they were made, to take the
/// ids an instance built at its use would have.
struct Prebuilt {
  std::unique_ptr<Node> root;
  std::vector<Node*> made;
};
std::unordered_map<const Prototype*, std::deque<Prebuilt>>& prebuilt() {
  static std::unordered_map<const Prototype*, std::deque<Prebuilt>> p;
  return p;
}
size_t& prebuiltCount() {
  static size_t n = 0;
  return n;
}

/// The name an instance's root gets (its own, or its template's, or the default).
std::string rootName(const Prototype& p) {
  const ProtoNode& r = p.roots[0];
  if (r.name) return *r.name;
  return r.base ? rootName(*r.base) : "Node";
}

void compileNode(const Json& j, const std::string& file, ProtoNode& out, int depth) {
  if (depth > 64) throw DataError(file, 0, 0, "nodes nested deeper than 64 levels (a template that includes itself?)");
  if (!j.is_object()) throw DataError(file, 0, 0, "a node must be a JSON object");
  // Messages name the node as it is called when the member is read.
  std::string name = "Node";
  if (j.contains("template")) {
    if (!j["template"].is_string()) throw DataError(file, 0, 0, "member 'template' must be a string");
    out.base = templatePrototype(j["template"].get<std::string>(), depth + 1);
    name = rootName(*out.base);
  }
  auto failAt = [&](const std::string& member, const std::string& what) {
    throw DataError(file, 0, 0, "node '" + name + "', member '" + member + "': " + what);
  };
  if (j.contains("name")) {
    if (!j["name"].is_string()) failAt("name", "expected a string");
    out.name = j["name"].get<std::string>();
    name = *out.name;
  }
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) failAt("tag", "expected a string");
    out.tag = j["tag"].get<std::string>();
  }
  if (j.contains("layer")) {
    if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
      failAt("layer", "expected an integer 0..31");
    out.layer = j["layer"].get<int>();
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) failAt("active", "expected true or false");
    out.active = j["active"].get<bool>() ? 1 : 0;
  }
  if (j.contains("position")) out.position = readVec3(j["position"], [&](auto& m) { failAt("position", m); });
  if (j.contains("rotation")) out.rotation = Quat::euler(readVec3(j["rotation"], [&](auto& m) { failAt("rotation", m); }));
  if (j.contains("scale")) out.scale = readVec3(j["scale"], [&](auto& m) { failAt("scale", m); });
  if (j.contains("components")) {
    const Json& comps = j["components"];
    if (!comps.is_array()) failAt("components", "expected an array");
    const std::string where = file + ": node '" + name + "'";
    for (auto& cj : comps) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        failAt("components", "each component needs a \"type\" string");
      ProtoComponent& c = out.components.emplace_back();
      c.type = cj["type"].get<std::string>();
      c.fields = &cj;
      c.where = where + ", component '" + c.type + "'";
      if (!ComponentRegistry::has(c.type))
        Fields(&cj, nullptr, nullptr, c.where).fail("type", "unknown component type '" + c.type + "'");
      // "enabled": false authors a component that starts switched off (enabled later by game code).
      if (cj.contains("enabled")) {
        if (!cj["enabled"].is_boolean()) failAt("components", "'" + c.type + "'.enabled must be true or false");
        c.enabled = cj["enabled"].get<bool>() ? 1 : 0;
      }
    }
  }
  if (j.contains("children")) {
    const Json& ch = j["children"];
    if (!ch.is_array()) failAt("children", "expected an array");
    out.children.resize(ch.size());
    for (size_t i = 0; i < ch.size(); ++i) compileNode(ch[i], file, out.children[i], depth + 1);
  }
}

/// Prototypes by resource path under an asset root: instantiate asks for one at
/// every instance, and resolving the path to its file was most of that.
std::unordered_map<std::string, std::shared_ptr<const Prototype>>& prototypesByPath() {
  static std::unordered_map<std::string, std::shared_ptr<const Prototype>> p;
  return p;
}

/// The compiled template at resource path (compiled at its first use, kept until clearCache).
std::shared_ptr<const Prototype> templatePrototype(std::string_view path, int depth) {
  std::string pathKey = Resources::assetRoot().string();
  pathKey += '\n';
  pathKey += path;
  if (auto it = prototypesByPath().find(pathKey); it != prototypesByPath().end()) return it->second;
  auto found = templatePrototypeOfFile(path, depth);
  prototypesByPath().emplace(std::move(pathKey), found);
  return found;
}

std::shared_ptr<const Prototype> templatePrototypeOfFile(std::string_view path, int depth) {
  auto file = Resources::templateFile(path);
  std::string key = file.string();
  if (auto it = prototypes().find(key); it != prototypes().end()) return it->second;
  auto proto = std::make_shared<Prototype>();
  proto->json = parseFile(file, "object template '" + std::string(path) + "'");
  proto->file = shownName(file);
  compileNode(*proto->json, proto->file, proto->roots.emplace_back(), depth);
  prototypes()[key] = proto;
  return proto;
}

std::unique_ptr<Node> buildFrom(const Prototype& proto, const ProtoNode& p, BuildContext& ctx);

/// One instance of a template's root, its own references resolved against it.
std::unique_ptr<Node> buildTemplate(const Prototype& proto) {
  BuildContext ctx;
  ctx.file = proto.file;
  ctx.memos = &proto.memos;
  std::unique_ptr<Node> n = buildFrom(proto, proto.roots[0], ctx);
  ctx.roots.push_back(n.get());
  for (auto& fx : ctx.fixups) {
    Node* target = resolvePath(ctx, fx.owner, fx.path);
    if (!target || !fx.set(target))
      throw DataError(fx.where.substr(0, fx.where.find(':')), 0, 0,
                      fx.where.substr(fx.where.find(':') + 2) + " refers to '" + fx.path + "', which " +
                          (target ? "has no " + fx.typeName : std::string("does not exist")));
  }
  ctx.fixups.clear();
  return n;
}

std::unique_ptr<Node> buildFrom(const Prototype& proto, const ProtoNode& p, BuildContext& ctx) {
  std::unique_ptr<Node> n = p.base ? buildTemplate(*p.base) : std::make_unique<Node>("Node");
  if (p.name) n->name = *p.name;
  if (p.tag) n->tag = *p.tag;
  if (p.layer >= 0) n->setLayer(p.layer);
  if (p.active >= 0) n->setActive(p.active != 0);
  if (p.position) n->localPosition = *p.position;
  if (p.rotation) n->localRotation = *p.rotation;
  if (p.scale) n->localScale = *p.scale;
  for (const ProtoComponent& c : p.components) {
    Fields f(c.fields, &ctx, n.get(), c.where);
    auto comp = ComponentRegistry::create(c.type, f);
    if (c.enabled >= 0) comp->setEnabled(c.enabled != 0);
    n->addComponentPtr(std::move(comp));
  }
  for (const ProtoNode& ch : p.children) n->addChild(buildFrom(proto, ch, ctx));
  return n;
}

void resolveFixups(BuildContext& ctx) {
  for (auto& fx : ctx.fixups) {
    Node* target = resolvePath(ctx, fx.owner, fx.path);
    if (!target)
      throw DataError(ctx.file, 0, 0, fx.where.substr(ctx.file.size() + 2) + " refers to '" + fx.path +
                                          "', which does not exist");
    if (!fx.set(target))
      throw DataError(ctx.file, 0, 0, fx.where.substr(ctx.file.size() + 2) + " refers to '" + fx.path +
                                          "', which has no component of the expected type");
  }
  ctx.fixups.clear();
}

void readRenderSettings(const Json& r, const std::string& file) {
  RenderSettings s;
  if (!r.is_object()) throw DataError(file, 0, 0, "render: expected an object");
  auto color = [&](const char* key, Color def) {
    if (!r.contains(key)) return def;
    const Json& v = r[key];
    if (!v.is_array() || v.size() < 3 || v.size() > 4)
      throw DataError(file, 0, 0, std::string("render.") + key + ": expected [r, g, b(, a)]");
    for (const Json& e : v)
      if (!e.is_number()) throw DataError(file, 0, 0, std::string("render.") + key + ": expected [r, g, b(, a)] of numbers");
    return Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f);
  };
  auto number = [&](const char* key, float def) {
    if (!r.contains(key)) return def;
    if (!r[key].is_number()) throw DataError(file, 0, 0, std::string("render.") + key + ": expected a number");
    return r[key].get<float>();
  };
  s.ambient = color("ambient", s.ambient);
  if (r.contains("fog")) {
    if (!r["fog"].is_boolean()) throw DataError(file, 0, 0, "render.fog: expected true or false");
    s.fog = r["fog"].get<bool>();
  }
  s.fogColor = color("fogColor", s.fogColor);
  s.fogStart = number("fogStart", s.fogStart);
  s.fogEnd = number("fogEnd", s.fogEnd);
  s.fogDensity = number("fogDensity", s.fogDensity);
  s.skyColor = color("skyColor", s.skyColor);
  RenderSettings::current = s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

const void* Fields::member(std::string_view key) const {
  const Json& j = J(json_);
  if (key.empty()) return &j;
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

Fields::Memos* Fields::memos() const { return ctx_ ? ctx_->memos : nullptr; }

void Fields::fail(std::string_view key, const std::string& what) const {
  std::string file = where_.substr(0, where_.find(": "));
  std::string rest = where_.size() > file.size() + 2 ? where_.substr(file.size() + 2) : where_;
  throw DataError(file, 0, 0, rest + ", field '" + std::string(key) + "': " + what);
}

bool Fields::has(std::string_view key) const { return member(key) != nullptr; }
bool Fields::isArray(std::string_view key) const {
  auto* m = static_cast<const Json*>(member(key));
  return m && m->is_array();
}
bool Fields::isString(std::string_view key) const {
  auto* m = static_cast<const Json*>(member(key));
  return m && m->is_string();
}

double Fields::getDouble(std::string_view key, double def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  if (!m->is_number()) fail(key, "expected a number");
  return m->get<double>();
}
float Fields::getFloat(std::string_view key, float def) const { return float(getDouble(key, def)); }
int Fields::getInt(std::string_view key, int def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  if (!m->is_number_integer()) fail(key, "expected an integer");
  return m->get<int>();
}
bool Fields::getBool(std::string_view key, bool def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  if (!m->is_boolean()) fail(key, "expected true or false");
  return m->get<bool>();
}
std::string Fields::getString(std::string_view key, const std::string& def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  if (!m->is_string()) fail(key, "expected a string");
  return m->get<std::string>();
}
std::vector<float> Fields::getFloats(std::string_view key) const {
  std::vector<float> out;
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return out;
  if (!m->is_array()) fail(key, "expected an array of numbers");
  for (auto& e : *m) {
    if (!e.is_number()) fail(key, "expected an array of numbers");
    out.push_back(e.get<float>());
  }
  return out;
}
std::vector<int> Fields::getInts(std::string_view key) const {
  std::vector<int> out;
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return out;
  if (!m->is_array()) fail(key, "expected an array of integers");
  for (auto& e : *m) {
    if (!e.is_number_integer()) fail(key, "expected an array of integers");
    out.push_back(e.get<int>());
  }
  return out;
}
std::vector<std::string> Fields::getStrings(std::string_view key) const {
  std::vector<std::string> out;
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return out;
  if (!m->is_array()) fail(key, "expected an array of strings");
  for (auto& e : *m) {
    if (!e.is_string()) fail(key, "expected an array of strings");
    out.push_back(e.get<std::string>());
  }
  return out;
}
namespace {
/// The n numbers of array `m` into out; false when it is not an array of n numbers
/// (the caller reports which of the two).
bool numbersOf(const Json& m, float* out, size_t n) {
  if (!m.is_array() || m.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!m[i].is_number()) return false;
    out[i] = m[i].get<float>();
  }
  return true;
}
}  // namespace

Vec2 Fields::getVec2(std::string_view key, Vec2 def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  float v[2];
  if (numbersOf(*m, v, 2)) return {v[0], v[1]};
  getFloats(key);  // the message for an array that is not all numbers
  fail(key, "expected [x, y]");
}
Vec3 Fields::getVec3(std::string_view key, Vec3 def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  float v[3];
  if (numbersOf(*m, v, 3)) return {v[0], v[1], v[2]};
  getFloats(key);
  fail(key, "expected [x, y, z]");
}
Quat Fields::getEuler(std::string_view key, Quat def) const {
  if (!has(key)) return def;
  return Quat::euler(getVec3(key));
}
Color Fields::getColor(std::string_view key, Color def) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return def;
  if (m->is_string()) {
    const std::string& s = m->get_ref<const std::string&>();
    // Plain hex digits read straight; anything else goes the long way below.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(), [&](char c) { return digit(c) >= 0; })) {
      auto hex = [&](size_t i) { return float(digit(s[i]) * 16 + digit(s[i + 1])) / 255.0f; };
      return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    }
    if (s.size() != 7 && s.size() != 9) fail(key, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
    auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    try {
      return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    } catch (const std::exception&) {
      fail(key, "bad hex colour '" + s + "'");
    }
  }
  auto v = getFloats(key);
  if (v.size() != 3 && v.size() != 4) fail(key, "expected [r, g, b] or [r, g, b, a]");
  return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}
std::vector<std::string> Fields::keys(std::string_view key) const {
  std::vector<std::string> out;
  auto* m = static_cast<const Json*>(member(key));
  if (!m || !m->is_object()) return out;
  for (auto it = m->begin(); it != m->end(); ++it) out.push_back(it.key());
  return out;
}
size_t Fields::count(std::string_view key) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return 0;
  if (!m->is_array()) fail(key, "expected an array");
  return m->size();
}
Fields Fields::at(std::string_view key, size_t i) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m || !m->is_array() || i >= m->size()) fail(key, "no element " + std::to_string(i));
  return Fields(&(*m)[i], ctx_, owner_, where_ + ", " + std::string(key) + "[" + std::to_string(i) + "]");
}
Fields Fields::object(std::string_view key) const {
  static const Json empty = Json::object();
  auto* m = static_cast<const Json*>(member(key));
  if (!m) return Fields(&empty, ctx_, owner_, where_);
  if (!m->is_object()) fail(key, "expected an object");
  return Fields(m, ctx_, owner_, where_ + ", " + std::string(key));
}

void Fields::ref(std::string_view key, Ref<Node>& out) const {
  refNode(key, [&out](Node* n) {
    out = n;
    return true;
  }, "node");
}

void Fields::refNode(std::string_view key, std::function<bool(Node*)> set, const char* typeName) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m || m->is_null()) return;
  if (!m->is_string()) fail(key, "expected a node path string");
  if (!ctx_) return;
  ctx_->fixups.push_back({owner_, m->get<std::string>(), std::move(set), where_ + ", field '" + std::string(key) + "'", typeName});
}

void Fields::refNodeAt(std::string_view key, size_t i, std::function<bool(Node*)> set, const char* typeName) const {
  auto* m = static_cast<const Json*>(member(key));
  if (!m || !m->is_array() || i >= m->size()) return;
  const Json& e = (*m)[i];
  if (!e.is_string()) fail(key, "expected an array of node path strings");
  if (!ctx_) return;
  ctx_->fixups.push_back({owner_, e.get<std::string>(), std::move(set),
                          where_ + ", field '" + std::string(key) + "[" + std::to_string(i) + "]'", typeName});
}

// ---------------------------------------------------------------------------
// Registry

// Physics and navigation register their components from files that a program
// may otherwise never call into; calling one function of each keeps them linked.
void physicsLinkAnchor();
void navigationLinkAnchor();
static void linkEngineComponents() {
  physicsLinkAnchor();
  navigationLinkAnchor();
}

void ComponentRegistry::add(std::string name, Factory factory, Reader reader) {
  registry()[std::move(name)] = {std::move(factory), std::move(reader)};
}
bool ComponentRegistry::has(std::string_view name) {
  linkEngineComponents();
  return registry().find(name) != registry().end();
}
std::vector<std::string> ComponentRegistry::names() {
  linkEngineComponents();
  std::vector<std::string> out;
  for (auto& [k, v] : registry()) out.push_back(k);
  return out;
}
std::unique_ptr<Component> ComponentRegistry::create(std::string_view name, const Fields& fields) {
  linkEngineComponents();
  auto it = registry().find(name);
  if (it == registry().end()) fields.fail("type", "unknown component type '" + std::string(name) + "'");
  auto c = it->second.factory();
  c->typeName_ = std::string(name);
  it->second.reader(*c, fields);
  return c;
}

// ---------------------------------------------------------------------------
// SceneIO

void SceneIO::clearCache() {
  dropPreloaded();
  prototypesByPath().clear();
  cache().clear();
  keptScenes().clear();
  prototypes().clear();
  compiledScenes().clear();
}

void SceneIO::buildScene(World& w, const std::string& name) {
  auto file = Resources::sceneFile(name);
  auto j = parseFile(file, "scene '" + name + "'", false);
  const std::string shown = Resources::displayPath(file);
  if (!j->is_object() || !j->contains("nodes") || !(*j)["nodes"].is_array())
    throw DataError(shown, 1, 1, "a scene file is an object with a \"nodes\" array");
  if (j->contains("render")) readRenderSettings((*j)["render"], shown);
  else RenderSettings::current = RenderSettings{};
  // The compiled form of a kept parse is kept with it.
  auto& compiled = compiledScenes();
  auto it = std::find_if(compiled.begin(), compiled.end(), [&](const auto& p) { return p->json == j; });
  std::shared_ptr<const Prototype> proto;
  if (it != compiled.end()) {
    proto = *it;
    compiled.erase(it);
    compiled.push_front(proto);  // most recent first, as keptScenes
  } else {
    auto fresh = std::make_shared<Prototype>();
    fresh->json = j;
    fresh->file = shown;
    const Json& nodes = (*j)["nodes"];
    fresh->roots.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) compileNode(nodes[i], shown, fresh->roots[i], 0);
    proto = fresh;
    compiled.push_front(proto);
    if (compiled.size() > kKeptScenes) compiled.pop_back();
  }
  BuildContext ctx;
  ctx.file = shown;
  ctx.isScene = true;
  ctx.memos = &proto->memos;
  std::vector<std::unique_ptr<Node>> built;
  {
    World::BuildScope scope(w);
    for (const ProtoNode& p : proto->roots) {
      built.push_back(buildFrom(*proto, p, ctx));
      ctx.roots.push_back(built.back().get());
    }
    resolveFixups(ctx);
  }
  std::vector<Node*> roots;
  {
    World::BuildScope scope(w);
    for (auto& b : built) roots.push_back(w.addRoot(std::move(b)));
  }
  for (Node* r : roots) w.activateTree(r);
  log("SCENE", "loaded '", name, "' (", roots.size(), " roots, ", w.nodeCount(), " nodes in the world)");
}

Node* SceneIO::instantiate(World& w, std::string_view path, Node* parent, const Vec3* pos, const Quat* rot) {
  auto proto = templatePrototype(path, 0);
  BuildContext ctx;
  ctx.file = proto->file;
  ctx.memos = &proto->memos;
  std::unique_ptr<Node> n;
  if (auto it = prebuilt().find(proto.get()); it != prebuilt().end() && !it->second.empty()) {
    // Built ahead from the same prototype: the same tree, given the ids it
    // would have had if built now.
    Prebuilt kept = std::move(it->second.front());
    it->second.pop_front();
    --prebuiltCount();
    Node::reissueIds(kept.made);
    n = std::move(kept.root);
  } else {
    World::BuildScope scope(w);
    n = buildFrom(*proto, proto->roots[0], ctx);
    ctx.roots.push_back(n.get());
    resolveFixups(ctx);
  }
  Node* raw;
  {
    World::BuildScope scope(w);
    raw = parent ? parent->addChild(std::move(n)) : w.addRoot(std::move(n));
  }
  if (pos) raw->setPosition(*pos);
  if (rot) raw->setRotation(*rot);
  if (!parent || parent->activeInHierarchy()) w.activateTree(raw);
  return raw;
}

void SceneIO::preload(std::string_view path, bool keep) {
  auto proto = templatePrototype(path, 0);
  // One instance outside any world: the values its components share are made
  // now, not at the first instance in play. Never awake, it goes without a
  // trace, or waits for the next instance of the template.
  BuildContext ctx;
  ctx.file = proto->file;
  ctx.memos = &proto->memos;
  std::vector<Node*> made;
  std::unique_ptr<Node> n;
  Node::logCreations(&made);
  try {
    n = buildFrom(*proto, proto->roots[0], ctx);
    ctx.roots.push_back(n.get());
    resolveFixups(ctx);
  } catch (...) {
    Node::logCreations(nullptr);
    throw;
  }
  Node::logCreations(nullptr);
  if (!keep || prebuiltCount() >= SceneIO::kMaxKept) return;
  // Kept only when every node made is in the tree (none was made and dropped
  // on the way), so the ids handed out at its use are exactly a fresh build's.
  std::vector<const Node*> tree{n.get()};
  for (size_t i = 0; i < tree.size(); ++i)
    for (const auto& c : tree[i]->children()) tree.push_back(c.get());
  if (tree.size() != made.size()) return;
  std::sort(tree.begin(), tree.end());
  for (const Node* m : made)
    if (!std::binary_search(tree.begin(), tree.end(), m)) return;
  prebuilt()[proto.get()].push_back({std::move(n), std::move(made)});
  ++prebuiltCount();
}

size_t SceneIO::dropPreloaded(size_t atMost) {
  auto& kept = prebuilt();
  for (auto it = kept.begin(); it != kept.end() && atMost > 0;) {
    while (!it->second.empty() && atMost > 0) {
      it->second.pop_back();
      --prebuiltCount();
      --atMost;
    }
    it = it->second.empty() ? kept.erase(it) : std::next(it);
  }
  return prebuiltCount();
}

void SceneIO::validateTemplate(World& w, std::string_view path) {
  Node* n = instantiate(w, path, nullptr, nullptr, nullptr);
  w.destroy(n);
  w.flushDestroys();
}

}  // namespace eng
