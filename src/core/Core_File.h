#pragma once
// Byte streams for saving and loading: every engine class writes its state as
// little-endian values through a Core::File, to disk or to memory. On top of
// the bytes a stream carries references to Core::Objects, each written once
// with its class name and an id, so shared objects and cycles survive.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace OS {
class FileReplacement;
}

namespace Core {

// Bounds applied to what a stream claims about itself, so a damaged stream
// cannot ask for huge allocations or unbounded recursion.
constexpr int32_t MaxStringLength = 64 * 1024 * 1024;
constexpr int32_t MaxObjectCount = 16 * 1024 * 1024;
constexpr int32_t MaxObjectNesting = 1024;

class File {
public:
    File();
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Appends count bytes. A negative count writes nothing.
    virtual void Write(const void* bytes, int32_t count) = 0;
    // Fills count bytes of destination. A read the stream cannot satisfy puts
    // the stream in the failed state.
    virtual void Read(void* destination, int32_t count) = 0;
    // Null is the byte 0; an object is the byte 1, its class name, its id in
    // this stream and, at its first occurrence only, what its Save writes.
    virtual void WriteObject(Object* object);
    // Reads that form. A new id creates the object by class name and loads
    // it; a known id returns the same object. The caller takes the first
    // reference. Damaged input (bad presence byte, unknown class, an id out
    // of sequence, nesting too deep) gives null and fails the stream.
    // One read, with every reference its object's data reads in turn, is a
    // whole: when the stream fails in it, the objects it created are freed
    // (unless something outside took a reference meanwhile), the plain
    // references it set to them are cleared, and the outermost call gives
    // null.
    virtual Object* ReadObject();
    // The same, for a field that takes only some classes: an object that
    // `accepts` refuses fails the stream inside the read.
    using Accepts = bool (*)(const Object* object);
    Object* ReadObjectAccepting(Accepts accepts);
    // Loads an object the caller holds, as one read: when the stream fails,
    // what the load created is freed as with ReadObject. The object itself
    // stays the caller's.
    void LoadObject(Object& object);

    // True once a read or write could not be carried out; reads on a failed
    // stream deliver nothing.
    bool HasFailed() const { return m_failed; }
    // Loaders that find their data inconsistent fail the stream with this.
    void SetFailed() { m_failed = true; }
    // The bytes left to read, or -1 when the stream cannot tell.
    virtual int64_t GetRemaining() const { return -1; }
    // Whether count more bytes can be read, as far as the stream can tell.
    bool CanRead(int64_t count) const;

    // For readers of plain (uncounted) references: records that the pointer
    // at location now holds value, so a failure of the enclosing read clears
    // it before it can dangle. Only a location inside the object being
    // loaded is recorded (within its GetSize bytes): a local variable or a
    // container's storage may be gone by the time the read ends.
    void NotePlainReference(void* location, const void* value);

    // For loaders whose objects hold counted references to one another (a
    // tree whose nodes may also name each other): when the enclosing read
    // fails, undo runs on the object being loaded before the stream lets go
    // of what the read made, so the links among them, loops included, are
    // cut and each object is freed once. undo must only let go of what the
    // object holds; no object is freed while the undos run. Recorded once per
    // object and undo, and only for the object whose Load is running.
    using Undo = void (*)(Object& object);
    void UndoOnFailure(Object& object, Undo undo);

    // Makes a loader that is not itself an object's Load (a block of several
    // references, as a saved game's) one read while it lives: what its reads
    // create is held until it ends, and a failure anywhere in it undoes all
    // of it, as for a single ReadObject.
    class ReadScope {
    public:
        explicit ReadScope(File& file);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        File& m_file;
        int m_exceptions;
    };

protected:
    void ClearFailed() { m_failed = false; }
    // Drops the reference a reader held while reading, without destroying
    // the object at 0: the caller takes the first reference.
    static void HandOver(Object& object) { object.DropReference(); }
    // Forgets every object and restarts the ids at 1.
    void ResetObjectTable();

private:
    struct Entry {
        int32_t id;
        Object* object;
    };
    std::vector<Entry> m_objects;  // in the order the objects were met; no references held
    std::unordered_map<const Object*, int32_t> m_idsByObject;
    std::unordered_map<int32_t, Object*> m_objectsById;
    int32_t m_lastId;   // the last id this stream gave out when writing
    int32_t m_highestId;  // the highest id in the table, read or written
    int32_t m_nesting;
    bool m_failed;

