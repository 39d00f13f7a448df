#pragma once
// A loaded table: rows in file order with a hash index by id. Iteration walks
// the rows in the order of the file (the city map and the talent lookup rely
// on it); lookups by id are O(1). Text cells read as views point into the
// table's copy of its file, which the table (and every copy of it) keeps.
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
  bool contains(int id) const { return index_.count(id) != 0; }
  /// The row with `id`, or nullptr.
  const Row* find(int id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &rows_[it->second];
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
    auto it = index_.find(id);
    return it == index_.end() ? 0 : lines_[it->second];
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
    int id = row.getId();
    if (!index_.emplace(id, rows_.size()).second) return false;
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
    index_.reserve(n);
  }

 private:
  std::vector<Row> rows_;
  std::vector<int> lines_;
  std::unordered_map<int, size_t> index_;
  std::string file_;
  std::shared_ptr<const std::string> text_;
  bool loaded_ = false;
};
