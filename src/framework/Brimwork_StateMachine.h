#pragma once
// Hierarchical, timed state machines over an owner class. A machine holds
// named states, each with enter, execute and exit actions, a minimum time
// and an ordered list of transitions guarded by the owner's conditions and
// delays; a machine is itself a state and can serve as one of another
// machine. Every action and condition is a member function of the owner,
// called on the owner with the frame time in seconds.
//
// An owner builds its machines in its constructor, steps each once per
// update with Update(dt), forwards its Save and Load to them and, when it is
// cloned, clones them and re-points the copies with SetOwner.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Brimwork {

template <class Owner>
class StateMachine;

// What states and machines share: the transitions, the name, the enter and
// exit actions and the minimum time.
template <class Owner>
class StateBase : public Core::Object {
public:
    // Owner actions: their result, if any, is of no interest.
    using Action = void (Owner::*)(float dt);
    using Condition = bool (Owner::*)(float dt);

    struct Transition {
        // Index of the state to switch to, in the enclosing machine's list.
        int32_t target = 0;
        Condition condition = nullptr;
        // How long the condition must hold, checked without a break, before
        // the transition fires; 0 fires at the first check in which it holds.
        float delay = 0.0f;
        // How long it has held so far.
        float elapsed = 0.0f;
    };

    ~StateBase() override = default;

    // Transitions, name and minimum time; no count is written, so the
    // loading object must have the same transitions.
    void Save(Core::File& file) override;
    // Reads what Save wrote into this object. A short or damaged stream
    // fails and leaves the object as it was.
    void Load(Core::File& file) override;

    virtual void SetEnterAction(Action action) { m_enterAction = action; }
    virtual void SetExitAction(Action action) { m_exitAction = action; }
    // A copy with reference count 0; a machine's copy is deep.
    virtual StateBase* Clone() const = 0;
    // Zeroes every transition's elapsed time.
    virtual void Reset(Owner* owner, float dt);
    virtual void Execute(Owner* owner, float dt) = 0;
    virtual void Enter(Owner* owner, float dt) { Run(m_enterAction, owner, dt); }
    virtual void Exit(Owner* owner, float dt) { Run(m_exitAction, owner, dt); }
    // The target of the first transition that fires in this check, or -1.
    virtual int32_t CheckTransitions(Owner* owner, float dt);

    float GetMinimumTime() const { return m_minimumTime; }
    void SetMinimumTime(float seconds) { m_minimumTime = seconds; }
    Action GetEnterAction() const { return m_enterAction; }
    Action GetExitAction() const { return m_exitAction; }

    // Filled by the builder: transitions are checked in list order.
    std::vector<Transition> transitions;
    Core::String name;

protected:
    explicit StateBase(float minimumTime) : m_minimumTime(minimumTime) {}
    StateBase(const StateBase&) = default;
    StateBase& operator=(const StateBase&) = delete;

    static void Run(Action action, Owner* owner, float dt) {
        if (action && owner) (owner->*action)(dt);
    }

    // Loading goes in three steps, so that a damaged stream changes
    // nothing: every value is read into a form shaped like the object, the
    // form is checked against the object, then applied.
    struct Form {
        std::vector<Transition> transitions;
        Core::String name;
        float minimumTime = 0.0f;
        // A machine's part.
        std::vector<Form> states;
        float time = 0.0f;
        int32_t current = 0;
        int32_t pending = -1;
        int32_t initial = 0;
        bool firstRun = false;
    };
    // False when the stream ran short.
    virtual bool ReadForm(Core::File& file, Form& form) const;
    // Whether the values fit: transition targets inside the enclosing
    // machine's list of stateCount (not checked when it is -1).
    virtual bool IsValidForm(const Form& form, int32_t stateCount) const;
    virtual void ApplyForm(const Form& form);

private:
    Action m_enterAction = nullptr;
    Action m_exitAction = nullptr;
    float m_minimumTime = 0.0f;

    friend class StateMachine<Owner>;
};

// A leaf state: it adds the execute action, run on every step of the
// machine while the state is current.
template <class Owner>
class State : public StateBase<Owner> {
public:
    using typename StateBase<Owner>::Action;

    // No transitions, no name, no actions.
    explicit State(float minimumTime = 0.0f) : StateBase<Owner>(minimumTime) {}
    State(const State&) = default;

    State* Clone() const override { return CORE_NEW State(*this); }
    void Execute(Owner* owner, float dt) override { StateBase<Owner>::Run(m_executeAction, owner, dt); }
    virtual void SetExecuteAction(Action action) { m_executeAction = action; }
    Action GetExecuteAction() const { return m_executeAction; }

private:
    Action m_executeAction = nullptr;
};

// A machine: one step runs the current state, checks its transitions once
// its minimum time has passed and switches (exit, enter, execute in the same
// step). Used as a state of another machine, it restarts whenever the outer
// machine leaves it.
template <class Owner>
class StateMachine : public StateBase<Owner> {
public:
    using Base = StateBase<Owner>;
    using StateList = std::vector<Core::SmartPointer<Base>>;

