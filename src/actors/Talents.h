#pragma once
// The total bonus of talent n of a record: the `inc` of its current talent row
// (TalentCellView's lookup), 0 when there is no row for the rank.
#include "profile/ActorInfo.h"
#include "tables/ModelTalentGun.h"
#include "tables/ModelTalentHero.h"
#include "tables/ModelTalentPet.h"
#include "ui/TalentPanelView.h"

namespace talents {

inline float gun(int n, const Hero& rec) {
  const ModelTalentGun* r = TalentCellView::getCurModelTalentGun(n, rec, 0);
  return r ? r->inc : 0;
}
inline float hero(int n, const Hero& rec) {
  const ModelTalentHero* r = TalentCellView::getCurModelTalentHero(n, rec, 0);
  return r ? r->inc : 0;
}
inline float pet(int n, const Hero& rec) {
  const ModelTalentPet* r = TalentCellView::getCurModelTalentPet(n, rec, 0);
  return r ? r->inc : 0;
}

}  // namespace talents
