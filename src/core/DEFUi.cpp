// The UI hit test behind DEF: touches over the UI do not steer the hero.
#include "core/DEF.h"
#include "platform/UISystem.h"

bool DEF::IsPointerOverUI(eng::Vec2 p) { return eng::UISystem::isPointerOverUI(p); }
