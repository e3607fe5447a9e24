#pragma once
// An object creation entry as a host writes it (layer 1, the base object
// "box", a sprite's network record) whose object number can be set: what a
// hand-written host sends a client to build a replicated copy, one number
// after another.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core_File.h"
#include "framework/Brimwork_NetworkFile.h"
#include "framework/Brimwork_Sprite.h"
#include "network/Brimwork_NetObjectID.h"

namespace TestSupport {

class ObjectEntry {
public:
    explicit ObjectEntry(const std::string& name = "") {
        Core::SmartPointer<Brimwork::GameObject> object(new Brimwork::Sprite());
        object->SetName(Core::String(std::string_view(name)));
        object->SetNetworkId(new Brimwork::NetObjectID(1, MARK));
        Brimwork::NetworkFile file;
        Core::WriteInt32(file, 1);
        Core::WriteString(file, "box");
        object->NetworkSave(file);
        const Core::MemoryBuffer& buffer = file.GetBuffer();
        m_bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
        const uint8_t mark[4] = {0x7A, 0x7A, 0x7A, 0x7A};
        m_number = std::search(m_bytes.begin(), m_bytes.end(), mark, mark + 4) - m_bytes.begin();
    }
    // The entry with that object number.
    const std::vector<uint8_t>& Numbered(int32_t number) {
        std::memcpy(m_bytes.data() + m_number, &number, 4);
        return m_bytes;
    }

private:
    static constexpr int32_t MARK = 0x7A7A7A7A;
    std::vector<uint8_t> m_bytes;
    std::ptrdiff_t m_number = 0;
};

}  // namespace TestSupport
