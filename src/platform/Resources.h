#pragma once
// Resource paths to files.
//   "Prefabs/Hero/1"  -> <assets>/prefabs/Hero/1.json     (object templates)
//   "data/gun"        -> <assets>/data/gun.txt             (text assets)
//   "image/icon/x"    -> <built>/image/icon/x.png          (sprites, rasterized from assets/image/*.svg)
//   "sound/NAME"      -> <built>/sounds/NAME.wav           (clips, synthesized from assets/sounds/*.txt;
//                        NAME.ogg instead where it exists, as in the browser's package)
//   scene "base"      -> <assets>/scenes/base.json
// A missing resource throws ResourceError naming the path and the file looked for.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A data error found while reading an asset: file, line, column and what to fix.
class DataError : public std::runtime_error {
 public:
  DataError(std::string file, int line, int column, std::string what);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_;
  int line_, column_;
  std::string problem_;
};

struct Resources {
  /// Source assets (JSON, tables, SVG) and built assets (PNG, WAV).
  static void setRoots(std::filesystem::path assets, std::filesystem::path built);
  /// Finds the roots: $FC_ASSETS, then <exe>/../share/feral-cities, then the source tree.
  static void useDefaultRoots();
  static const std::filesystem::path& assetRoot();
  static const std::filesystem::path& builtRoot();

  static std::filesystem::path templateFile(std::string_view path);
  static std::filesystem::path textFile(std::string_view path);
  static std::filesystem::path spriteFile(std::string_view path);
  static std::filesystem::path soundFile(std::string_view id);
  static std::filesystem::path sceneFile(std::string_view name);

  /// Whole text asset "data/gun"; throws ResourceError when absent.
  static std::string loadText(std::string_view path);
  static bool textExists(std::string_view path);
  static bool templateExists(std::string_view path);
  static bool sceneExists(std::string_view name);

  /// Path shown in messages: relative to the asset root when inside it.
  static std::string displayPath(const std::filesystem::path& p);
  /// Reads a whole file; throws ResourceError naming it.
  static std::string readFile(const std::filesystem::path& p, std::string_view what);
};

}  // namespace eng
