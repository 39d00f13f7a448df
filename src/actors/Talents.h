#pragma once
// The total bonus of a talent: the `inc` of the first row of the kind's talent
// table (file order) with `tid` n and `level` = the record's rank in talent n.
// No such row (rank 0 without a row, or an unloaded table) gives 0.
#include "profile/ActorInfo.h"
#include "tables/DataTableManager.h"

namespace talents {

template <class Row>
float inc(const DataTable<Row>& table, int n, const Hero& rec) {
  const int rank = rec.s(n);
  for (const Row& r : table)
    if (r.tid == n && r.level == rank) return r.inc;
  return 0;
}

inline float gun(int n, const Hero& rec) { return inc(DataTableManager::talentGunTable, n, rec); }
inline float hero(int n, const Hero& rec) { return inc(DataTableManager::talentHeroTable, n, rec); }
inline float pet(int n, const Hero& rec) { return inc(DataTableManager::talentPetTable, n, rec); }

}  // namespace talents