    // The read under way: the objects it created, each held by the stream
    // until the read ends, the plain references set to objects and the undos
    // its loaders asked for.
    struct PlainReference {
        void* location;  // a pointer variable of any object type
        const void* value;
    };
    struct PendingUndo {
        Object* object;
        Undo undo;
    };
    int32_t m_readDepth;
    size_t m_readFirstEntry;  // the table's size when the outermost read began
    std::vector<Object*> m_loading;  // the objects whose Load runs, innermost last
    std::vector<Object*> m_created;  // each with one reference of the stream's
    // Objects a caller asked the stream to load: each with a reference of
    // the stream's, dropped (never released) when the read ends, so a failed
    // read's clean-up cannot free them and a caller's object on the stack
    // stays untouched.
    std::vector<Object*> m_targets;
    std::vector<PlainReference> m_plainReferences;
    std::vector<PendingUndo> m_undos;

    class LoadingMark;
    Object* ReadOne(Accepts accepts);
    Object* ReadObjectForm();
    void Remember(int32_t id, Object* object);
    // Ends the outermost read: hands what it created to the callers (no
    // reference kept) or, when the stream failed, undoes it.
    void FinishRead();
};

// A stream over a file on disk, raw bytes without newline translation.
//
// A file written through it replaces the file at its path whole or not at
// all: the bytes go to a new file beside it, and only a close after which
// every write, the flush to the disk and the close itself succeeded puts the
// new file in its place. Until then, after any failure, and when the
// process dies in the middle, the earlier file stays exactly as it was (a
// crash leaves the new file beside it under a hidden name, which the next
// save of that name removes).
class DiskFile : public File {
public:
    enum Mode : int32_t { ReadMode = 0, WriteMode = 1 };

    // A file not open (OpenTogether opens it).
    DiskFile();
    DiskFile(const String& path, int32_t mode);
    // Closes the file. A written file whose stream has not failed takes its
    // target's place as with Close (whose answer is lost here: callers that
    // must know call Close); while an exception leaves the scope in which
    // it was opened, it is discarded instead.
    ~DiskFile() override;

    // Closes what was open, then opens path for reading (0) or for writing
    // (1: a new file that is to replace the one at the path, made when it
    // is missing). Any other mode leaves the stream closed.
    void Open(const String& path, int32_t mode);
    // Closes the file, restarts the ids and empties the object table. A
    // written file takes its target's place only when nothing failed, this
    // close included; otherwise it is discarded and the target stays as it
    // was. True when a file was open and nothing failed on it.
    bool Close();
    // What a pair of files closed together that failed leaves of the
    // earlier pair at their paths.
    enum class Earlier : int32_t {
        AsItWas,   // both as they were before (a missing one missing still)
        SetAside,  // under hidden names, put back by the next save of either
                   // name or settling of the folder (PAL::SettleInterruptedSaves)
        Lost,      // not put back, and not there under its hidden name either
        None,      // there was none: neither path held a file
    };
    // Closes what both had open, then opens the two files of a pair for
    // writing, to be closed with CloseTogether. Their paths are looked up as
    // one: where a file of either's exact spelling is there, both take
    // their exact spellings; otherwise both take the spelling the disk has
    // for the last's name ignoring case, so that the pair lands under one
    // spelling and a pair of another is left whole. Each is open or failed
    // on its own.
    static void OpenTogether(DiskFile& first, DiskFile& last, const String& firstPath, const String& lastPath);
    // Closes two written files as one: both take their targets' places or
    // neither does. The last one's target, the file that marks the pair as
    // there, is moved aside before the first takes its place and comes
    // back last, so the pair never shows one new file beside an old one;
    // when either cannot take its place, the earlier pair is put back as it
    // was. True when both took their places. On failure, earlier (when
    // given) says what became of the earlier pair. A process that dies in
    // the middle, or a power cut, leaves the earlier pair or the new one
    // whole by the time the next save of either name begins or the folder
    // is settled (OS_FileReplacement.h has the stages).
    static bool CloseTogether(DiskFile& first, DiskFile& last, Earlier* earlier = nullptr);
    bool IsOpen() const { return m_stream != nullptr; }

