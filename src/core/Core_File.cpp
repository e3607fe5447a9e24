/*
 * Implements File, a stream that saves and rebuilds linked objects, with a disk back end
 * (DiskFile), a memory back end (MemoryFile) and little-endian value and string helpers. A writer
 * gives each object an id the first time it meets it and writes later references as that id alone.
 * A reader creates objects by class name in the same order and requires new ids to run 1, 2, 3.
 * Everything a read creates stays held until its outermost ReadScope ends. If the read failed,
 * FinishRead then runs the registered undos, clears the recorded plain pointers, removes the
 * read's table entries and releases its objects.
 */
#include "core/Core_File.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>

#include "os/OS_FileReplacement.h"
#include "os/OS_FileSystem.h"
#include "os/OS_Path.h"

namespace Core {

// ---------------------------------------------------------------- File

File::File() : m_lastId(0), m_highestId(0), m_nesting(0), m_failed(false), m_readDepth(0), m_readFirstEntry(0) {}

File::~File() = default;

// One read from its outermost call to its end. An exception out of a load
// counts as a failure: what the read made is undone on the way out.
File::ReadScope::ReadScope(File& file) : m_file(file), m_exceptions(std::uncaught_exceptions()) {
    // Only the outermost scope records where the table stood, so reads nested inside a Load share
    // one rollback point. For example, with 5 entries before the read, a failure truncates the
    // table back to 5.
    if (m_file.m_readDepth++ == 0) {
        m_file.m_readFirstEntry = m_file.m_objects.size();
    }
}

File::ReadScope::~ReadScope() {
    // Comparing counts instead of asking whether any exception is in flight separates an exception
    // thrown during this read from one already unwinding when the scope began.
    if (std::uncaught_exceptions() > m_exceptions) m_file.SetFailed();
    if (--m_file.m_readDepth == 0) m_file.FinishRead();
}

// Records a raw pointer slot, written during a Load, that must be cleared if the read fails. The
// slot is kept only if it lies wholly inside the object now loading. For example, with 8-byte
// pointers and a 32-byte holder at 0x1000, a slot at 0x1018 is kept (0x18 + 8 = 32) and one at
// 0x101C is ignored.
void File::NotePlainReference(void* location, const void* value) {
    if (m_readDepth == 0 || !value || m_loading.empty()) return;
    const Object* holder = m_loading.back();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(holder);
    const uintptr_t at = reinterpret_cast<uintptr_t>(location);
    const int32_t size = holder->GetSize();
    if (size < 0 || at < begin || at - begin + sizeof(void*) > static_cast<uintptr_t>(size)) return;
    m_plainReferences.push_back(PlainReference{location, value});
}

// Only the object currently loading may register an undo. The same object and function pair is
// stored once, however often it is registered.
void File::UndoOnFailure(Object& object, Undo undo) {
    if (m_readDepth == 0 || !undo || m_loading.empty() || m_loading.back() != &object) return;
    for (const PendingUndo& pending : m_undos) {
        if (pending.object == &object && pending.undo == undo) return;
    }
    m_undos.push_back(PendingUndo{&object, undo});
}

// Marks an object as the one being loaded while its Load runs, also when the
// Load throws.
class File::LoadingMark {
public:
    // Push and pop pair with the scope, so m_loading.back() is always the innermost Load in
    // progress.
    LoadingMark(File& file, Object& object) : m_file(file) { m_file.m_loading.push_back(&object); }
    ~LoadingMark() { m_file.m_loading.pop_back(); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    File& m_file;
};

// Ends the outermost read. Each target holds one reference from LoadObject and each created object
// one from ReadObjectForm. Both branches give these up, by different calls.
void File::FinishRead() {
    std::vector<Object*> targets;
    // Swapping the list out leaves m_targets empty for the next read, whichever branch runs.
    targets.swap(m_targets);
    if (!m_failed) {
        // The callers take the first references, as for a single object.
        for (Object* created : m_created) created->DropReference();
        m_created.clear();
        m_plainReferences.clear();
        m_undos.clear();
        for (Object* target : targets) target->DropReference();
        return;
    }
    // Every object the read made or was asked to load is held here, so the
    // undos can cut the links among them without freeing any.
    std::vector<PendingUndo> undos;
    undos.swap(m_undos);
    // Undos run first, while every object of the read is still alive and in the table.
    for (const PendingUndo& pending : undos) pending.undo(*pending.object);
    // Plain references into what is about to go are cleared first, while
    // every object that holds one is still alive.
    for (const PlainReference& reference : m_plainReferences) {
        const void* current = nullptr;
        // The slot is untyped, so it is read and written with memcpy. It is cleared only if it
        // still holds the recorded value, which leaves alone a field that the Load later pointed
        // elsewhere.
        std::memcpy(&current, reference.location, sizeof(current));
        if (current != reference.value) continue;
        const void* none = nullptr;
        std::memcpy(reference.location, &none, sizeof(none));
    }
    m_plainReferences.clear();
    // The table forgets the read's objects: their addresses may be reused.
    for (size_t i = m_readFirstEntry; i < m_objects.size(); ++i) {
        // Entries from m_readFirstEntry on were added by this read, so erasing them and then
        // truncating restores the table as it stood before the read.
        m_idsByObject.erase(m_objects[i].object);
        m_objectsById.erase(m_objects[i].id);
    }
    m_objects.resize(m_readFirstEntry);
    // Releasing the stream's holds frees whatever nothing else holds, the
    // objects they hold in turn included.
    std::vector<Object*> created;
    created.swap(m_created);
    for (Object* object : created) object->ReleaseReference();
    for (Object* target : targets) target->DropReference();
}

bool File::CanRead(int64_t count) const {
    if (count < 0) return false;
    const int64_t remaining = GetRemaining();
    // A negative remaining means the size is unknown, so any non-negative count passes.
    return remaining < 0 || count <= remaining;
}

void File::ResetObjectTable() {
    m_objects.clear();
    m_idsByObject.clear();
    m_objectsById.clear();
    m_lastId = 0;
    m_highestId = 0;
}

// m_highestId sets the next new id a reader will accept, so it follows every remembered id, null
// objects included.
void File::Remember(int32_t id, Object* object) {
    m_objects.push_back(Entry{id, object});
    if (object) m_idsByObject.emplace(object, id);  // the first entry of an object wins
    m_objectsById.emplace(id, object);
    if (id > m_highestId) m_highestId = id;
}

// Format: a presence byte (0 for null, 1 otherwise), then the class name and id, and the object's
// Save data only on its first appearance. Saving A twice gives 1, "A", 1, A's data, then 1, "A",
// 1.
void File::WriteObject(Object* object) {
    if (!object) {
        WriteByte(*this, 0);
        return;
    }
    WriteByte(*this, 1);
    const char* className = object->GetClassName();
    auto known = m_idsByObject.find(object);
    if (known != m_idsByObject.end()) {
        WriteString(*this, className);
        WriteInt32(*this, known->second);
        return;
    }
    // The object enters the table before its Save runs, so references to it
    // from its own data are written as repeated references.
    const int32_t id = ++m_lastId;
    Remember(id, object);
    WriteString(*this, className);
    WriteInt32(*this, id);
    object->Save(*this);
}

Object* File::ReadObject() { return ReadOne(nullptr); }

Object* File::ReadObjectAccepting(Accepts accepts) { return ReadOne(accepts); }

void File::LoadObject(Object& object) {
    // The object is held and listed as a target, so FinishRead drops that hold when the outermost
    // read ends, success or failure.
    ReadScope scope(*this);
    object.AddReference();
    m_targets.push_back(&object);
    LoadingMark loading(*this, object);
    object.Load(*this);
}

Object* File::ReadOne(Accepts accepts) {
    if (m_failed) return nullptr;
    ReadScope scope(*this);
    Object* object = ReadObjectForm();
    // A rejected object fails the whole stream, so FinishRead rolls back everything the read made.
    if (object && accepts && !accepts(object)) SetFailed();
    // The outermost read of a failed stream gives nothing: what it made is
    // gone, or held by whoever took it meanwhile.
    if (m_failed && m_readDepth == 1) return nullptr;
    return object;
}

Object* File::ReadObjectForm() {
    if (m_failed) return nullptr;
    uint8_t presence = 0;
    ReadByte(*this, presence);
    if (m_failed || presence == 0) return nullptr;
    if (presence != 1) {
        SetFailed();
        return nullptr;
    }
    String className;
    int32_t id = 0;
    ReadString(*this, className);
    ReadInt32(*this, id);
    if (m_failed) return nullptr;

    // A known id is a repeated reference and is returned without reading more data.
    auto known = m_objectsById.find(id);
    if (known != m_objectsById.end()) return known->second;

    // The writer numbers objects 1, 2, 3 ... in the order it first meets
    // them, and the reader meets them in the same order: any other new id
    // means the stream is damaged.
    if (id <= 0 || id != m_highestId + 1 || m_nesting >= MaxObjectNesting) {
        SetFailed();
        return nullptr;
    }
    // The object is remembered before its Load, so references to itself inside its own data
    // resolve through the table.
    Object* object = CreateObjectByName(className.c_str());
    Remember(id, object);
    if (object) {
        m_created.push_back(object);
        object->AddReference();  // held until the read ends
    }
    if (!object) {
        // The data of an unknown class has no length to skip it by: nothing
        // after it can be trusted.
        SetFailed();
        return nullptr;
    }
    // Counts how deep Loads are nested, so MaxObjectNesting bounds recursion through nested
    // objects.
    struct Nesting {
        int32_t& depth;
        explicit Nesting(int32_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }  // also when a Load throws
    } nesting(m_nesting);
    LoadingMark loading(*this, *object);
    object->Load(*this);
    return object;
}

// ---------------------------------------------------------------- DiskFile

DiskFile::DiskFile() : DiskFile(String(), -1) {}

DiskFile::DiskFile(const String& path, int32_t mode)
    : m_stream(nullptr), m_mode(-1), m_size(0), m_error(0), m_failure(false), m_exceptions(0) {
    Open(path, mode);
}

DiskFile::~DiskFile() { Close(); }

// Keeps only the first error number. Every error still sets m_failure and is passed to the
// replacement.
void DiskFile::NoteError(int error) {
    m_failure = true;
    if (m_error == 0) m_error = error;
    if (m_replacement) m_replacement->NoteError(error);
}

// Read mode opens the resolved path with fopen. Write mode writes through an OS::FileReplacement
// whose stream becomes m_stream.
void DiskFile::Open(const String& path, int32_t mode) {
    Close();
    m_error = 0;
    m_failure = false;
    // Close ends in Reset, which marks the stream failed, so an invalid mode leaves it failed with
    // no error number.
    if (mode != ReadMode && mode != WriteMode) return;  // stays closed and failed
    // Finish compares against this count to discard the output when an exception began after
    // opening.
    m_exceptions = std::uncaught_exceptions();
    if (mode == WriteMode) {
        m_replacement = std::make_unique<OS::FileReplacement>();
        TakeBegun(m_replacement->Begin(path.ToStd()));
        return;
    }
    const std::string native = OS::ResolvePath(path.ToStd());
    m_stream = std::fopen(native.c_str(), "rb");
    if (!m_stream) {
        NoteError(errno);
        return;
    }
    m_size = OS::GetStreamFileSize(m_stream);
    m_mode = mode;
    ClearFailed();
}

void DiskFile::TakeBegun(bool begun) {
    // The replacement is dropped when it failed to begin, so Close does not try to finish it.
    if (!begun || !m_replacement->GetStream()) {
        NoteError(m_replacement->GetError());
        m_replacement.reset();
        return;
    }
    m_stream = m_replacement->GetStream();
    m_mode = WriteMode;
    ClearFailed();
}

void DiskFile::OpenTogether(DiskFile& first, DiskFile& last, const String& firstPath, const String& lastPath) {
    for (DiskFile* file : {&first, &last}) {
        file->Close();
        file->m_error = 0;
        file->m_failure = false;
        file->m_exceptions = std::uncaught_exceptions();
        file->m_replacement = std::make_unique<OS::FileReplacement>();
    }
    // Both replacements begin as a pair, but each file then takes its stream on its own, so one
    // may open while the other fails.
    OS::FileReplacement::BeginTogether(*first.m_replacement, *last.m_replacement, firstPath.ToStd(), lastPath.ToStd());
    for (DiskFile* file : {&first, &last}) file->TakeBegun(file->m_replacement->GetStream() != nullptr);
}

bool DiskFile::Finish() {
    if (!m_replacement) return false;
    // Output is kept only if nothing failed and no new exception is unwinding.
    bool ok = !HasFailed() && std::uncaught_exceptions() <= m_exceptions;
    if (!ok) m_failure = true;
    if (ok) {
        ok = m_replacement->Finish();
        if (!ok) NoteError(m_replacement->GetError());
    } else {
        m_replacement->Discard();
    }
    // The stream belongs to the replacement. Clearing it keeps Close from passing it to fclose.
    m_stream = nullptr;
    if (!ok) SetFailed();
    return ok;
}

bool DiskFile::Install() {
    if (!m_replacement) return false;
    const bool ok = m_replacement->Install();
    if (!ok) {
        NoteError(m_replacement->GetError());
        SetFailed();
    }
    return ok;
}

// Clearing the object table lets ids restart at 1 for the next file opened on this object.
void DiskFile::Reset() {
    m_replacement.reset();
    m_stream = nullptr;
    m_mode = -1;
    m_size = 0;
    // With no file open the stream reports failure until the next open.
    SetFailed();
    ResetObjectTable();
}

bool DiskFile::Close() {
    // With nothing open this is false. In read mode it stays true only if the stream had not
    // failed and fclose succeeds.
    bool ok = m_stream != nullptr && !HasFailed();
    if (m_replacement) {
        // Install runs only after Finish succeeds.
        ok = Finish() && Install();
    } else if (m_stream) {
        if (std::fclose(m_stream) != 0) {
            NoteError(errno);
            ok = false;
        }
    }
    Reset();
    return ok;
}

bool DiskFile::CloseTogether(DiskFile& first, DiskFile& last, Earlier* earlier) {
    bool ok = first.m_replacement && last.m_replacement;
    // Both are finished (or discarded) before either takes its place.
    ok = first.Finish() && ok;
    ok = last.Finish() && ok;
    // Starts as AsItWas and is changed only by InstallTogether, so this value is reported whenever
    // installation is not tried.
    OS::FileReplacement::Earlier kept = OS::FileReplacement::Earlier::AsItWas;
    if (ok) {
        ok = OS::FileReplacement::InstallTogether(*first.m_replacement, *last.m_replacement, kept);
        if (!ok) {
            for (DiskFile* file : {&first, &last})
                if (const int error = file->m_replacement->GetError()) file->NoteError(error);
        }
    }
    // What did not take its place is discarded with its stream.
    if (!ok) {
        // Makes sure at least one of the pair reports failure, even when no error number was
        // recorded.
        if (!first.m_failure && !last.m_failure) first.m_failure = true;
        if (first.m_replacement) first.m_replacement->Discard();
        if (last.m_replacement) last.m_replacement->Discard();
    }
    if (earlier) {
        switch (kept) {
            case OS::FileReplacement::Earlier::AsItWas: *earlier = Earlier::AsItWas; break;
            case OS::FileReplacement::Earlier::SetAside: *earlier = Earlier::SetAside; break;
            case OS::FileReplacement::Earlier::Lost: *earlier = Earlier::Lost; break;
            case OS::FileReplacement::Earlier::None: *earlier = Earlier::None; break;
        }
    }
    first.Reset();
    last.Reset();
    return ok;
}

std::string DiskFile::GetFailureText() const {
    // The text comes from the first error number, else a general message if the failure flag is
    // set, else empty.
    if (m_error != 0) return std::strerror(m_error);
    return m_failure ? "the data could not be written" : "";
}

void DiskFile::Write(const void* bytes, int32_t count) {
    if (count <= 0) return;
    // Writing to a closed, failed or read-mode stream sets m_failure, so GetFailureText reports
    // it.
    if (!m_stream || HasFailed() || m_mode != WriteMode) {
        m_failure = true;
        SetFailed();
        return;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<size_t>(count), m_stream) != static_cast<size_t>(count)) {
        // EIO stands in when fwrite returns short but leaves errno at 0.
        NoteError(errno != 0 ? errno : EIO);
        SetFailed();
    }
}

void DiskFile::Read(void* destination, int32_t count) {
    if (count == 0) return;
    // An early return leaves destination untouched. Callers such as ReadLittleEndian check
    // HasFailed before using it.
    if (count < 0 || !m_stream || HasFailed() || m_mode != ReadMode) {
        SetFailed();
        return;
    }
    if (std::fread(destination, 1, static_cast<size_t>(count), m_stream) != static_cast<size_t>(count)) SetFailed();
}

int64_t DiskFile::GetRemaining() const {
    if (!m_stream || m_mode != ReadMode) return 0;
    if (m_size < 0) return -1;
    const long position = std::ftell(m_stream);
    if (position < 0) return -1;
    // For example, size 100 at position 40 gives 60, and a position past the size gives 0. A
    // negative result means the size or position is unknown.
    return position >= m_size ? 0 : m_size - position;
}

// ---------------------------------------------------------------- MemoryBuffer

MemoryBuffer::MemoryBuffer() : m_position(0) {}

MemoryBuffer::MemoryBuffer(const void* bytes, int32_t count) : m_position(0) {
    if (bytes && count > 0) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        m_bytes.assign(p, p + count);
    }
}

