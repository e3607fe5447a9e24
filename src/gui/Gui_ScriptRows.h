#pragma once
// The tables of the control's derived classes repeat the control's rows:
// each is built from its own rows followed by the control's rows it does not
// replace, in the control's order (a private header: it brings in Lua).

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "gui/Gui_Control.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

// The "Control" table, ended by a row without a name. Constant data, so the
// other tables can be built from it during static initialisation.
const Script::MethodRow<Control>* GetControlMethodRows();

// The class's own rows, then every control row whose name is not replaced;
// ended by a row without a name.
template <class T>
std::vector<Script::MethodRow<T>> WithControlRows(std::initializer_list<Script::MethodRow<T>> own,
                                                  std::initializer_list<std::string_view> replaced) {
    std::vector<Script::MethodRow<T>> rows(own);
    for (const Script::MethodRow<Control>* row = GetControlMethodRows(); row->name; ++row) {
        if (std::find(replaced.begin(), replaced.end(), row->name) == replaced.end())
            rows.push_back({row->name, row->binding});
    }
    rows.push_back({nullptr, nullptr});
    return rows;
}

}  // namespace GUI
