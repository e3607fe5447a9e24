#pragma once
// What a control hands to those who listen to its events: the mouse event of
// the four mouse events, and the callback objects kept in a control's event
// lists, each calling one member function of one object.

#include <cstdint>
#include <memory>
#include <vector>

namespace GUI {

class Control;

// Buttons as a mouse event names them.
enum MouseButtonCode : int32_t {
    MOUSE_EVENT_LEFT = 0,
    MOUSE_EVENT_MIDDLE = 1,
    MOUSE_EVENT_RIGHT = 2,
    MOUSE_EVENT_NONE = 3,
};

struct MouseEvent {
    int32_t button = MOUSE_EVENT_NONE;
    int32_t reservedA = 0;  // never set by the GUI
    int32_t reservedB = 0;  // never set by the GUI
    float x = 0.0f;
    float y = 0.0f;
};

// The thirteen event lists of a control, in the order of its event operations.
enum EventKind : int32_t {
    EVENT_CLICK = 0,
    EVENT_DOUBLE_CLICK,
    EVENT_RESERVED_1,
    EVENT_AFTER_CLICK,
    EVENT_AFTER_DOUBLE_CLICK,
    EVENT_MOUSE_ENTER,
    EVENT_MOUSE_HOVER,
    EVENT_MOUSE_LEAVE,
    EVENT_MOUSE_MOVE,
    EVENT_MOUSE_UP,
    EVENT_MOUSE_DOWN,
    EVENT_RESERVED_2,
    EVENT_RESIZE,
    EVENT_COUNT
};

// A callback: invoked with the control that raises the event, and the mouse
// event for the four mouse events (null for the others).
template <class Sender>
class MemberFunctionBase1Param {
public:
    virtual ~MemberFunctionBase1Param() = default;
    virtual void Invoke(Sender sender, const MouseEvent* event) = 0;
};

// Calls function on object.
template <class Target, class Sender>
class MemberFunction1Param : public MemberFunctionBase1Param<Sender> {
public:
    using Function = void (Target::*)(Sender sender, const MouseEvent* event);

    MemberFunction1Param(Target* targetObject, Function targetFunction)
        : object(targetObject), function(targetFunction) {}
    void Invoke(Sender sender, const MouseEvent* event) override { (object->*function)(sender, event); }

    Target* object;
    Function function;
};

using EventHandler = MemberFunctionBase1Param<Control*>;
using EventList = std::vector<std::unique_ptr<EventHandler>>;

// Appends a callback of function on object to the list, unless the list
// already holds that very callback: hooking a handler again (as a load does)
// must not make it run twice. Nothing for a null object or function.
template <class Target>
void AddEventHandler(EventList& list, Target* object, typename MemberFunction1Param<Target, Control*>::Function function) {
    using Callback = MemberFunction1Param<Target, Control*>;
    if (!object || !function) return;
    for (const auto& handler : list) {
        const auto* callback = dynamic_cast<const Callback*>(handler.get());
        if (callback && callback->object == object && callback->function == function) return;
    }
    list.push_back(std::make_unique<Callback>(object, function));
}

}  // namespace GUI
