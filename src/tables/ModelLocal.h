#pragma once
// One localized text (table "local", keyed by text id); row 1 holds each language's own name.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelLocal : public DataRow<ModelLocal> {
 public:
  static constexpr const char* TABLE = "local";
  int id = 0;  ///< text id
  std::string zh;  ///< Chinese (simplified)
  std::string en;  ///< English; fallback for empty cells
  std::string zh_ft;  ///< Chinese (traditional)
  std::string ja;  ///< Japanese
  std::string ru;  ///< Russian
  std::string sp;  ///< Spanish
  std::string pt;  ///< Portuguese
  std::string de;  ///< German
  std::string it;  ///< Italian
  std::string fr;  ///< French
  std::string tk;  ///< Turkish

  /// Cell of language `lan` (1 en, 2 zh, 3 zh_ft, 4 ja, 5 ru, 6 sp, 7 pt, 8 de, 9 it, 10 fr, 11 tk);
  /// `en` for any other value.
  const std::string& text(int lan) const {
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
