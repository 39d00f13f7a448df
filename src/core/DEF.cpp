/*
 * Stateless helpers that draw random numbers, set layers down a node tree and wrap names in
 * rich-text colour tags.
 */
#include "core/DEF.h"

#include "platform/Node.h"
#include "platform/Random.h"

int DEF::randomInt(float min, float max) {
  if (min == max) return int(min);
  // Floor keeps negative ranges even: -2 to 1 yields -2, -1 or 0, where a plain cast would favour
  // 0.
  return int(std::floor(eng::Random::range(min, max)));
}

float DEF::random(float min, float max) {
  if (min >= max) return max;
  // Closed range: the top value may come out, as the rule allows.
  return float(min + (double(max) - double(min)) * eng::Random::value01() * (1.0 + 1e-12));
}

void DEF::ChangeLayer(eng::Node* trans, int la) {
  if (!trans) return;
  trans->setLayer(la);
  for (size_t i = 0; i < trans->childCount(); ++i) ChangeLayer(trans->child(i), la);
}

std::string DEF::getQualityString(const std::string& name, int q) {
  static const char* tags[] = {"<color=#DBD1BBF>", "<color=#49F456>", "<color=#4B96DF>",
                               "<color=#C95BE1>",  "<color=#F2DCA4>", "<color=#F28D32>"};
  // A q outside 0 to 5 falls back to white.
  const char* tag = (q >= 0 && q <= 5) ? tags[q] : "<color=#FFFFFF>";
  return tag + name + "</color>";
}
