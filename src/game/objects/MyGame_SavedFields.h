#pragma once
// The game's own fields in a saved game: a class writes the plain values it
// goes on with after its framework block and its machines, and reads them
// back in the same order. A read takes the values only when all of them
// came whole, so a short stream leaves the object's fields as they were.
// A class with numbers among its fields reads them with their ranges, from
// the one table of them (MyGame_SavedRanges.h): a value outside its range
// is one the game never gives the field, and fails the stream.

#include <concepts>
#include <cstdint>
#include <tuple>
#include <utility>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace SavedFields {

inline void Write(Core::File& file, int32_t value) { Core::WriteInt32(file, value); }
inline void Write(Core::File& file, float value) { Core::WriteFloat(file, value); }
inline void Write(Core::File& file, bool value) { Core::WriteBool(file, value); }
inline void Write(Core::File& file, const Core::String& value) { Core::WriteString(file, value); }

inline void Read(Core::File& file, int32_t& value) { Core::ReadInt32(file, value); }
inline void Read(Core::File& file, float& value) { Core::ReadFloat(file, value); }
inline void Read(Core::File& file, bool& value) { Core::ReadBool(file, value); }
inline void Read(Core::File& file, Core::String& value) { Core::ReadString(file, value); }

// The values a field takes in a running game, both ends included. A NaN
// lies in no range.
template <class T>
struct Range {
    T low;
    T high;
    template <std::same_as<T> V>
    constexpr bool Holds(V value) const {
        return value >= low && value <= high;
    }
};

// A field every value of which the game can hold: a flag, a name.
struct AnyValue {
    template <class V>
    constexpr bool Holds(const V&) const {
        return true;
    }
};
inline constexpr AnyValue ANY{};

// A range's check on its own, for a number a class reads outside its list
// of fields: false (and the stream failed) when the value lies outside.
template <class T, class V>
bool Check(Core::File& file, const T& range, const V& value) {
    if (range.Holds(value)) return true;
    file.SetFailed();
    return false;
}

// The fields as a class lists them once, with std::tie.
template <class... Fields>
void Save(Core::File& file, const std::tuple<Fields&...>& fields) {
    std::apply([&file](const auto&... value) { (Write(file, value), ...); }, fields);
}

// With one range per field, in the fields' order: the values are taken
// only when every one lies in its range.
template <class... Fields, class... Ranges>
void Load(Core::File& file, std::tuple<Fields&...> fields, const std::tuple<Ranges...>& ranges) {
    static_assert(sizeof...(Fields) == sizeof...(Ranges), "one range per field");
    if (file.HasFailed()) return;
    std::tuple<Fields...> read{};
    std::apply([&file](auto&... value) { (Read(file, value), ...); }, read);
    if (file.HasFailed()) return;
    const bool held = [&]<size_t... I>(std::index_sequence<I...>) {
        return (std::get<I>(ranges).Holds(std::get<I>(read)) && ...);
    }(std::index_sequence_for<Fields...>{});
    if (!held) {
        file.SetFailed();
        return;
    }
    fields = read;
}

// Fields whose every value the game can hold.
template <class Field>
using AnyValueFor = AnyValue;

template <class... Fields>
void Load(Core::File& file, std::tuple<Fields&...> fields) {
    Load(file, fields, std::tuple<AnyValueFor<Fields>...>{});
}

// An object the class holds a reference to, as an object reference: it is
// one of the level's own objects, written in full where its layer wrote it.
template <class T>
void SaveObject(Core::File& file, const Core::SmartPointer<T>& object) {
    Core::WriteObjectPointer(file, object);
}

template <class T>
void LoadObject(Core::File& file, Core::SmartPointer<T>& object) {
    if (file.HasFailed()) return;
    Core::SmartPointer<T> read;
    Core::ReadObjectPointer(file, read);
    if (!file.HasFailed()) object = read;
}

}  // namespace SavedFields
