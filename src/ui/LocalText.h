#pragma once
// Fixed texts of UI labels and the cells of the language chooser.
//
// A LocalText sits on a node with an eng::Label and shows text `id` of the
// localized table in the current language; it registers itself when it starts
// so that DEF::resetLocal() can relabel it after a language change. In files:
//   {"type": "LocalText", "id": 1005}
// A LanGridView is one cell of the menu's language list:
//   {"type": "LanGridView", "name": "Label", "id": 2}   ("name": node path of its label)
#include "platform/Node.h"
#include "platform/Object.h"

namespace eng {
class Label;
}

class LocalText : public eng::Behaviour {
 public:
  /// Text id to show [a row of the local table; a missing id leaves the label as it is].
  int id = 0;

  /// getLL(label, id), then register under the node's identity.
  void start() override;
  /// getLL(label, id).
  void reset();
  /// The label on the same node, or none.
  eng::Label* label() const;
};

class LanGridView : public eng::Behaviour {
 public:
  eng::Ref<eng::Label> name;
  /// Language id of the cell [1..11].
  int id = 0;

  /// The menu panel's language choice (MenuPanelView::selectLan), installed by
  /// core/Wiring.cpp; a click with none installed does nothing.
  static inline void (*selectLan)(int lanId) = nullptr;

  /// id = i; label text = t.
  void setItem(int i, const std::string& t);
  /// selectLan(id).
  void onClick();
};