bool MemoryBuffer::Append(const void* bytes, int32_t count) {
    // A count of zero succeeds, and a null source with a positive count fails.
    if (count <= 0 || !bytes) return count == 0;
    const size_t size = m_bytes.size();
    // Keeps the total within int32_t, since sizes and positions are held as int32_t.
    if (static_cast<int64_t>(size) + count > std::numeric_limits<int32_t>::max()) return false;
    const size_t needed = size + static_cast<size_t>(count);
    if (needed > m_bytes.capacity()) {
        // Growth is 1.5 times or exactly what is needed, whichever is larger. With capacity 100
        // and size 100, appending 10 reserves 150 and appending 80 reserves 180.
        size_t grown = m_bytes.capacity() + m_bytes.capacity() / 2;
        m_bytes.reserve(grown > needed ? grown : needed);
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + count);
    return true;
}

// Clamps to the range 0 through the size instead of failing.
void MemoryBuffer::SetReadPosition(int32_t position) {
    if (position < 0) position = 0;
    if (position > GetSize()) position = GetSize();
    m_position = position;
}

void MemoryBuffer::Clear() {
    m_bytes.clear();
    m_position = 0;
}

// ---------------------------------------------------------------- MemoryFile

MemoryFile::MemoryFile() {}

MemoryFile::MemoryFile(const void* bytes, int32_t count) : m_buffer(bytes, count) {}

