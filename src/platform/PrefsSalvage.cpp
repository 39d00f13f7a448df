// Rows of a damaged store file, read page by page without the library.
//
// The library refuses a file whose first page is damaged, and stops a table
// scan at the first bad page. This reader walks every page of the file and of
// its write-ahead log, takes each page that looks like a table leaf, and
// decodes the cells that look like rows of the prefs table (two or three
// columns: text key, text value, integer time). A cell that does not parse is
// skipped; nothing here trusts a length it has not checked against the page.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/Prefs.h"

namespace eng {
namespace {

// Longest row value taken [bytes]; a larger value stays in the kept copy only.
constexpr uint64_t kMaxSalvagedValue = 16u << 20;

struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  uint64_t varint() {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
      if (p >= end) {
        ok = false;
        return 0;
      }
      uint8_t b = *p++;
      if (i == 8) return (v << 8) | b;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    return v;
  }
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

struct Image {
  std::string bytes;
  uint32_t pageSize = 0;
  size_t pages() const { return pageSize ? bytes.size() / pageSize : 0; }
  const uint8_t* page(uint32_t no) const {  // 1-based
    if (no == 0 || no > pages()) return nullptr;
    return reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(no - 1) * pageSize;
  }
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool validPageSize(uint32_t s) { return s >= 512 && s <= 65536 && (s & (s - 1)) == 0; }

/// Payload of one cell, following its overflow chain through `file`.
bool cellPayload(const Image& file, uint32_t usable, const uint8_t* cell, const uint8_t* pageEnd, std::string& out) {
  Cursor c{cell, pageEnd};
  const uint64_t total = c.varint();
  c.varint();  // rowid
  if (!c.ok || total > kMaxSalvagedValue + 4096) return false;
  const uint64_t maxLocal = usable - 35;
  uint64_t local = total;
  if (total > maxLocal) {
    const uint64_t minLocal = (uint64_t(usable - 12) * 32 / 255) - 23;
    const uint64_t k = minLocal + (total - minLocal) % (usable - 4);
    local = k <= maxLocal ? k : minLocal;
  }
  if (c.p + local + (local < total ? 4 : 0) > pageEnd) return false;
  out.assign(reinterpret_cast<const char*>(c.p), local);
  if (local == total) return true;
  uint32_t next = be32(c.p + local);
  for (size_t hops = 0; out.size() < total; ++hops) {
    const uint8_t* ov = file.page(next);
    if (!ov || hops > file.pages()) return false;
    const size_t take = std::min<uint64_t>(usable - 4, total - out.size());
    out.append(reinterpret_cast<const char*>(ov + 4), take);
    next = be32(ov);
  }
  return true;
}

/// A prefs row from a record payload: (key text, value text[, updated int]).
bool decodeRow(const std::string& payload, SalvagedRow& row) {
  const auto* b = reinterpret_cast<const uint8_t*>(payload.data());
  Cursor h{b, b + payload.size()};
  const uint64_t headerSize = h.varint();
  if (!h.ok || headerSize > payload.size()) return false;
  h.end = b + headerSize;
  uint64_t types[4];
  int n = 0;
  while (h.p < h.end && n < 4) types[n++] = h.varint();
  if (!h.ok || h.p != h.end || n < 2 || n > 3) return false;
  auto textLen = [](uint64_t t) -> int64_t { return t >= 13 && (t & 1) ? int64_t((t - 13) / 2) : -1; };
  const int64_t kl = textLen(types[0]), vl = textLen(types[1]);
  if (kl <= 0 || vl < 0) return false;
  size_t at = headerSize;
  if (at + kl + vl > payload.size()) return false;
  row.key = payload.substr(at, kl);
  row.value = payload.substr(at + kl, vl);
  at += kl + vl;
  row.updated = 0;
  if (n == 3) {
    static const int intBytes[] = {0, 1, 2, 3, 4, 6, 8};
    const uint64_t t = types[2];
    if (t == 8 || t == 9) {
      row.updated = int64_t(t - 8);
    } else if (t >= 1 && t <= 6) {
      const int len = intBytes[t];
      if (at + len > payload.size()) return false;
      int64_t v = (b[at] & 0x80) ? -1 : 0;
      for (int i = 0; i < len; ++i) v = int64_t(uint64_t(v) << 8 | b[at + i]);
      row.updated = v;
    } else if (t != 0) {
      return false;
    }
  }
  return true;
}

void scanPage(const Image& file, const uint8_t* page, uint32_t usable, bool first, std::vector<SalvagedRow>& out) {
  const uint8_t* hdr = page + (first ? 100 : 0);
  if (hdr[0] != 0x0D) return;  // only table leaves hold rows
  const uint16_t cells = be16(hdr + 3);
  const uint8_t* ptrs = hdr + 8;
  const uint8_t* end = page + usable;
  if (ptrs + 2 * size_t(cells) > end) return;
  for (uint16_t i = 0; i < cells; ++i) {
    const uint16_t off = be16(ptrs + 2 * i);
    if (off < (ptrs - page) + 2 * cells || off >= usable) continue;
    std::string payload;
    SalvagedRow row;
    if (!cellPayload(file, usable, page + off, end, payload) || !decodeRow(payload, row)) continue;
    out.push_back(std::move(row));
  }
}

}  // namespace

std::vector<SalvagedRow> salvageRows(const std::string& path) {
  std::vector<SalvagedRow> out;
  Image file;
  file.bytes = readAll(path);
  uint32_t usable = 0;
  if (file.bytes.size() >= 100) {
    const auto* h = reinterpret_cast<const uint8_t*>(file.bytes.data());
    uint32_t ps = be16(h + 16) == 1 ? 65536 : be16(h + 16);
    file.pageSize = validPageSize(ps) ? ps : 0;
    if (file.pageSize) usable = file.pageSize - h[20];
  }
  // A damaged header: try the usual page size (the game never sets another).
  if (!file.pageSize || usable < 480) {
    file.pageSize = 4096;
    usable = 4096;
  }
  for (uint32_t no = 1; no <= file.pages(); ++no)
    scanPage(file, file.page(no), usable, no == 1, out);

  // Frames of the write-ahead log are later versions of pages: scanned after
  // the file, in log order, so a later row wins ties on `updated`.
  Image wal;
  wal.bytes = readAll(path + "-wal");
  if (wal.bytes.size() >= 32) {
    const auto* h = reinterpret_cast<const uint8_t*>(wal.bytes.data());
    const uint32_t ps = be32(h + 8);
    const uint32_t reserved = file.pageSize - usable;  // per page, as in the file
    if (validPageSize(ps) && ps > reserved + 480) {
      const size_t frame = 24 + size_t(ps);
      for (size_t at = 32; at + frame <= wal.bytes.size(); at += frame) {
        const auto* f = h + at;
        // Overflow pages are looked up in the file; a row whose chain lives
        // only in the log is skipped (profiles fit a page).
        scanPage(file, f + 24, ps - reserved, be32(f) == 1, out);
      }
    }
  }
  return out;
}

}  // namespace eng
