#include "services/SoundManager.h"

#include "platform/Registry.h"

FC_COMPONENT(SoundManager);
