#pragma once
// A class-level value that belongs to the run: it reads and assigns like a field of type T but lives in
// the current context (a slot per Tag), so a restart or a test's fresh context starts at `initial`.
//   static eng::RunValue<struct LastPickTag, int, -1> lastPick;   ...   lastPick = 3; int n = lastPick;
#include "engine/core/context.h"

namespace eng {

template <class Tag, class T, T initial = T{}>
class RunValue {
public:
    operator T() const { return context().slot<Slot>().value; }
    RunValue& operator=(T value) {
        context().slot<Slot>().value = value;
        return *this;
    }

private:
    struct Slot {
        T value = initial;
    };
};

}  // namespace eng