void MemoryFile::Write(const void* bytes, int32_t count) {
    if (count < 0 || !m_buffer.Append(bytes, count)) SetFailed();
}

void MemoryFile::Read(void* destination, int32_t count) {
    if (count == 0) return;
    if (count < 0) {
        SetFailed();
        return;
    }
    // A short read zeroes the destination and moves to the end, so callers never see stale bytes
    // and every later read fails too.
    if (HasFailed() || count > m_buffer.GetRemaining()) {
        std::memset(destination, 0, static_cast<size_t>(count));
        m_buffer.m_position = m_buffer.GetSize();
        SetFailed();
        return;
    }
    std::memcpy(destination, m_buffer.m_bytes.data() + m_buffer.m_position, static_cast<size_t>(count));
    m_buffer.m_position += count;
}

// ---------------------------------------------------------------- strings and values

File& WriteString(File& file, std::string_view text) {
    // Strings longer than an int32 count cannot be represented in the format.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        file.SetFailed();
        return file;
    }
    const int32_t count = static_cast<int32_t>(text.size());
    WriteInt32(file, count);
    // An empty string is written as its count alone.
    if (count != 0) file.Write(text.data(), count);
    return file;
}

// A zero count returns with target unchanged. The count is checked against MaxStringLength and the
// remaining bytes before anything is allocated.
File& ReadString(File& file, String& target) {
    if (file.HasFailed()) return file;
    int32_t count = 0;
    ReadInt32(file, count);
    if (file.HasFailed() || count == 0) return file;
    if (count < 0 || count > MaxStringLength || !file.CanRead(count)) {
        file.SetFailed();
        return file;
    }
    String buffer(static_cast<size_t>(count), '\0');
    file.Read(buffer.data(), count);
    if (file.HasFailed()) return file;
    target.assign(buffer.c_str());  // ends at the first zero byte
    return file;
}

