// LocalText and LanGridView: the widget side of the localization helpers.
#include "ui/LocalText.h"

#include "core/DEF.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"

// The current id is passed as the default, so an entry without the field keeps 0.
FC_COMPONENT(LocalText, [](LocalText& c, const eng::Fields& f) { c.id = f.getInt("id", c.id); });
FC_COMPONENT(LanGridView, [](LanGridView& c, const eng::Fields& f) {
  c.id = f.getInt("id", c.id);
  f.ref("name", c.name);
});
FC_UI_HANDLER(LanGridView, onClick);

eng::Label* LocalText::label() const { return getComponent<eng::Label>(); }

void LocalText::start() {
  DEF::getLL(label(), id);
  // The key is the node's identity, so two labels showing the same text id register separately.
  DEF::regLocal(static_cast<long long>(node()->id()), this);
}

void LocalText::reset() { DEF::getLL(label(), id); }

void LanGridView::setItem(int i, const std::string& t) {
  id = i;
  // A cell without a label still takes its id, so it stays clickable.
  if (name) name->text = t;
}

void LanGridView::onClick() {
  if (selectLan) selectLan(id);
}
