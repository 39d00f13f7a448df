/*
 * Registers the fight HUD class with the platform's component registry.
 */
#include "platform/Registry.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

FC_COMPONENT(UIManager);
