#pragma once
// Seam slots: the class-wide std::function members through which one
// subsystem reaches another without including it. Each seam struct declares
// its slots from one list macro, so the declaration, the reset and the
// composition root's completeness check (Wiring, tests/core/WiringTest) can
// never disagree: a slot added to the list and not installed fails the check.
//
//   #define FC_MY_HOOKS(X) X(name, void(int a)) X(other, bool())
//   struct MyHooks { FC_MY_HOOKS(FC_SLOT_DECLARE)
//                    static void reset() { FC_MY_HOOKS(FC_SLOT_CLEAR) }
//                    template <class F> static void forEachSlot(F&& f) { FC_MY_HOOKS(FC_SLOT_VISIT) } };
#include <functional>

#define FC_SLOT_DECLARE(name, sig) static inline std::function<sig> name;
#define FC_SLOT_CLEAR(name, sig) name = nullptr;
/// A slot held by an instance (a struct of hooks kept in one class-wide value).
#define FC_FIELD_DECLARE(name, sig) std::function<sig> name;
/// Calls f(slotName, installed) for one slot (inside forEachSlot, whose visitor is `f`).
#define FC_SLOT_VISIT(name, sig) f(#name, static_cast<bool>(name));
