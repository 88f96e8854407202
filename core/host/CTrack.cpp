/*
 * Implements a track that owns its blocks and keeps them in order of start. Blocks enter through
 * AddBlock, which hands them the track's document, and leave through RemoveBlockAt, which clears
 * it. The methods that change the record or the list take the document's lock themselves and call
 * one another while holding it, so that lock has to be recursive.
 */
#include "host/CTrack.h"

#include "host/CQuorvelDoc.h"
#include "host/HostArchive.h"

#include <new>

CTrack::CTrack() : m_plugins(std::make_unique<CPluginManager>()) {}

CTrack::CTrack(CQuorvelDoc* doc) : m_doc(doc), m_plugins(std::make_unique<CPluginManager>(doc, 0)) {}

CTrack::~CTrack()
{
    // This takes the document's lock, so a track that still has a document must be destroyed
    // before it.
    DeleteAllBlocks();
}

void CTrack::SetDocument(CQuorvelDoc* doc)
{
    m_doc = doc;
    m_plugins->SetDocument(doc);
}

int CTrack::SetInfo(const TrackInfo& info, int withParts)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    // The settings are set aside because the assignment below overwrites the whole record, parts
    // included.
    TrackParts parts = std::move(m_info.parts);
    m_info = info;
    if (!withParts) m_info.parts = std::move(parts);
    return 1;
}

int CTrack::NewBlock(std::unique_ptr<CBlock>& out) const
{
    CBlock* block = new (std::nothrow) CBlock(m_doc);
    if (!block) return 0;
    out.reset(block);
    return 1;
}

qv::Position CTrack::AddBlock(std::unique_ptr<CBlock>& block)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    // A successful insertion empties the caller's pointer, so the raw one is kept for setting the
    // document afterwards.
    CBlock* adding = block.get();
    const qv::Position pos =
        qv::AddOwnedInTimeOrder(m_blocks, block, [](const CBlock& b) { return b.GetInfo().start; });
    if (pos && adding) adding->SetDocument(m_doc);
    return pos;
}

std::unique_ptr<CBlock> CTrack::RemoveBlockAt(qv::Position pos)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    std::unique_ptr<CBlock> taken = qv::TakeOwnedAt(m_blocks, pos);
    // Out of the track the block belongs to no document: it may outlive this one.
    if (taken) taken->SetDocument(nullptr);
    return taken;
}

void CTrack::DeleteAllBlocks()
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    qv::DeleteAllOwned(m_blocks);
}

void CTrack::Serialize(qv::Archive& ar)
{
    TrackParts& p = m_info.parts;
    if (ar.IsStoring()) {
        // The port is replaced in a local copy, so storing leaves the track's own record
        // unchanged. A MIDI track without a document stores 0 too.
        std::int32_t port = m_info.port;
        if (m_info.type == kTrackMidi && (!m_doc || !m_doc->IsUsableOutPort(port))) port = 0;
        ar << m_info.type << port << m_info.channel << m_info.fourth << m_info.keyShift << m_info.solo
           << m_info.mute << m_info.index << m_info.name;
        ar << p.first;
        for (std::int32_t v : p.values) ar << v;
        ar << p.text << p.value6;
        ar.Write(p.bytes, sizeof p.bytes);
        ar << p.value7 << p.value8;
        ar.Write(p.tail, sizeof p.tail);
        StoreObjectList(ar, m_blocks);
        return;
    }

    auto lock = CQuorvelDoc::LockOf(m_doc);
    ar >> m_info.type >> m_info.port >> m_info.channel >> m_info.fourth >> m_info.keyShift >> m_info.solo >>
        m_info.mute >> m_info.index >> m_info.name;
    ar >> p.first;
    for (std::int32_t& v : p.values) ar >> v;
    ar >> p.text >> p.value6;
    ar.Read(p.bytes, sizeof p.bytes);
    ar >> p.value7 >> p.value8;
    ar.Read(p.tail, sizeof p.tail);
    DeleteAllBlocks();
    for (std::uint32_t n = LoadObjectCount(ar); n > 0; --n) {
        auto block = std::make_unique<CBlock>(m_doc);
        block->Serialize(ar);
        // The blocks are appended as they come, since they were stored in list order. The smart
        // pointer lets go only after AddTail has succeeded, so an exception there still frees the
        // block.
        m_blocks.AddTail(block.get());
        block.release();
    }
}
