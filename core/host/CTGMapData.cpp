/*
 * Keeps lists of identifiers under a name, fills them from MIDI ports and moves them to and from
 * an archive. UpdateFromPorts goes through SetGUID, which sizes each list as it fills. The two
 * branches of Serialize must keep the same field order.
 */
#include "host/CTGMapData.h"

#include "base/Archive.h"
#include "base/Path.h"
#include "host/CMidiPortMap.h"

#include <cstdint>

bool CTGMapData::GetGUID(int index, qv::Guid& out) const
{
    if (index < 0 || index >= GetSize()) return false;
    out = m_ids[static_cast<std::size_t>(index)];
    return true;
}

void CTGMapData::SetGUID(int index, const qv::Guid& id)
{
    if (index < 0) return;
    // Setting index 20 in a list of 16 makes 21 entries; 16 to 19 are value-initialized.
    if (index >= GetSize()) m_ids.resize(static_cast<std::size_t>(index) + 1);
    m_ids[static_cast<std::size_t>(index)] = id;
}

bool CTGMapData::IsName(const qv::ByteString& name) const
{
    return qv::Path::EqualNoCase(m_name, name);
}

void CTGMapData::Serialize(qv::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name << static_cast<std::uint32_t>(m_ids.size());
        for (const qv::Guid& g : m_ids) {
            ar << g.data1 << g.data2 << g.data3;
            ar.Write(g.data4.data(), g.data4.size());
        }
        return;
    }
    std::uint32_t count = 0;
    ar >> m_name >> count;
    // Dividing the bytes left avoids a product that could overflow: with 335 left, 335 / 16 gives
    // 20, so a count of 21 throws.
    if (count > ar.Remaining() / sizeof(qv::Guid)) throw qv::ArchiveException(qv::ArchiveException::EndOfFile);
    m_ids.assign(count, qv::Guid{});
    for (qv::Guid& g : m_ids) {
        ar >> g.data1 >> g.data2 >> g.data3;
        ar.Read(g.data4.data(), g.data4.size());
    }
}

void ToneMapList::UpdateFromPorts(const CMidiPortMap& ports)
{
    for (const auto& map : m_maps) {
        for (const auto& [id, port] : ports.GetPorts()) {
            if (!map->IsName(port->Info().name)) continue;
            // When several ports match one map, the last one visited wins.
            for (int ch = 0; ch < 16; ++ch) map->SetGUID(ch, port->Info().channels[ch]);
        }
    }
}

int ToneMapList::Save(const qv::ByteString&) const
{
    return 0;
}
