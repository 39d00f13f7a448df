#pragma once
// Runs one callback of a component and logs (instead of throwing on) an error,
// so one faulty behaviour never stops the frame for the others.
#include <exception>
#include <typeinfo>

#include "platform/Log.h"
#include "platform/Node.h"

namespace eng::detail {

template <class F>
void guardedCall(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    logError("ENGINE", what, " of ", c->typeName().empty() ? typeid(*c).name() : c->typeName(), " on '",
             c->node() ? c->node()->name : "?", "' failed: ", e.what());
  }
}

}  // namespace eng::detail
