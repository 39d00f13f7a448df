#pragma once
// The talent rows of a record: the row of talent n at the record's rank (plus `addi`,
// 1 for the next rank), and the total bonus of talent n, the `inc` of its current row
// (0 when there is no row for the rank). The talent panel shows the same rows.
#include "profile/ActorInfo.h"
#include "tables/DataTableManager.h"
#include "tables/ModelTalentGun.h"
#include "tables/ModelTalentHero.h"
#include "tables/ModelTalentPet.h"

namespace talents {

/// The row of talent `id` at rank h.s(id) + addi in `table`; null when there is none.
template <class Row>
const Row* row(const DataTable<Row>& table, int id, const Hero& h, int addi) {
  const int level = h.s(id) + addi;
  for (const Row& r : table)
    if (r.tid == id && r.level == level) return &r;
  return nullptr;
}

inline float gun(int n, const Hero& rec) {
  const ModelTalentGun* r = row(DataTableManager::talentGunTable, n, rec, 0);
  return r ? r->inc : 0;
}
inline float hero(int n, const Hero& rec) {
  const ModelTalentHero* r = row(DataTableManager::talentHeroTable, n, rec, 0);
  return r ? r->inc : 0;
}
inline float pet(int n, const Hero& rec) {
  const ModelTalentPet* r = row(DataTableManager::talentPetTable, n, rec, 0);
  return r ? r->inc : 0;
}

}  // namespace talents
