// The per-layer static collision file: a text of white-space separated
// tokens, line structure carrying no meaning:
//
//   Segments 1
//   0,600,1280,600,1,7          x1 c y1 c x2 c y2 c z c id
//   Circles 1
//   640,300,25,1,8              x c y c r c z c id
//
// A label, the segment count, the segment records, a label, the circle count
// and the circle records; each c is exactly one non-blank character, white
// space may stand before it. Numbers are read as a formatted stream reads
// them, always in the classic locale, so a user's locale can never turn the
// point into a separator; CR counts as white space, so CR LF files read as LF
// files.
//
// The file comes from outside: the read stops at the first value that does
// not parse, a record is added only when every value of it was read, and a
// count is cut to what the rest of the file could hold, so no count makes
// the reader loop or allocate.

#include <algorithm>
#include <cstdint>
#include <istream>
#include <locale>
#include <streambuf>

#include "collision/Collision_CollisionGrid.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Layer.h"
#include "math/Math_Vector2D.h"

namespace Brimwork {

namespace {

// The fewest characters a record can take: one digit per value and the
// separators between them.
constexpr int64_t kShortestSegmentRecord = 6 + 5;
constexpr int64_t kShortestCircleRecord = 5 + 4;

// Presents a Core::File to the standard stream extractions, a chunk at a time.
class FileStreamBuffer : public std::streambuf {
public:
    explicit FileStreamBuffer(Core::File& file) : m_file(file) {}

    // Characters not yet taken from the stream; -1 when the file cannot tell.
    int64_t Remaining() const {
        const int64_t inFile = m_file.GetRemaining();
        return inFile < 0 ? -1 : inFile + (egptr() - gptr());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const int64_t inFile = m_file.GetRemaining();
        if (inFile <= 0 || m_file.HasFailed()) return traits_type::eof();
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(inFile, sizeof m_chunk));
        m_file.Read(m_chunk, count);
        if (m_file.HasFailed()) return traits_type::eof();
        setg(m_chunk, m_chunk, m_chunk + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    Core::File& m_file;
    char m_chunk[4096];
};

// Passes over white space and one word without keeping it, so a label of any
// length costs no memory. Fails the stream when no word is there.
void SkipWord(std::istream& in) {
    in >> std::ws;
    std::streambuf* buffer = in.rdbuf();
    const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    bool taken = false;
    for (;;) {
        const std::streambuf::int_type c = buffer->sgetc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) break;
        if (ctype.is(std::ctype_base::space, std::streambuf::traits_type::to_char_type(c))) break;
        buffer->sbumpc();
        taken = true;
    }
    if (!taken) in.setstate(std::ios::failbit);
}

// A count of records, cut to what the rest of the file could hold; 0 or
// less reads none.
int32_t ReadCount(std::istream& in, const FileStreamBuffer& buffer, int64_t shortestRecord) {
    SkipWord(in);
    int32_t count = 0;
    in >> count;
    if (!in || count <= 0) return 0;
    const int64_t remaining = buffer.Remaining();
    if (remaining >= 0) count = static_cast<int32_t>(std::min<int64_t>(count, remaining / shortestRecord));
    return count;
}

// Reads "v c v c ... v" into values; the separators are any one non-blank
// character each.
template <size_t N>
bool ReadNumbers(std::istream& in, float (&values)[N]) {
    char separator = 0;
    for (float& value : values) {
        in >> value >> separator;
    }
    return static_cast<bool>(in);
}

// Truncated toward zero, then its low byte (3.9 gives 3, 256 gives 0, -1
// gives 255). The float is saturated first: converting a float outside the
// integer range is undefined.
uint8_t ZByte(float z) {
    return static_cast<uint8_t>(static_cast<uint32_t>(Collision2D::TruncateToInt(z)) & 0xFFu);
}

}  // namespace

bool Layer::ReadStaticCollisionFile(const Core::String& path) {
    Core::DiskFile file(path, Core::DiskFile::ReadMode);
    if (!file.IsOpen()) return false;
    FileStreamBuffer buffer(file);
    std::istream in(&buffer);
    in.imbue(std::locale::classic());

    const int32_t segments = ReadCount(in, buffer, kShortestSegmentRecord);
    for (int32_t i = 0; i < segments && in; ++i) {
        float values[5];  // x1, y1, x2, y2, z
        uint32_t userId = 0;
        if (!ReadNumbers(in, values) || !(in >> userId)) break;
        AddStaticLineSegment(Math::Vector2D(values[0], values[1]), Math::Vector2D(values[2], values[3]),
                             ZByte(values[4]), userId);
    }
    if (!in) return false;

    const int32_t circles = ReadCount(in, buffer, kShortestCircleRecord);
    for (int32_t i = 0; i < circles && in; ++i) {
        float values[4];  // x, y, r, z
        uint32_t userId = 0;
        if (!ReadNumbers(in, values) || !(in >> userId)) break;
        AddStaticCircle(Math::Vector2D(values[0], values[1]), values[2], ZByte(values[3]), userId);
    }
    return static_cast<bool>(in);
}

}  // namespace Brimwork
