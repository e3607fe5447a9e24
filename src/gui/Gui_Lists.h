#pragma once
// The list operations the GUI root and the controls share over their lists
// of controls, counted or not.

#include <algorithm>

#include "core/Core_Object.h"

namespace GUI {

class Control;

inline const Control* EntryOf(const Core::SmartPointer<Control>& entry) { return entry.Get(); }
inline const Control* EntryOf(const Control* entry) { return entry; }

// Whether the list holds the control.
template <class List>
bool Holds(const List& list, const Control* control) {
    return std::any_of(list.begin(), list.end(), [control](const auto& entry) { return EntryOf(entry) == control; });
}

// Removes every occurrence of the control.
template <class List>
void EraseAll(List& list, const Control* control) {
    list.erase(std::remove_if(list.begin(), list.end(), [control](const auto& entry) { return EntryOf(entry) == control; }),
               list.end());
}

}  // namespace GUI