    // Holds its own reference to each state; current = initial, no pending
    // switch, time 0, and the first step enters the initial state. The
    // states and the initial index must be valid: the builders make them.
    StateMachine(const StateList& states, int32_t initial, float minimumTime, Owner* owner)
        : Base(minimumTime), m_states(states), m_owner(owner), m_current(initial), m_initial(initial) {}
    // A deep copy: every state is cloned, the running state and the owner
    // pointer are kept.
    StateMachine(const StateMachine& other);
    // Releases the states in list order.
    ~StateMachine() override;

    // The states, then the running state: time, current, pending, initial,
    // first run. The machine's own transitions, name and minimum time are
    // not written.
    void Save(Core::File& file) override;

    StateMachine* Clone() const override { return CORE_NEW StateMachine(*this); }
    // Back to the initial state, entered again at the next step; every
    // state restarts (nested machines fully). The machine's own transitions
    // keep their elapsed times.
    void Reset(Owner* owner, float dt) override;
    // One step; see the header comment.
    void Execute(Owner* owner, float dt) override;
    // Leaving a machine restarts it; its exit action never runs.
    void Exit(Owner* owner, float dt) override { Reset(owner, dt); }

    // One step on the machine's owner; nothing without one.
    virtual void Update(float dt) {
        if (m_owner) Execute(m_owner, dt);
    }
    // A restart on the machine's owner; nothing without one.
    virtual void Restart(float dt) {
        if (m_owner) Reset(m_owner, dt);
    }

    // Points this machine and every machine nested in it at the owner.
    void SetOwner(Owner* owner);
    Owner* GetOwner() const { return m_owner; }

    // Asks for a switch at the next step, which then runs exit, enter and
    // execute without checking transitions. An index outside the list is
    // ignored.
    void RequestState(int32_t index) {
        if (index >= 0 && index < GetStateCount()) m_pending = index;
    }

    int32_t GetStateCount() const { return static_cast<int32_t>(m_states.size()); }
    // The state at index, or null.
    Base* GetState(int32_t index) const {
        return index >= 0 && index < GetStateCount() ? m_states[static_cast<size_t>(index)].Get() : nullptr;
    }
    int32_t GetCurrent() const { return m_current; }
    int32_t GetPending() const { return m_pending; }
    int32_t GetInitial() const { return m_initial; }
    float GetTime() const { return m_time; }
    bool IsFirstRun() const { return m_firstRun; }

protected:
    using typename Base::Form;
    bool ReadForm(Core::File& file, Form& form) const override;
    bool IsValidForm(const Form& form, int32_t stateCount) const override;
    void ApplyForm(const Form& form) override;

private:
    bool IsIndex(int32_t index) const { return index >= 0 && index < GetStateCount(); }

    StateList m_states;
    // Not a reference: the owner holds the machine and outlives it.
    Owner* m_owner = nullptr;
    float m_time = 0.0f;
    int32_t m_current = 0;
    int32_t m_pending = -1;
    int32_t m_initial = 0;
    bool m_firstRun = true;
};

// ------------------------------------------------------------------ StateBase

template <class Owner>
void StateBase<Owner>::Save(Core::File& file) {
    for (const Transition& transition : transitions) {
        Core::WriteInt32(file, transition.target);
        Core::WriteFloat(file, transition.delay);
        Core::WriteFloat(file, transition.elapsed);
    }
    Core::WriteString(file, name);
    Core::WriteFloat(file, m_minimumTime);
}

template <class Owner>
void StateBase<Owner>::Load(Core::File& file) {
    Form form;
    if (file.HasFailed() || !ReadForm(file, form) || !IsValidForm(form, -1)) {
        file.SetFailed();
        return;
    }
    ApplyForm(form);
}

template <class Owner>
bool StateBase<Owner>::ReadForm(Core::File& file, Form& form) const {
    form.transitions = transitions;
    for (Transition& transition : form.transitions) {
        Core::ReadInt32(file, transition.target);
        Core::ReadFloat(file, transition.delay);
        Core::ReadFloat(file, transition.elapsed);
    }
    // A saved name of length 0 leaves the name as it is.
    form.name = name;
    Core::ReadString(file, form.name);
    form.minimumTime = m_minimumTime;
    Core::ReadFloat(file, form.minimumTime);
    return !file.HasFailed();
}

template <class Owner>
bool StateBase<Owner>::IsValidForm(const Form& form, int32_t stateCount) const {
    if (form.transitions.size() != transitions.size()) return false;
    if (stateCount < 0) return true;
    for (const Transition& transition : form.transitions)
        if (transition.target < 0 || transition.target >= stateCount) return false;
    return true;
}

template <class Owner>
void StateBase<Owner>::ApplyForm(const Form& form) {
    transitions = form.transitions;
    name = form.name;
    m_minimumTime = form.minimumTime;
}

template <class Owner>
void StateBase<Owner>::Reset(Owner* owner, float dt) {
    (void)owner;
    (void)dt;
    for (Transition& transition : transitions) transition.elapsed = 0.0f;
}

