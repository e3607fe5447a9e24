#pragma once
// The game objects' state machines as data: a table of states (name,
// minimum time, enter, execute and exit actions) and a table of transitions
// (from, condition, delay, to) make one machine. The tables live inside a
// member function of the owner class, where its private actions are in
// reach. Also the clone step every owner repeats: a deep copy pointed at
// the new owner.

#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "framework/Brimwork_StateMachine.h"

namespace GameMachines {

template <class Owner>
using Machine = Brimwork::StateMachine<Owner>;
template <class Owner>
using MachinePointer = Core::SmartPointer<Brimwork::StateMachine<Owner>>;

template <class Owner>
struct StateRow {
    const char* name;
    float minimumTime;
    typename Brimwork::StateBase<Owner>::Action enter = nullptr;
    typename Brimwork::StateBase<Owner>::Action execute = nullptr;
    typename Brimwork::StateBase<Owner>::Action exit = nullptr;
};

template <class Owner>
struct TransitionRow {
    int32_t from;
    typename Brimwork::StateBase<Owner>::Condition condition;
    float delay;
    int32_t to;
};

// A machine with minimum time 0 and reference count 0. Transitions are
// appended to their state's list in table order, which is the order in
// which the state checks them.
template <class Owner, size_t StateCount, size_t TransitionCount>
Machine<Owner>* Build(const StateRow<Owner> (&states)[StateCount],
                      const TransitionRow<Owner> (&transitions)[TransitionCount], int32_t initial, Owner* owner) {
    typename Machine<Owner>::StateList list;
    list.reserve(StateCount);
    for (const StateRow<Owner>& row : states) {
        auto* state = CORE_NEW Brimwork::State<Owner>(row.minimumTime);
        state->name = row.name;
        state->SetEnterAction(row.enter);
        state->SetExecuteAction(row.execute);
        state->SetExitAction(row.exit);
        list.emplace_back(state);
    }
    for (const TransitionRow<Owner>& row : transitions)
        list[static_cast<size_t>(row.from)]->transitions.push_back({row.to, row.condition, row.delay, 0.0f});
    return CORE_NEW Machine<Owner>(list, initial, 0.0f, owner);
}

// The clone's copy of a machine, owned by the clone; null for null.
template <class Owner>
Machine<Owner>* CloneFor(const MachinePointer<Owner>& machine, Owner* owner) {
    if (!machine) return nullptr;
    Machine<Owner>* copy = machine->Clone();
    copy->SetOwner(owner);
    return copy;
}

// Saves (loads) each machine in turn; a missing one is skipped.
template <class... Owners>
void SaveAll(Core::File& file, const MachinePointer<Owners>&... machines) {
    ((machines ? machines->Save(file) : void()), ...);
}
template <class... Owners>
void LoadAll(Core::File& file, const MachinePointer<Owners>&... machines) {
    ((machines ? machines->Load(file) : void()), ...);
}

// The name of a machine's current state; empty without one.
template <class Owner>
const char* CurrentStateName(const MachinePointer<Owner>& machine) {
    if (!machine) return "";
    const Brimwork::StateBase<Owner>* state = machine->GetState(machine->GetCurrent());
    return state ? state->name.c_str() : "";
}

}  // namespace GameMachines
