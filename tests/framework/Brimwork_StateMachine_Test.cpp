// State machines stepped on a logging owner: what each step calls and in
// which order, delays and minimum times, nesting, restarts, the saved form
// and cloning.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "framework/Brimwork_StateMachine.h"

namespace {

// An owner whose actions and conditions write what ran into its log.
// Conditions answer true when their letter is in `holding`.
struct Owner {
    std::string tag;
    std::vector<std::string> log;
    std::set<char> holding;

    void Note(const std::string& entry) { log.push_back(tag + entry); }
    bool Condition(char letter) {
        Note(std::string("cond ") + letter);
        return holding.count(letter) != 0;
    }
#define OWNER_ACTIONS(L)                              \
    void Enter##L(float) { Note("enter " #L); }       \
    void Exec##L(float) { Note("exec " #L); }         \
    void Exit##L(float) { Note("exit " #L); }
    OWNER_ACTIONS(A)
    OWNER_ACTIONS(B)
    OWNER_ACTIONS(C)
    OWNER_ACTIONS(P)
    OWNER_ACTIONS(Q)
    OWNER_ACTIONS(N)
#undef OWNER_ACTIONS
    bool CondT(float) { return Condition('T'); }
    bool CondX(float) { return Condition('X'); }
    bool CondY(float) { return Condition('Y'); }
};

using StateBase = Brimwork::StateBase<Owner>;
using State = Brimwork::State<Owner>;
using Machine = Brimwork::StateMachine<Owner>;
using MachinePtr = Core::SmartPointer<Machine>;
using Condition = StateBase::Condition;

struct Actions {
    StateBase::Action enter, exec, exit;
};
#define ACTIONS_OF(L) Actions{&Owner::Enter##L, &Owner::Exec##L, &Owner::Exit##L}

// A state with the three actions of its letter.
Core::SmartPointer<State> MakeState(const char* name, Actions actions, float minimumTime = 0.0f) {
    Core::SmartPointer<State> state(new State(minimumTime));
    state->name = name;
    state->SetEnterAction(actions.enter);
    state->SetExecuteAction(actions.exec);
    state->SetExitAction(actions.exit);
    return state;
}

void AddTransition(StateBase& state, int32_t target, Condition condition, float delay = 0.0f) {
    state.transitions.push_back({target, condition, delay, 0.0f});
}

// A, B and C; A's transitions are set by each case.
MachinePtr ThreeStates(Owner& owner, float minimumTimeOfA, const std::function<void(State&)>& transitionsOfA) {
    auto a = MakeState("A", ACTIONS_OF(A), minimumTimeOfA);
    transitionsOfA(*a);
    Machine::StateList states{a, MakeState("B", ACTIONS_OF(B)), MakeState("C", ACTIONS_OF(C))};
    return MachinePtr(new Machine(states, 0, 0.0f, &owner));
}

// Outer machine: 0 the nested machine N (P, then Q when T holds; N leaves
// for R when Y holds), 1 R (back to N when X holds).
MachinePtr Nested(Owner& owner) {
    auto p = MakeState("P", ACTIONS_OF(P));
    AddTransition(*p, 1, &Owner::CondT);
    Machine::StateList inner{p, MakeState("Q", ACTIONS_OF(Q))};
    Core::SmartPointer<Machine> n(new Machine(inner, 0, 0.0f, &owner));
    n->name = "N";
    n->SetEnterAction(&Owner::EnterN);
    n->SetExitAction(&Owner::ExitN);  // never runs: leaving a machine restarts it
    AddTransition(*n, 1, &Owner::CondY);
    auto r = MakeState("R", ACTIONS_OF(C));
    AddTransition(*r, 0, &Owner::CondX);
    Machine::StateList outer{n, r};
    return MachinePtr(new Machine(outer, 0, 0.0f, &owner));
}

// One step: the conditions that hold in it, and what it must log.
struct Step {
    const char* holding;
    std::vector<std::string> expected;
};

struct StepCase {
    const char* name;
    std::function<MachinePtr(Owner&)> build;
    float dt;
    std::vector<Step> steps;
};

std::string Join(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) out += (out.empty() ? "" : ", ") + entry;
    return out;
}

