/*
 * Wraps an ordered document of the nlohmann JSON library, which is held behind a pointer so that
 * users of the class never include that library. Building calls change the held value in place,
 * while get and at hand out deep copies, so editing a result leaves its source as it was. Typed
 * reads report a mismatch through JsonRead and write their output only on success. Parsing turns
 * the library's syntax and number-range exceptions into a message with line, column and byte
 * offset, whereas building on a value of the wrong kind throws.
 */
#include "platform/Json.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace eng {

using OJ = nlohmann::ordered_json;

struct Json::Impl {
  OJ j;
};

// Declared directly in eng, not in the unnamed namespace below, because the friend declaration in
// Json names this very type.
struct JsonImplAccess {
  static OJ& raw(Json& j) { return j.impl_->j; }
  static const OJ& raw(const Json& j) { return j.impl_->j; }
  static Json wrap(OJ v) {
    Json out;
    out.impl_->j = std::move(v);
    return out;
  }
};

namespace {
using A = JsonImplAccess;
}

// Each constructor allocates an Impl, so impl_ is never null and the methods dereference it
// unchecked.
Json::Json() : impl_(std::make_unique<Impl>()) {}
Json::Json(bool v) : Json() { impl_->j = v; }
Json::Json(int v) : Json() { impl_->j = v; }
Json::Json(int64_t v) : Json() { impl_->j = v; }
Json::Json(double v) : Json() { impl_->j = v; }
// A null pointer gives an empty string, not a JSON null.
Json::Json(const char* v) : Json() { impl_->j = std::string(v ? v : ""); }
Json::Json(std::string v) : Json() { impl_->j = std::move(v); }
Json::Json(std::string_view v) : Json() { impl_->j = std::string(v); }
Json::Json(const std::vector<int>& v) : Json() { impl_->j = v; }
Json::~Json() = default;
Json::Json(const Json& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
// A moved-from document stays a valid null document.
Json::Json(Json&& o) noexcept : impl_(std::make_unique<Impl>()) { impl_.swap(o.impl_); }
Json& Json::operator=(const Json& o) {
  if (this != &o) impl_->j = o.impl_->j;
  return *this;
}
Json& Json::operator=(Json&& o) noexcept {
  // Without this test, moving a document onto itself would end with the reset below wiping its
  // value.
  if (this != &o) {
    impl_->j = std::move(o.impl_->j);
    o.impl_->j = nullptr;
  }
  return *this;
}

Json Json::object() { return A::wrap(OJ::object()); }
Json Json::array() { return A::wrap(OJ::array()); }

Json::Type Json::type() const {
  switch (impl_->j.type()) {
    case OJ::value_t::boolean: return Type::Bool;
    // The library stores a parsed 3 as unsigned and -3 as signed; callers see Int for both.
    case OJ::value_t::number_integer:
    case OJ::value_t::number_unsigned: return Type::Int;
    case OJ::value_t::number_float: return Type::Float;
    case OJ::value_t::string: return Type::String;
    case OJ::value_t::array: return Type::Array;
    case OJ::value_t::object: return Type::Object;
    default: return Type::Null;
  }
}

size_t Json::size() const {
  const OJ& j = impl_->j;
  // The library reports size 1 for a plain number or string, so only containers are asked.
  return (j.is_object() || j.is_array()) ? j.size() : 0;
}

Json& Json::set(std::string_view key, Json value) {
  OJ& j = impl_->j;
  if (j.is_null()) j = OJ::object();
  if (!j.is_object()) throw std::logic_error("Json::set on a value that is not an object");
  j[std::string(key)] = std::move(value.impl_->j);  // ordered_json keeps first-insertion order
  return *this;
}

Json& Json::push(Json value) {
  OJ& j = impl_->j;
  if (j.is_null()) j = OJ::array();
  if (!j.is_array()) throw std::logic_error("Json::push on a value that is not an array");
  j.push_back(std::move(value.impl_->j));
  return *this;
}

bool Json::has(std::string_view key) const {
  const OJ& j = impl_->j;
  return j.is_object() && j.find(std::string(key)) != j.end();
}

std::vector<std::string> Json::keys() const {
  std::vector<std::string> out;
  const OJ& j = impl_->j;
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

std::optional<Json> Json::get(std::string_view key) const {
  const OJ& j = impl_->j;
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(std::string(key));
  // A member whose value is null is still found and comes back as a null Json; nullopt means the
  // key is absent.
  if (it == j.end()) return std::nullopt;
  return A::wrap(*it);
}

std::optional<Json> Json::at(size_t index) const {
  const OJ& j = impl_->j;
  if (!j.is_array() || index >= j.size()) return std::nullopt;
  return A::wrap(j[index]);
}

namespace {
JsonRead readInt(const OJ& j, int& out) {
  if (j.is_number_integer()) {
    // is_number_integer is also true for unsigned values. They are compared as uint64_t, because
    // 18446744073709551615 read as int64_t would become -1 and pass the range check.
    if (j.is_number_unsigned()) {
      auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return JsonRead::WrongType;
      out = static_cast<int>(v);
      return JsonRead::Ok;
    }
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return JsonRead::WrongType;
    out = static_cast<int>(v);
    return JsonRead::Ok;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The range is tested before the cast, since converting an out-of-range double to int is
    // undefined. 3.0 passes and gives 3; 3.5 differs from its floor, 3, and is refused.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return JsonRead::WrongType;
    out = static_cast<int>(d);
    return JsonRead::Ok;
  }
  return JsonRead::WrongType;
}
}  // namespace

JsonRead Json::read(int& out) const { return readInt(impl_->j, out); }

JsonRead Json::read(double& out) const {
  const OJ& j = impl_->j;
  if (!j.is_number()) return JsonRead::WrongType;
  out = j.get<double>();
  return JsonRead::Ok;
}

JsonRead Json::read(bool& out) const {
  const OJ& j = impl_->j;
  if (!j.is_boolean()) return JsonRead::WrongType;
  out = j.get<bool>();
  return JsonRead::Ok;
}

JsonRead Json::read(std::string& out) const {
  const OJ& j = impl_->j;
  if (!j.is_string()) return JsonRead::WrongType;
  out = j.get<std::string>();
  return JsonRead::Ok;
}

JsonRead Json::read(std::vector<int>& out) const {
  const OJ& j = impl_->j;
  if (!j.is_array()) return JsonRead::WrongType;
  // Elements gather in a local vector so that a bad one leaves out untouched: [1, 2.0] gives 1 and
  // 2, [1, "x"] gives WrongType.
  std::vector<int> v;
  v.reserve(j.size());
  for (const auto& e : j) {
    int x = 0;
    if (readInt(e, x) != JsonRead::Ok) return JsonRead::WrongType;
    v.push_back(x);
  }
  out = std::move(v);
  return JsonRead::Ok;
}

std::string Json::dump(int indent) const {
  return impl_->j.dump(indent, ' ', false, OJ::error_handler_t::replace);
}

namespace {
// Line and column (1-based, in bytes) of a byte offset.
void position(std::string_view text, size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}
}  // namespace

Json::ParseResult Json::parse(std::string_view text, Json& out) {
  ParseResult r;
  try {
    // Parsed into a local first, so a throw leaves out as it was.
    OJ j = OJ::parse(text.begin(), text.end());
    out.impl_->j = std::move(j);
    r.ok = true;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based and points at the character that failed.
    r.offset = e.byte > 0 ? e.byte - 1 : 0;
    position(text, r.offset, r.line, r.column);
    std::string what = e.what();
    // Drop the library's own "[json.exception...] parse error at line..: " prefix.
    auto colon = what.rfind(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    r.error = "line " + std::to_string(r.line) + ", column " + std::to_string(r.column) + ": " + what;
  } catch (const nlohmann::json::out_of_range&) {
    // The library throws this (without a position) for a number that
    // overflows a double; find it so the message can point at it.
    r.offset = jsonNumberOverflowAt(text);
    position(text, r.offset, r.line, r.column);
    r.error = "line " + std::to_string(r.line) + ", column " + std::to_string(r.column) +
              ": number out of range (beyond a double)";
  }
  return r;
}

// Skips strings, then runs strtod over each stretch of number characters. In [1, 1e999] the 1
// converts normally and the result is 4, where 1e999 starts.
size_t jsonNumberOverflowAt(std::string_view text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    // The run below excludes a zero byte explicitly because strchr also matches its own
    // terminator.
    size_t end = i;
    while (end < text.size() && std::strchr("+-.eE0123456789", text[end]) && text[end] != '\0') ++end;
    std::string num(text.substr(i, end - i));
    // strtod sets errno on a range error but never clears it, so an old value must not linger.
    errno = 0;
    double v = std::strtod(num.c_str(), nullptr);
    // ERANGE is also set on underflow; 1e-999 yields a tiny value or zero, not infinity, and is
    // passed over.
    if (errno == ERANGE && std::isinf(v)) return i;
    // The loop's own increment then lands on end, the first character after the number.
    i = end - 1;
  }
  return text.size();
}

// Member order counts, as ordered objects compare member by member in sequence; an integer 3
// equals a float 3.0.
bool Json::operator==(const Json& o) const { return impl_->j == o.impl_->j; }

}  // namespace eng
