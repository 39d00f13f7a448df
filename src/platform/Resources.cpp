#include "platform/Resources.h"

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {
namespace {
fs::path gAssets = FC_SOURCE_ASSET_DIR;
fs::path gBuilt = FC_BUILT_ASSET_DIR;
}  // namespace

DataError::DataError(std::string file, int line, int column, std::string what)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : "") +
                         (line > 0 && column > 0 ? ":" + std::to_string(column) : "") + ": " + what),
      file_(std::move(file)), line_(line), column_(column), problem_(std::move(what)) {}

void Resources::setRoots(fs::path assets, fs::path built) {
  gAssets = std::move(assets);
  gBuilt = std::move(built);
}

void Resources::useDefaultRoots() {
  if (const char* env = std::getenv("FC_ASSETS"); env && *env) {
    const char* built = std::getenv("FC_BUILT_ASSETS");
    setRoots(env, built && *built ? fs::path(built) : fs::path(env) / "built");
    return;
  }
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    fs::path share = fs::path(buf).parent_path().parent_path() / "share" / "feral-cities";
    if (fs::exists(share / "assets" / "scenes")) {
      setRoots(share / "assets", share / "built");
      return;
    }
  }
  setRoots(FC_SOURCE_ASSET_DIR, FC_BUILT_ASSET_DIR);
}

const fs::path& Resources::assetRoot() { return gAssets; }
const fs::path& Resources::builtRoot() { return gBuilt; }

fs::path Resources::templateFile(std::string_view path) {
  std::string p(path);
  if (p.rfind("Prefabs/", 0) == 0) p = p.substr(8);
  return gAssets / "prefabs" / (p + ".json");
}
fs::path Resources::textFile(std::string_view path) { return gAssets / (std::string(path) + ".txt"); }
fs::path Resources::spriteFile(std::string_view path) { return gBuilt / (std::string(path) + ".png"); }
fs::path Resources::soundFile(std::string_view id) {
  // The browser's package carries Ogg Vorbis (a tenth of the bytes); the desktop WAV.
  fs::path ogg = gBuilt / "sounds" / (std::string(id) + ".ogg");
  std::error_code ec;
  if (fs::exists(ogg, ec)) return ogg;
  return gBuilt / "sounds" / (std::string(id) + ".wav");
}
fs::path Resources::sceneFile(std::string_view name) { return gAssets / "scenes" / (std::string(name) + ".json"); }

std::string Resources::displayPath(const fs::path& p) {
  // A path spelt inside the asset root's folder (every path the game makes) is
  // named by its spelling: resolving it reads every component's link, a call out
  // to JavaScript each in the browser builds (30 ms of a campaign to city 3).
  const fs::path base = gAssets.parent_path().lexically_normal();
  if (!base.empty() && p.is_absolute() == base.is_absolute()) {
    const fs::path rel = p.lexically_normal().lexically_relative(base);
    if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
  }
  std::error_code ec;
  fs::path rel = fs::relative(p, gAssets.parent_path(), ec);
  // A path the filesystem cannot resolve (a loop of links, no permission)
  // is still named the same way, by its spelling.
  if (ec) rel = fs::absolute(p, ec).lexically_normal().lexically_relative(fs::absolute(gAssets.parent_path(), ec).lexically_normal());
  if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
  return p.string();
}

std::string Resources::readFile(const fs::path& p, std::string_view what) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw ResourceError(std::string(what) + ": cannot read " + displayPath(p));
  // In blocks: copying the stream buffer into a string stream goes a character
  // at a time through the library (a tenth of the browser build's boot).
  std::string out;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) out.append(block, size_t(in.gcount()));
  return out;
}

std::string Resources::loadText(std::string_view path) {
  fs::path f = textFile(path);
  if (!fs::exists(f))
    throw ResourceError("text asset '" + std::string(path) + "' not found (looked for " + displayPath(f) + ")");
  return readFile(f, "text asset '" + std::string(path) + "'");
}

bool Resources::textExists(std::string_view path) { return fs::exists(textFile(path)); }
bool Resources::templateExists(std::string_view path) { return fs::exists(templateFile(path)); }
bool Resources::sceneExists(std::string_view name) { return fs::exists(sceneFile(name)); }

}  // namespace eng
