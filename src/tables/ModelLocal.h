#pragma once
// One localized text (table "local", keyed by text id); row 1 holds each language's own name.
// The texts view the table's copy of its file (about 4 800 cells, most too
// long for a short string, would each be an allocation): valid while the
// table they were read into, or a copy of it, lives.
#include <string_view>
#include <vector>

#include "tables/DataRow.h"

class ModelLocal : public DataRow<ModelLocal> {
 public:
  static constexpr const char* TABLE = "local";
  int id = 0;  ///< text id
  std::string_view zh;  ///< Chinese (simplified)
  std::string_view en;  ///< English; fallback for empty cells
  std::string_view zh_ft;  ///< Chinese (traditional)
  std::string_view ja;  ///< Japanese
  std::string_view ru;  ///< Russian
  std::string_view sp;  ///< Spanish
  std::string_view pt;  ///< Portuguese
  std::string_view de;  ///< German
  std::string_view it;  ///< Italian
  std::string_view fr;  ///< French
  std::string_view tk;  ///< Turkish

  /// Cell of language `lan` (1 en, 2 zh, 3 zh_ft, 4 ja, 5 ru, 6 sp, 7 pt, 8 de, 9 it, 10 fr, 11 tk);
  /// `en` for any other value.
  std::string_view text(int lan) const {
    switch (lan) {
      case 1: return en;
      case 2: return zh;
      case 3: return zh_ft;
      case 4: return ja;
      case 5: return ru;
      case 6: return sp;
      case 7: return pt;
      case 8: return de;
      case 9: return it;
      case 10: return fr;
      case 11: return tk;
      default: return en;
    }
  }

  static const std::vector<tables::Column<ModelLocal>>& columns() {
    static const std::vector<tables::Column<ModelLocal>> cs = {
        {"id", &ModelLocal::id},
        {"zh", &ModelLocal::zh},
        {"en", &ModelLocal::en},
        {"zh_ft", &ModelLocal::zh_ft},
        {"ja", &ModelLocal::ja},
        {"ru", &ModelLocal::ru},
        {"sp", &ModelLocal::sp},
        {"pt", &ModelLocal::pt},
        {"de", &ModelLocal::de},
        {"it", &ModelLocal::it},
        {"fr", &ModelLocal::fr},
        {"tk", &ModelLocal::tk},
    };
    return cs;
  }
};