    void Write(const void* bytes, int32_t count) override;
    // Reading past the end fills what it can, leaves the rest of the
    // destination untouched and fails the stream.
    void Read(void* destination, int32_t count) override;
    int64_t GetRemaining() const override;

    // Why the file could not be opened, written or put in place: the
    // system's words for the first failure ("No space left on device"), or
    // a general one when the stream was failed by its caller. Empty while
    // nothing failed.
    std::string GetFailureText() const;

private:
    // Ends a written file short of putting it in place: flushed, synced and
    // closed, or discarded on any failure.
    bool Finish();
    bool Install();
    // After the replacement's Begin: the stream open for writing, or the
    // failure kept and the replacement gone.
    void TakeBegun(bool begun);
    void NoteError(int error);
    void Reset();

    std::FILE* m_stream;
    std::unique_ptr<OS::FileReplacement> m_replacement;  // while writing
    int32_t m_mode;
    int64_t m_size;  // size at opening for reading
    int m_error;     // the system's error number of the first failure
    bool m_failure;  // a failure seen since the open, for GetFailureText
    int m_exceptions;  // exceptions in flight when the file was opened
};

// A growable byte array with a read position.
class MemoryBuffer {
public:
    MemoryBuffer();
    MemoryBuffer(const void* bytes, int32_t count);

    // Appends count bytes; grows by half its size when full. Fails (returns
    // false, appends nothing) when the buffer would pass 2 GiB.
    bool Append(const void* bytes, int32_t count);
    // Room for count bytes in all without growing again; the bytes stay.
    void Reserve(int32_t count) {
        if (count > 0) m_bytes.reserve(static_cast<size_t>(count));
    }
    int32_t GetSize() const { return static_cast<int32_t>(m_bytes.size()); }
    const uint8_t* GetData() const { return m_bytes.data(); }
    uint8_t* GetData() { return m_bytes.data(); }
    int32_t GetReadPosition() const { return m_position; }
    // Clamped to 0..size.
    void SetReadPosition(int32_t position);
    int32_t GetRemaining() const { return GetSize() - m_position; }
    void Clear();

private:
    friend class MemoryFile;
    int32_t m_position;
    std::vector<uint8_t> m_bytes;
};

// A stream over a memory buffer: the buffer of network messages.
class MemoryFile : public File {
public:
    MemoryFile();
    MemoryFile(const void* bytes, int32_t count);

    void Write(const void* bytes, int32_t count) override;
    // A request beyond the bytes remaining zero-fills the destination, moves
    // the position to the end and fails the stream.
    void Read(void* destination, int32_t count) override;
    int64_t GetRemaining() const override { return m_buffer.GetRemaining(); }

