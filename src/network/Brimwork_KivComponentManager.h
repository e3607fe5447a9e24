#pragma once
// The network components of a game object: a list a networked object is
// given when its components are initialised. Nothing fills it yet; it keeps
// the place where per-object network parts will hang.

#include <vector>

#include "core/Core_Object.h"

namespace Brimwork {

class KivComponentManager : public Core::Object {
public:
    const char* GetClassName() const override { return "Brimwork::KivComponentManager"; }
    const std::vector<Core::SmartPointer<Core::Object>>& GetComponents() const { return m_components; }

private:
    std::vector<Core::SmartPointer<Core::Object>> m_components;
};

}  // namespace Brimwork