// Only a backslash counts as a separator. "a\b\c.txt" gives "c.txt", and a path without one is
// returned whole.
String GetFileName(const String& path) {
    const size_t slash = path.rfind('\\');
    if (slash == String::npos) return path;
    return String(path.substr(slash + 1));
}

namespace {

template <class U>
void WriteLittleEndian(File& file, U value) {
    uint8_t bytes[sizeof(U)];
    // Byte i holds bits 8i to 8i+7, so 0x11223344 is written as 44 33 22 11.
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    file.Write(bytes, sizeof(U));
}

// The value is left unchanged on failure. The callers below rely on the result to leave their
// targets untouched.
template <class U>
bool ReadLittleEndian(File& file, U& value) {
    if (file.HasFailed()) return false;
    uint8_t bytes[sizeof(U)] = {};
    file.Read(bytes, sizeof(U));
    if (file.HasFailed()) return false;
    U result = 0;
    // Each byte is widened to U before shifting, so shifts up to 56 bits work for uint64_t.
    for (size_t i = 0; i < sizeof(U); ++i) result |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    value = result;
    return true;
}

}  // namespace

File& WriteInt32(File& file, int32_t value) {
    WriteLittleEndian(file, static_cast<uint32_t>(value));
    return file;
}

File& WriteUInt32(File& file, uint32_t value) {
    WriteLittleEndian(file, value);
    return file;
}

