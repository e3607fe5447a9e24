// Result records as script tables. Each table comes from the script's own
// constructor ("CreateBRECT_C", ...); arrays are filled by the script's
// "CreateArrayTable" (four values) and "CreateArrayTableVar" (one table per
// record held). Every intermediate value is stored into its table and popped,
// so a record with many entries costs the stack one slot per entry at most.

#include <lua.hpp>

#include "collision/Collision_CollisionRecords.h"
#include "math/Math_ScriptValues.h"
#include "script/Lua_ScriptCall.h"

namespace Collision2D {

namespace {

// Room for the few temporaries of one field.
void Reserve(lua_State* state, int count) { luaL_checkstack(state, count, "no room for a collision record"); }

// Calls the global constructor in protected mode for one result; leaves the
// table, or nil when there is none, the call fails or returns anything else,
// and returns its index. A script error message is dropped with the result.
int32_t Construct(lua_State* state, const char* constructor) {
    Reserve(state, 3);
    if (!Script::Construct(state, constructor)) lua_pushnil(state);
    return lua_gettop(state);
}

void SetNumber(lua_State* state, int32_t table, const char* key, lua_Number value) {
    Reserve(state, 1);
    lua_pushnumber(state, value);
    lua_setfield(state, table, key);
}

void SetPoint(lua_State* state, int32_t table, const char* key, const Math::Vector2D& p) {
    PushPoint(state, p);
    lua_setfield(state, table, key);
}

// Calls the array function with the target and the `count` values on the top
// of the stack (the target below them), in protected mode, and pops them.
void CallArrayFunction(lua_State* state, const char* function, int32_t count) {
    Reserve(state, 2);
    if (Script::CallGlobal(state, function, count + 1, 0) == Script::CALL_FAILED) lua_pop(state, 1);
}

// A new table filled by "CreateArrayTable" with four values, set at key.
template <class Push>
void SetArray4(lua_State* state, int32_t table, const char* key, Push push) {
    Reserve(state, 8);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    for (int k = 0; k < 4; ++k) push(k);
    CallArrayFunction(state, "CreateArrayTable", 4);
    lua_setfield(state, table, key);
}

void SetPointArray(lua_State* state, int32_t table, const char* key, const Math::Vector2D (&points)[4]) {
    SetArray4(state, table, key, [&](int k) { PushPoint(state, points[k]); });
}

void SetVectorArray(lua_State* state, int32_t table, const char* key, const Math::Vector2D (&vectors)[4]) {
    SetArray4(state, table, key, [&](int k) { PushVector(state, vectors[k]); });
}

void SetIdArray(lua_State* state, int32_t table, const char* key, const int32_t (&ids)[4]) {
    SetArray4(state, table, key, [&](int k) { lua_pushnumber(state, ids[k]); });
}

// A new table holding one record table per record of the list, set at key.
// Up to a few thousand records travel as arguments of "CreateArrayTableVar";
// beyond what a call can take they are stored at 1, 2, 3 ... directly.
template <class Record, class PushRecord>
void SetRecordArray(lua_State* state, int32_t table, const char* key, const std::vector<Record>& records,
                    PushRecord pushRecord) {
    constexpr size_t kMaximumArguments = 4000;
    Reserve(state, 4);
    lua_newtable(state);
    const int32_t array = lua_gettop(state);
    if (records.size() <= kMaximumArguments && lua_checkstack(state, static_cast<int>(records.size()) + 8)) {
        lua_pushvalue(state, array);
        for (const Record& record : records) pushRecord(state, &record);
        CallArrayFunction(state, "CreateArrayTableVar", static_cast<int32_t>(records.size()));
    } else {
        int index = 1;
        for (const Record& record : records) {
            pushRecord(state, &record);
            lua_rawseti(state, array, index++);
        }
    }
    lua_setfield(state, table, key);
}

void SetBase(lua_State* state, int32_t table, const COLLISION_C& record) {
    SetNumber(state, table, "id", record.id);
    SetPoint(state, table, "contactPosition", record.contactPosition);
    SetNumber(state, table, "contactOrientation", record.contactOrientation);
    SetNumber(state, table, "penetrationDistance", record.penetrationDistance);
}

int32_t PushPointContact(lua_State* state, const PointContact* record, const char* constructor) {
    if (!record) return -1;
    const int32_t table = Construct(state, constructor);
    if (!lua_istable(state, table)) return table;
    SetBase(state, table, *record);
    SetPointArray(state, table, "contactPoint", record->contactPoint);
    SetVectorArray(state, table, "normal", record->normal);
    SetNumber(state, table, "numberOfIntersectedPoints", record->numberOfIntersectedPoints);
    SetNumber(state, table, "userId", record->userId);
    SetIdArray(state, table, "myLineSegmentUserId", record->myLineSegmentUserId);
    SetIdArray(state, table, "myCircleUserId", record->myCircleUserId);
    return table;
}

}  // namespace

int32_t PushBRECT_C(lua_State* state, const BRECT_C* record) {
    if (!record) return -1;
    const int32_t table = Construct(state, "CreateBRECT_C");
    if (!lua_istable(state, table)) return table;
    SetNumber(state, table, "id", record->id);
    PushRectangleTable(state, record->rectangleIntersection);
    lua_setfield(state, table, "rectangleIntersection");
    SetPoint(state, table, "contactPosition", record->contactPosition);
    SetNumber(state, table, "contactOrientation", record->contactOrientation);
    return table;
}

int32_t PushCIR_C(lua_State* state, const CIR_C* record) { return PushPointContact(state, record, "CreateCIR_C"); }
int32_t PushLNS_C(lua_State* state, const LNS_C* record) { return PushPointContact(state, record, "CreateLNS_C"); }

int32_t PushDGEO_C(lua_State* state, const DGEO_C* record) {
    if (!record) return -1;
    const int32_t table = Construct(state, "CreateDGEO_C");
    if (!lua_istable(state, table)) return table;
    SetBase(state, table, *record);
    SetRecordArray(state, table, "lineSegments", record->lineSegments, &PushLNS_C);
    SetRecordArray(state, table, "circles", record->circles, &PushCIR_C);
    SetNumber(state, table, "currentLineSegmentsNumber", record->currentLineSegmentsNumber);
    SetNumber(state, table, "currentCirclesNumber", record->currentCirclesNumber);
    SetNumber(state, table, "deltaBuffer", record->deltaBuffer);
    SetNumber(state, table, "buffer_LineSegments", record->buffer_LineSegments);
    SetNumber(state, table, "buffer_Circles", record->buffer_Circles);
    return table;
}

int32_t PushTMAP_C(lua_State* state, const TMAP_C* record) {
    if (!record) return -1;
    const int32_t table = Construct(state, "CreateTMAP_C");
    if (!lua_istable(state, table)) return table;
    SetBase(state, table, *record);
    SetNumber(state, table, "deltaBuffer", record->deltaBuffer);
    SetNumber(state, table, "currentNewIdsNumber", record->currentNewIdsNumber);
    SetNumber(state, table, "currentStaticIdsNumber", record->currentStaticIdsNumber);
    SetNumber(state, table, "buffer_NewIds", record->buffer_NewIds);
    SetNumber(state, table, "buffer_StaticIds", record->buffer_StaticIds);
    SetRecordArray(state, table, "newEntries", record->newEntries, &PushTMAP_DATA);
    SetRecordArray(state, table, "staticEntries", record->staticEntries, &PushTMAP_DATA_BASE);
    return table;
}

namespace {

void SetEntryBase(lua_State* state, int32_t table, const TMAP_DATA_BASE& entry) {
    SetNumber(state, table, "id", entry.id);
    SetNumber(state, table, "cellX", entry.cellX);
    SetNumber(state, table, "cellY", entry.cellY);
    SetNumber(state, table, "collisionSide", entry.collisionSide);
    SetNumber(state, table, "hotSpotIndex", entry.hotSpotIndex);
}

}  // namespace

int32_t PushTMAP_DATA(lua_State* state, const TMAP_DATA* entry) {
    if (!entry) return -1;
    const int32_t table = Construct(state, "CreateTMAP_DATA");
    if (!lua_istable(state, table)) return table;
    SetEntryBase(state, table, *entry);
    SetPoint(state, table, "position", entry->position);
    PushVector(state, entry->normal);
    lua_setfield(state, table, "normal");
    SetNumber(state, table, "zAngle", entry->zAngle);
    return table;
}

int32_t PushTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* entry) {
    if (!entry) return -1;
    const int32_t table = Construct(state, "CreateTMAP_DATA_BASE");
    if (!lua_istable(state, table)) return table;
    SetEntryBase(state, table, *entry);
    return table;
}

}  // namespace Collision2D