TEST(Brimwork_StateMachine, EachStepCallsTheActionsAndConditionsInOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::string> execA{"exec A"};
    const StepCase cases[] = {
        {"the first step enters and executes and checks nothing, even with a condition holding",
         [](Owner& o) { return ThreeStates(o, 0.0f, [](State& a) { AddTransition(a, 1, &Owner::CondT); }); }, 0.5f,
         {{"T", {"enter A", "exec A"}}, {"T", {"cond T", "exit A", "enter B", "exec B"}}, {"T", {"exec B"}}}},
        {"a minimum time of 1 at dt 0.25 is reached in the fourth step after entering (equality passes)",
         [](Owner& o) { return ThreeStates(o, 1.0f, [](State& a) { AddTransition(a, 2, &Owner::CondT); }); }, 0.25f,
         {{"T", {"enter A", "exec A"}}, {"T", execA}, {"T", execA}, {"T", execA},
          {"T", {"cond T", "exit A", "enter C", "exec C"}}}},
        {"a NaN minimum time is never reached",
         [nan](Owner& o) { return ThreeStates(o, nan, [](State& a) { AddTransition(a, 1, &Owner::CondT); }); }, 0.25f,
         {{"T", {"enter A", "exec A"}}, {"T", execA}, {"T", execA}}},
        {"delay 0.5 at dt 0.25 fires in the second holding check; one failing check restarts the count",
         [](Owner& o) { return ThreeStates(o, 0.0f, [](State& a) { AddTransition(a, 1, &Owner::CondX, 0.5f); }); },
         0.25f,
         {{"X", {"enter A", "exec A"}},
          {"X", {"cond X", "exec A"}},
          {"", {"cond X", "exec A"}},
          {"X", {"cond X", "exec A"}},
          {"X", {"cond X", "exit A", "enter B", "exec B"}}}},
        {"of two firing transitions the first wins and the second condition is not called",
         [](Owner& o) {
             return ThreeStates(o, 0.0f, [](State& a) {
                 AddTransition(a, 1, &Owner::CondX);
                 AddTransition(a, 2, &Owner::CondY);
             });
         },
         0.1f, {{"XY", {"enter A", "exec A"}}, {"XY", {"cond X", "exit A", "enter B", "exec B"}}}},
        {"a transition still waiting for its delay is called, and the one behind it can fire",
         [](Owner& o) {
             return ThreeStates(o, 0.0f, [](State& a) {
                 AddTransition(a, 1, &Owner::CondX, 1.0f);
                 AddTransition(a, 2, &Owner::CondY);
             });
         },
         0.1f, {{"XY", {"enter A", "exec A"}}, {"XY", {"cond X", "cond Y", "exit A", "enter C", "exec C"}}}},
        {"a nested machine left by its outer one skips its exit action and re-enters its initial state",
         Nested, 0.1f,
         {{"", {"enter N", "enter P", "exec P"}},
          {"T", {"cond Y", "cond T", "exit P", "enter Q", "exec Q"}},
          {"Y", {"cond Y", "enter C", "exec C"}},
          {"X", {"cond X", "exit C", "enter N", "enter P", "exec P"}}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        MachinePtr machine = c.build(owner);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            owner.log.clear();
            owner.holding = std::set<char>(c.steps[i].holding, c.steps[i].holding + std::strlen(c.steps[i].holding));
            machine->Update(c.dt);
            EXPECT_EQ(Join(owner.log), Join(c.steps[i].expected));
        }
    }
}

TEST(Brimwork_StateMachine, TimeAndElapsedTimesFollowTheSteps) {
    Owner owner;
    MachinePtr machine = ThreeStates(owner, 0.0f, [](State& a) {
        AddTransition(a, 1, &Owner::CondX, 1.0f);
        AddTransition(a, 2, &Owner::CondY);
    });
    StateBase* a = machine->GetState(0);
    owner.holding = {'X'};
    machine->Update(0.25f);
    EXPECT_EQ(machine->GetTime(), 0.0f);  // the first step starts the clock at 0
    EXPECT_FALSE(machine->IsFirstRun());
    machine->Update(0.25f);
    machine->Update(0.25f);
    EXPECT_EQ(machine->GetTime(), 0.5f);
    EXPECT_EQ(a->transitions[0].elapsed, 0.5f);
    owner.holding = {'X', 'Y'};
    machine->Update(0.25f);  // Y fires: every transition of A is back at 0
    EXPECT_EQ(machine->GetCurrent(), 2);
    EXPECT_EQ(machine->GetTime(), 0.0f);
    EXPECT_EQ(a->transitions[0].elapsed, 0.0f);
    EXPECT_EQ(a->transitions[1].elapsed, 0.0f);
}

TEST(Brimwork_StateMachine, RestartAndRequestedSwitches) {
    Owner owner;
    MachinePtr machine = ThreeStates(owner, 5.0f, [](State& a) { AddTransition(a, 1, &Owner::CondT, 2.0f); });
    machine->Update(0.5f);
    // A requested switch runs exit, enter and execute without any check,
    // whatever the minimum time.
    machine->RequestState(7);  // outside the list: ignored
    EXPECT_EQ(machine->GetPending(), -1);
    machine->RequestState(2);
    owner.log.clear();
    machine->Update(0.5f);
    EXPECT_EQ(Join(owner.log), "exit A, enter C, exec C");
    EXPECT_EQ(machine->GetCurrent(), 2);
    EXPECT_EQ(machine->GetPending(), -1);

    machine->GetState(0)->transitions[0].elapsed = 1.5f;
    machine->Restart(0.5f);
    EXPECT_EQ(machine->GetCurrent(), 0);
    EXPECT_TRUE(machine->IsFirstRun());
    EXPECT_EQ(machine->GetState(0)->transitions[0].elapsed, 0.0f);
    owner.log.clear();
    machine->Update(0.5f);
    EXPECT_EQ(Join(owner.log), "enter A, exec A");  // no exit of C: a restart is not a switch
    machine->Update(0.5f);

    // Without an owner nothing steps or restarts.
    machine->SetOwner(nullptr);
    owner.log.clear();
    machine->Update(0.5f);
    machine->Restart(0.5f);
    EXPECT_TRUE(owner.log.empty());
    EXPECT_FALSE(machine->IsFirstRun());
    EXPECT_EQ(machine->GetTime(), 0.5f);
}

// The "hitSM" shape: IDLE (to HIT at once when X holds, to IDLE after a
// delay when Y holds) and HIT (minimum time 1, back to IDLE).
MachinePtr HitMachine(Owner& owner) {
    auto idle = MakeState("IDLE", ACTIONS_OF(A));
    AddTransition(*idle, 1, &Owner::CondX);
    AddTransition(*idle, 0, &Owner::CondY, 0.5f);
    auto hit = MakeState("HIT", ACTIONS_OF(B), 1.0f);
    AddTransition(*hit, 0, &Owner::CondT);
    MachinePtr machine(new Machine({idle, hit}, 0, 0.0f, &owner));
    machine->name = "hitSM";
    return machine;
}

std::vector<uint8_t> Saved(Core::Object& object) {
    Core::MemoryFile file;
    object.Save(file);
    const Core::MemoryBuffer& buffer = file.GetBuffer();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

TEST(Brimwork_StateMachine, TheSavedFormHasNoCountsAndRoundTrips) {
    Owner owner;
    MachinePtr machine = HitMachine(owner);
    owner.holding = {'Y'};
    machine->Update(0.25f);
    machine->Update(0.25f);  // IDLE's second transition has held for 0.25 s

    // Item by item, in order: the states' transitions, names and minimum
    // times, then time, current, pending, initial and the first-run flag.
    Core::MemoryFile expected;
    Core::WriteInt32(expected, 1);
    Core::WriteFloat(expected, 0.0f);
    Core::WriteFloat(expected, 0.0f);
    Core::WriteInt32(expected, 0);
    Core::WriteFloat(expected, 0.5f);
    Core::WriteFloat(expected, 0.25f);
    Core::WriteString(expected, "IDLE");
    Core::WriteFloat(expected, 0.0f);
    Core::WriteInt32(expected, 0);
    Core::WriteFloat(expected, 0.0f);
    Core::WriteFloat(expected, 0.0f);
    Core::WriteString(expected, "HIT");
    Core::WriteFloat(expected, 1.0f);
    Core::WriteFloat(expected, 0.25f);
    Core::WriteInt32(expected, 0);
    Core::WriteInt32(expected, -1);
    Core::WriteInt32(expected, 0);
    Core::WriteByte(expected, 0);
    const std::vector<uint8_t> bytes = Saved(*machine);
    EXPECT_EQ(bytes.size(), 76u);
    EXPECT_EQ(bytes, Saved(*machine));  // saving changes nothing
    {
        const Core::MemoryBuffer& b = expected.GetBuffer();
        EXPECT_EQ(bytes, std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()));
    }

    // A machine built the same way takes the running state and goes on as
    // the saved one would; saving it again gives the same bytes.
    Owner other;
    MachinePtr loaded = HitMachine(other);
    loaded->GetState(1)->name = "";  // a saved name replaces the built one
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    loaded->Load(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(Saved(*loaded), bytes);
    EXPECT_EQ(loaded->GetState(1)->name, "HIT");
    other.holding = {'Y'};
    loaded->Update(0.25f);  // the delay completes in this step
    EXPECT_EQ(Join(other.log), "cond X, cond Y, exit A, enter A, exec A");
}

TEST(Brimwork_StateMachine, DamagedSavedDataFailsAndLeavesTheMachineAsItWas) {
    Owner owner;
    MachinePtr source = HitMachine(owner);
    owner.holding = {'X'};
    source->Update(0.5f);
    source->Update(0.5f);  // in HIT
    const std::vector<uint8_t> good = Saved(*source);

    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    auto putInt32 = [](std::vector<uint8_t>& bytes, size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    // Offsets in the 76 bytes: IDLE's transitions at 0 and 12, HIT's at 36,
    // then time 59, current 63, pending 67, initial 71.
    const Damage damages[] = {
        {"cut inside a state", [](std::vector<uint8_t>& b) { b.resize(30); }},
        {"cut before the flag", [](std::vector<uint8_t>& b) { b.resize(75); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"a name longer than the stream", [&](std::vector<uint8_t>& b) { putInt32(b, 24, 1000000); }},
        {"a transition target outside the list", [&](std::vector<uint8_t>& b) { putInt32(b, 12, 2); }},
        {"a negative target", [&](std::vector<uint8_t>& b) { putInt32(b, 36, -1); }},
        {"current outside the list", [&](std::vector<uint8_t>& b) { putInt32(b, 63, 2); }},
        {"pending outside the list", [&](std::vector<uint8_t>& b) { putInt32(b, 67, 5); }},
        {"initial negative", [&](std::vector<uint8_t>& b) { putInt32(b, 71, -3); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        Owner fresh;
        MachinePtr machine = HitMachine(fresh);
        fresh.holding = {'Y'};
        machine->Update(0.25f);
        machine->Update(0.25f);
        const std::vector<uint8_t> before = Saved(*machine);
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        machine->Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(Saved(*machine), before);
        machine->Update(0.25f);  // still steps
    }
}

TEST(Brimwork_StateMachine, AClonedMachineSharesNoStateAndCallsItsNewOwner) {
    Owner first;
    first.tag = "1:";
    MachinePtr source = Nested(first);
    source->Update(0.1f);
    first.holding = {'T'};
    source->Update(0.1f);  // N is in Q
    source->Update(0.1f);  // outer time 0.2

    Owner second;
    second.tag = "2:";
    MachinePtr clone(source->Clone());
    EXPECT_EQ(clone->GetReferenceCount(), 1);
    clone->SetOwner(&second);
    EXPECT_EQ(clone->GetOwner(), &second);
    auto* nested = dynamic_cast<Machine*>(clone->GetState(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetOwner(), &second);  // the whole tree is re-pointed
    EXPECT_EQ(dynamic_cast<Machine*>(source->GetState(0))->GetOwner(), &first);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(clone->GetState(i), source->GetState(i));
        EXPECT_EQ(clone->GetState(i)->name, source->GetState(i)->name);
        EXPECT_EQ(clone->GetState(i)->GetReferenceCount(), 1);
        EXPECT_NE(nested->GetState(i), dynamic_cast<Machine*>(source->GetState(0))->GetState(i));
    }
    EXPECT_EQ(Saved(*clone), Saved(*source));  // same running state
    EXPECT_EQ(clone->name, source->name);

    // The clone goes on from where the source was, on its new owner.
    first.log.clear();
    second.holding = {'Y'};
    clone->Update(0.1f);
    EXPECT_EQ(Join(second.log), "2:cond Y, 2:enter C, 2:exec C");
    EXPECT_TRUE(first.log.empty());
    EXPECT_EQ(nested->GetCurrent(), 0);  // the clone's N restarted, the source's did not
    EXPECT_EQ(dynamic_cast<Machine*>(source->GetState(0))->GetCurrent(), 1);
    EXPECT_EQ(source->GetCurrent(), 0);
}

TEST(Brimwork_StateMachine, AMachineHoldsOneReferencePerStateAndReleasesThem) {
    const int32_t live = Core::Object::GetLiveCount();
    {
        Owner owner;
        Core::SmartPointer<State> a = MakeState("A", ACTIONS_OF(A));
        {
            MachinePtr machine(new Machine({a, MakeState("B", ACTIONS_OF(B))}, 0, 0.0f, &owner));
            EXPECT_EQ(a->GetReferenceCount(), 2);  // the builder's and the machine's
            MachinePtr copy(machine->Clone());
            EXPECT_EQ(a->GetReferenceCount(), 2);  // the copy has its own states
            EXPECT_EQ(Core::Object::GetLiveCount(), live + 6);
        }
        EXPECT_EQ(a->GetReferenceCount(), 1);
    }
    EXPECT_EQ(Core::Object::GetLiveCount(), live);
}

}  // namespace
