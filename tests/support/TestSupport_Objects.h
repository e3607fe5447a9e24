#pragma once
// Engine objects held by a test: a std::unique_ptr that gives its reference
// back instead of deleting, for objects made with a count of one.

#include <memory>

#include "core/Core_Object.h"

namespace TestSupport {

struct ReleaseObject {
    void operator()(Core::Object* object) const { object->ReleaseReference(); }
};

template <class T>
using ObjectPtr = std::unique_ptr<T, ReleaseObject>;

}  // namespace TestSupport
