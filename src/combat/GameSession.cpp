#include "combat/GameSession.h"

#include "actors/GameActor.h"

float GameSession::disFromActor(eng::Node* g) {
  GameActor* a = actor.get();
  if (!a || !g) return 0;
  return eng::distance(g->position(), a->node()->position());
}
