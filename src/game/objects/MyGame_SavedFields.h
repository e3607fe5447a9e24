#pragma once
// The game's own fields in a saved game: a class writes the plain values it
// goes on with after its framework block and its machines, and reads them
// back in the same order. A read takes the values only when all of them
// came whole, so a short stream leaves the object's fields as they were.

#include <cstdint>
#include <tuple>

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

// The fields as a class lists them once, with std::tie.
template <class... Fields>
void Save(Core::File& file, const std::tuple<Fields&...>& fields) {
    std::apply([&file](const auto&... value) { (Write(file, value), ...); }, fields);
}

template <class... Fields>
void Load(Core::File& file, std::tuple<Fields&...> fields) {
    if (file.HasFailed()) return;
    std::tuple<Fields...> read{};
    std::apply([&file](auto&... value) { (Read(file, value), ...); }, read);
    if (!file.HasFailed()) fields = read;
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