    MemoryBuffer& GetBuffer() { return m_buffer; }
    const MemoryBuffer& GetBuffer() const { return m_buffer; }

private:
    MemoryBuffer m_buffer;
};

// Strings: int32 byte count, then the bytes without a terminator.
File& WriteString(File& file, std::string_view text);
// A count of 0 leaves target unchanged; a negative count, or one beyond the
// stream or the string cap, fails the stream and leaves target unchanged.
// Otherwise target takes the bytes up to the first zero byte.
File& ReadString(File& file, String& target);

// The part of path after its last backslash; the whole path without one.
String GetFileName(const String& path);

// Fixed-width values, little-endian whatever the machine. A read that fails
// leaves the value as it was.
File& WriteInt32(File& file, int32_t value);
File& WriteUInt32(File& file, uint32_t value);
File& WriteInt16(File& file, int16_t value);
File& WriteFloat(File& file, float value);
File& WriteDouble(File& file, double value);
File& WriteByte(File& file, uint8_t value);
File& WriteBool(File& file, bool value);
File& ReadInt32(File& file, int32_t& value);
File& ReadUInt32(File& file, uint32_t& value);
File& ReadInt16(File& file, int16_t& value);
File& ReadFloat(File& file, float& value);
File& ReadDouble(File& file, double& value);
File& ReadByte(File& file, uint8_t& value);
// Any non-zero byte is true.
File& ReadBool(File& file, bool& value);

// Reads an int32 element count for a loader and checks it: 0 <= count <=
// cap and count x minimumElementBytes within what the stream still holds.
// A bad count fails the stream and gives false (count then 0).
bool ReadCount(File& file, int32_t& count, int64_t minimumElementBytes = 1, int32_t cap = MaxObjectCount);

// One object reference through File::WriteObject.
inline File& WriteObjectPointer(File& file, Object* object) {
    file.WriteObject(object);
    return file;
}
template <class T>
File& WriteObjectPointer(File& file, const SmartPointer<T>& object) {
    file.WriteObject(object.Get());
    return file;
}

// Whether the object is a T; the filter of typed reads.
template <class T>
bool IsObjectOf(const Object* object) {
    if constexpr (std::is_same_v<T, Object>) {
        return true;
    } else {
        return dynamic_cast<const T*>(object) != nullptr;
    }
}

// One reference read as a T, or null: an object of another class than the
// caller expects fails the stream inside the read, so what it made is freed.
template <class T>
T* ReadObjectOf(File& file) {
    Object* object = file.ReadObjectAccepting(&IsObjectOf<T>);
    if constexpr (std::is_same_v<T, Object>) {
        return object;
    } else {
        return object ? dynamic_cast<T*>(object) : nullptr;
    }
}

// The object read as a T, or null. An object of another class than the
// caller expects fails the stream: a damaged stream must not pass a wrong
// type on. Prefer ReadObjectOf, which fails inside the read.
template <class T>
T* CastReadObject(File& file, Object* object) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, Object>) {
        return object;
    } else {
        T* typed = dynamic_cast<T*>(object);
        if (!typed) file.SetFailed();
        return typed;
    }
}

// Reads one reference into a counted pointer, adding the new reference and
// releasing the old one; the null reference stores null.
template <class T>
File& ReadObjectPointer(File& file, SmartPointer<T>& pointer) {
    pointer = ReadObjectOf<T>(file);
    return file;
}

// Reads one reference into a plain pointer; no reference is added. When the
// pointer is a member of the object being loaded, a failure of the enclosing
// read that frees the object read clears it.
template <class T>
File& ReadObjectReference(File& file, T*& pointer) {
    pointer = ReadObjectOf<T>(file);
    file.NotePlainReference(&pointer, pointer);
    return file;
}

// What an entry of an object vector points at: counted and plain pointers
// alike, so one reader and one writer serve both.
template <class Entry>
struct ObjectEntry;
template <class T>
struct ObjectEntry<SmartPointer<T>> {
    using Type = T;
    static T* Get(const SmartPointer<T>& entry) { return entry.Get(); }
};
template <class T>
struct ObjectEntry<T*> {
    using Type = T;
    static T* Get(T* entry) { return entry; }
};

// Reads an int32 count, resizes the vector to it and reads each entry as an
// object reference, replacing the entry. A bad count fails the stream and
// leaves the vector as it was; a failure while reading the entries empties
// it, and the objects they made are freed. Plain entries are not cleared by
// a failure after the list: inside a larger object, prefer counted entries.
template <class Entry, class A, class T = typename ObjectEntry<Entry>::Type>
File& ReadObjectVector(File& file, std::vector<Entry, A>& vector) {
    int32_t count = 0;
    if (!ReadCount(file, count)) return file;
    vector.resize(static_cast<size_t>(count));
    for (auto& entry : vector) {
        entry = ReadObjectOf<T>(file);
        if (file.HasFailed()) {
            vector.clear();
            break;
        }
    }
    return file;
}

// Writes an int32 count and each entry as an object reference: the form
// ReadObjectVector reads.
template <class Entry, class A, class = typename ObjectEntry<Entry>::Type>
File& WriteObjectVector(File& file, const std::vector<Entry, A>& vector) {
    WriteInt32(file, static_cast<int32_t>(vector.size()));
    for (const Entry& entry : vector) file.WriteObject(ObjectEntry<Entry>::Get(entry));
    return file;
}

}  // namespace Core