File& WriteInt16(File& file, int16_t value) {
    WriteLittleEndian(file, static_cast<uint16_t>(value));
    return file;
}

// The float's bit pattern is copied out with memcpy and stored as a little-endian uint32_t.
File& WriteFloat(File& file, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(file, bits);
    return file;
}

File& WriteDouble(File& file, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(file, bits);
    return file;
}

File& WriteByte(File& file, uint8_t value) {
    file.Write(&value, 1);
    return file;
}

File& WriteBool(File& file, bool value) { return WriteByte(file, value ? 1 : 0); }

File& ReadInt32(File& file, int32_t& value) {
    uint32_t bits;
    if (ReadLittleEndian(file, bits)) value = static_cast<int32_t>(bits);
    return file;
}

File& ReadUInt32(File& file, uint32_t& value) {
    ReadLittleEndian(file, value);
    return file;
}

File& ReadInt16(File& file, int16_t& value) {
    uint16_t bits;
    if (ReadLittleEndian(file, bits)) value = static_cast<int16_t>(bits);
    return file;
}

File& ReadFloat(File& file, float& value) {
    uint32_t bits;
    if (ReadLittleEndian(file, bits)) std::memcpy(&value, &bits, sizeof bits);
    return file;
}

File& ReadDouble(File& file, double& value) {
    uint64_t bits;
    if (ReadLittleEndian(file, bits)) std::memcpy(&value, &bits, sizeof bits);
    return file;
}

File& ReadByte(File& file, uint8_t& value) {
    ReadLittleEndian(file, value);
    return file;
}

File& ReadBool(File& file, bool& value) {
    uint8_t byte;
    if (ReadLittleEndian(file, byte)) value = byte != 0;
    return file;
}

// Rejects a negative count, one above cap, or more elements than the remaining bytes can hold at
// minimumElementBytes each. With 3000 bytes left, 1000 elements of at least 4 bytes fail. The
// product is computed in int64_t. On failure count is set to 0.
bool ReadCount(File& file, int32_t& count, int64_t minimumElementBytes, int32_t cap) {
    int32_t value = -1;
    ReadInt32(file, value);
    if (file.HasFailed() || value < 0 || value > cap || !file.CanRead(value * (minimumElementBytes > 0 ? minimumElementBytes : 0))) {
        file.SetFailed();
        count = 0;
        return false;
    }
    count = value;
    return true;
}

}  // namespace Core
