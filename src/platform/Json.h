#pragma once
// A small JSON document with members kept in insertion order, so that a writer
// controls the order of the members it emits. Game code uses this instead of a
// JSON library. Values are copied on read; documents are meant to be small.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Result of a typed read of an object member or array element.
enum class JsonRead {
  Ok,
  Missing,    ///< no such member / index out of range (out is untouched)
  WrongType,  ///< present but not of the requested type, or out of its range
};

class Json {
 public:
  enum class Type { Null, Bool, Int, Float, String, Array, Object };

  Json();  ///< null
  Json(std::nullptr_t) : Json() {}
  Json(bool v);
  Json(int v);
  Json(int64_t v);
  Json(double v);
  Json(const char* v);
  Json(std::string v);
  Json(std::string_view v);
  Json(const std::vector<int>& v);  ///< array of numbers
  ~Json();
  Json(const Json& o);
  Json(Json&& o) noexcept;
  Json& operator=(const Json& o);
  Json& operator=(Json&& o) noexcept;

  static Json object();
  static Json array();

  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isObject() const { return type() == Type::Object; }
  bool isArray() const { return type() == Type::Array; }
  bool isNumber() const { return type() == Type::Int || type() == Type::Float; }
  /// Members of an object, elements of an array, else 0.
  size_t size() const;

  // --- building -----------------------------------------------------------
  /// Object member: replaces an existing member in place, else appends it.
  /// A null document becomes an object. Returns *this for chaining.
  Json& set(std::string_view key, Json value);
  /// Array element at the end. A null document becomes an array.
  Json& push(Json value);

  // --- reading --------------------------------------------------------------
  bool has(std::string_view key) const;
  /// Member names in order (empty for non-objects).
  std::vector<std::string> keys() const;
  /// Copy of a member / element, or nullopt when absent.
  std::optional<Json> get(std::string_view key) const;
  std::optional<Json> at(size_t index) const;

  /// Typed reads of this value. An int accepts an integral number within the
  /// int range (3 and 3.0, not 3.5); a double accepts any number.
  JsonRead read(int& out) const;
  JsonRead read(double& out) const;
  JsonRead read(bool& out) const;
  JsonRead read(std::string& out) const;
  JsonRead read(std::vector<int>& out) const;  ///< array whose every element reads as int

  /// Typed read of an object member; Missing when this is not an object or lacks it.
  template <class T>
  JsonRead read(std::string_view key, T& out) const {
    auto v = get(key);
    if (!v) return JsonRead::Missing;
    return v->read(out);
  }

  // --- text -----------------------------------------------------------------
  /// Compact text (no spaces) when indent < 0; numbers in the shortest form that
  /// reads back to the same double; strings as UTF-8 (invalid UTF-8 is replaced).
  std::string dump(int indent = -1) const;

  struct ParseResult {
    bool ok = false;
    std::string error;  ///< "line L, column C: what" when !ok
    int line = 0;       ///< 1-based position of the fault when !ok
    int column = 0;
    size_t offset = 0;  ///< byte offset of the fault when !ok
  };
  /// Parses `text` into `out` (untouched on failure). Syntax errors and
  /// numbers beyond the range of a double both fail with a position.
  static ParseResult parse(std::string_view text, Json& out);

  bool operator==(const Json& o) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct JsonImplAccess;
};

/// Byte offset of the first number outside strings that does not fit a
/// double (e.g. 1e999), or text.size() when there is none. The JSON library
/// reports such a number without a position; this finds it for the message.
size_t jsonNumberOverflowAt(std::string_view text);

}  // namespace eng
