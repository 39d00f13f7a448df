#pragma once
// One line of a dialog: who speaks, what, and what it records.
#include <string>
#include <vector>

#include "profile/ActorInfo.h"

struct Talk {
  int id = 0;              ///< speaker (NpcDialogPanel::NPC_*; 0 is the player)
  std::string msg;         ///< the text shown (speaker prefix included)
  std::vector<Item> l;     ///< rewards attached to the line (not handed out by the player)
  int eventId = -1;        ///< story event recorded when the line shows; -1 none
  int funcId = 0;          ///< 0 a spoken line; 1 back to fight mode; 2, 3 end the dialog

  Talk() = default;
  Talk(int speaker, std::string text) : id(speaker), msg(std::move(text)) {}
  Talk(int speaker, std::string text, std::vector<Item> items, int event)
      : id(speaker), msg(std::move(text)), l(std::move(items)), eventId(event) {}
  /// A control line.
  static Talk control(int func) {
    Talk t;
    t.funcId = func;
    return t;
  }
};
