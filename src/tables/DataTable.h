#pragma once
// A loaded table: rows in file order with a hash index by id. Iteration walks
// the rows in the order of the file (the city map and the talent lookup rely
// on it); lookups by id are O(1). Text cells read as views point into the
// table's copy of its file, which the table (and every copy of it) keeps.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Resources.h"

template <class Row>
class DataTable {
 public:
  /// False until a load has filled the table (then true, even when it has no rows).
  bool loaded() const { return loaded_; }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  bool contains(int id) const { return slot(id) != kNone; }
  /// The row with `id`, or nullptr.
  const Row* find(int id) const {
    const size_t i = slot(id);
    return i == kNone ? nullptr : &rows_[i];
  }
  /// The row with `id`; a missing id is a data error naming the table file.
  const Row& at(int id) const {
    if (const Row* r = find(id)) return *r;
    throw eng::DataError(file_.empty() ? std::string("data/") + Row::TABLE : file_, 0, 0,
                         "no row with id " + std::to_string(id) + " in table '" + Row::TABLE + "'");
  }
  const Row& operator[](int id) const { return at(id); }
  /// 1-based line of the file that held row `id`; 0 when unknown.
  int lineOf(int id) const {
    const size_t i = slot(id);
    return i == kNone ? 0 : lines_[i];
  }
  /// Path of the file the table was read from, as shown in messages.
  const std::string& file() const { return file_; }

  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  const std::vector<Row>& rows() const { return rows_; }

  /// Adds a copy of a row; false (nothing added) when its id is already present.
  bool add(const Row& row, int line) { return add(Row(row), line); }
  /// Adds a row; false (nothing added) when its id is already present.
  bool add(Row&& row, int line) {
    const int id = row.getId();
    if (slot(id) != kNone) return false;
    if (id >= 0 && size_t(id) < denseBound()) {
      if (size_t(id) >= dense_.size()) dense_.resize(size_t(id) + 1, kNone);
      dense_[size_t(id)] = rows_.size();
    } else {
      sparse_.emplace(id, rows_.size());
    }
    rows_.push_back(std::move(row));
    lines_.push_back(line);
    return true;
  }
  /// Keeps the file's text alive while the rows view it.
  void keepText(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
  void markLoaded(std::string file) {
    file_ = std::move(file);
    loaded_ = true;
  }
  void clear() { *this = DataTable(); }
  void reserve(size_t n) {
    rows_.reserve(n);
    lines_.reserve(n);
    reserved_ = std::max(reserved_, n);
  }

 private:
  static constexpr size_t kNone = ~size_t(0);
  // Ids are mostly small and close together (1 to 44, 101 to 521, 1001 to
  // 5917): those index a plain array of at most 16 slots a row; the rest (a
  // stray large or negative id) a hash map.
  size_t denseBound() const { return 16 * std::max(reserved_, rows_.size()) + 1024; }
  size_t slot(int id) const {
    if (id >= 0 && size_t(id) < dense_.size() && dense_[size_t(id)] != kNone) return dense_[size_t(id)];
    // The map also holds ids added before the array grew past them.
    if (sparse_.empty()) return kNone;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? kNone : it->second;
  }

  std::vector<Row> rows_;
  std::vector<int> lines_;
  std::vector<size_t> dense_;  ///< id -> row index, kNone where no row
  std::unordered_map<int, size_t> sparse_;
  size_t reserved_ = 0;
  std::string file_;
  std::shared_ptr<const std::string> text_;
  bool loaded_ = false;
};
