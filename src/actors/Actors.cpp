#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/MouseControl.h"
#include "actors/ThirdPersonControl.h"
#include "platform/Registry.h"

FC_COMPONENT(GameActor);
FC_COMPONENT(GamePet);
FC_COMPONENT(ThirdPersonControl);
FC_COMPONENT(MouseControl);