template <class Owner>
int32_t StateBase<Owner>::CheckTransitions(Owner* owner, float dt) {
    // The length is read anew before each transition, and each entry after
    // its condition has run: a condition may change the list.
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Condition condition = transitions[i].condition;
        const bool holds = condition && owner && (owner->*condition)(dt);
        if (i >= transitions.size()) break;
        Transition& transition = transitions[i];
        if (!holds) {
            transition.elapsed = 0.0f;
            continue;
        }
        transition.elapsed = transition.elapsed + dt;
        if (transition.delay <= transition.elapsed) {
            const int32_t target = transition.target;
            transition.elapsed = 0.0f;
            Reset(owner, dt);
            return target;
        }
    }
    return -1;
}

// --------------------------------------------------------------- StateMachine

template <class Owner>
StateMachine<Owner>::StateMachine(const StateMachine& other)
    : Base(other),
      m_owner(other.m_owner),
      m_time(other.m_time),
      m_current(other.m_current),
      m_pending(other.m_pending),
      m_initial(other.m_initial),
      m_firstRun(other.m_firstRun) {
    m_states.reserve(other.m_states.size());
    for (const auto& state : other.m_states) m_states.emplace_back(state ? state->Clone() : nullptr);
}

template <class Owner>
StateMachine<Owner>::~StateMachine() {
    for (auto& state : m_states) state.Release();
}

template <class Owner>
void StateMachine<Owner>::SetOwner(Owner* owner) {
    m_owner = owner;
    for (auto& state : m_states)
        if (auto* nested = dynamic_cast<StateMachine*>(state.Get())) nested->SetOwner(owner);
}

template <class Owner>
void StateMachine<Owner>::Reset(Owner* owner, float dt) {
    m_time = 0.0f;
    m_current = m_initial;
    m_firstRun = true;
    m_pending = -1;
    for (auto& state : m_states)
        if (state) state->Reset(owner, dt);
}

template <class Owner>
void StateMachine<Owner>::Execute(Owner* owner, float dt) {
    // The builders guarantee valid indices; a machine without states, or
    // one whose index went astray, does nothing rather than read outside
    // its list.
    Base* state = GetState(m_current);
    if (!state) return;
    if (m_firstRun) {
        m_time = 0.0f;
        m_firstRun = false;
        state->Enter(owner, dt);
        state->Execute(owner, dt);
        return;
    }
    if (m_pending != -1) {
        Base* next = GetState(m_pending);
        if (!next) {
            m_pending = -1;
            return;
        }
        m_time = 0.0f;
        state->Exit(owner, dt);
        m_current = m_pending;
        next->Enter(owner, dt);
        next->Execute(owner, dt);
        m_pending = -1;
        return;
    }
    m_time = m_time + dt;
    // A NaN minimum time never passes.
    if (state->GetMinimumTime() <= m_time) {
        const int32_t target = state->CheckTransitions(owner, dt);
        Base* next = GetState(target);
        if (next) {
            m_time = 0.0f;
            state->Exit(owner, dt);
            m_current = target;
            next->Enter(owner, dt);
            state = next;
        }
    }
    state->Execute(owner, dt);
}

template <class Owner>
void StateMachine<Owner>::Save(Core::File& file) {
    for (auto& state : m_states)
        if (state) state->Save(file);
    Core::WriteFloat(file, m_time);
    Core::WriteInt32(file, m_current);
    Core::WriteInt32(file, m_pending);
    Core::WriteInt32(file, m_initial);
    Core::WriteBool(file, m_firstRun);
}

template <class Owner>
bool StateMachine<Owner>::ReadForm(Core::File& file, Form& form) const {
    form.states.resize(m_states.size());
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i] && !m_states[i]->ReadForm(file, form.states[i])) return false;
    form.time = m_time;
    form.current = m_current;
    form.pending = m_pending;
    form.initial = m_initial;
    form.firstRun = m_firstRun;
    Core::ReadFloat(file, form.time);
    Core::ReadInt32(file, form.current);
    Core::ReadInt32(file, form.pending);
    Core::ReadInt32(file, form.initial);
    Core::ReadBool(file, form.firstRun);
    return !file.HasFailed();
}

template <class Owner>
bool StateMachine<Owner>::IsValidForm(const Form& form, int32_t stateCount) const {
    (void)stateCount;  // a machine's own transitions are not part of its form
    if (form.states.size() != m_states.size()) return false;
    if (!IsIndex(form.current) || !IsIndex(form.initial)) return false;
    if (form.pending != -1 && !IsIndex(form.pending)) return false;
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i] && !m_states[i]->IsValidForm(form.states[i], GetStateCount())) return false;
    return true;
}

template <class Owner>
void StateMachine<Owner>::ApplyForm(const Form& form) {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i]) m_states[i]->ApplyForm(form.states[i]);
    m_time = form.time;
    m_current = form.current;
    m_pending = form.pending;
    m_initial = form.initial;
    m_firstRun = form.firstRun;
}

}  // namespace Brimwork
