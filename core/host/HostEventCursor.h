// What a walk over the events of one block has already proved about its positions.
//
// The host services read an event by its track, block and event positions and check each
// against its list before following it. A walk hands the same track and block back for every
// event and the position of the event that followed the last one read; the document's event
// reads (CQuorvelDoc::GetNextEventRecord, GetPrevEventRecord and SeekEvent) keep in a cursor
// what their checks found, and the document's host-service object (CPluginManager) keeps one
// cursor for its event walks. The document's block lookup (CQuorvelDoc::BlockAt) keeps one of
// its own per thread for the last ordinary block it found, whose edits name it event by event.
//
// Invariant: a remembered track and block were live in their lists, and the named block held
// its own events, when those lists had the identities and versions kept with them; a
// remembered event position was live in, or the end of, the event list with the kept identity
// and version. A list whose identity and version are unchanged has the same live positions
// (LivePtrList), so while they match, a remembered position is still live and the objects
// reached through it still exist. Anything else is checked in full again.
#pragma once

#include "base/CacheAudit.h"
#include "host/LivePtrList.h"

#include <cstdint>

class CBlock;
class CSongEvent;
class CTrack;

class HostEventCursor {
public:
    // The named block remembered for track and block, null when they are not the ones
    // remembered or a list they belong to changed since.
    const CBlock* Recall(const qv::LivePtrList<CTrack>& tracks, qv::Position track, qv::Position block) const
    {
        if (!m_named || track != m_track || block != m_block || tracks.GetId() != m_tracksId ||
            tracks.GetVersion() != m_tracksVersion || m_blocks->GetVersion() != m_blocksVersion)
            return nullptr;
        if constexpr (qv::audit::kOn) AuditRecall(tracks, track, block);
        return m_named;
    }
    // Remembers that block is live in blocks, the block list of the track live at track in
    // tracks, and names named.
    void Remember(const qv::LivePtrList<CTrack>& tracks, qv::Position track, const qv::LivePtrList<CBlock>& blocks,
                  qv::Position block, const CBlock* named)
    {
        ++m_fullChecks;
        m_tracksId = tracks.GetId();
        m_tracksVersion = tracks.GetVersion();
        m_track = track;
        m_blocks = &blocks;
        m_blocksVersion = blocks.GetVersion();
        m_block = block;
        m_named = named;
    }

    // Whether event is live in events: from what was remembered, or else by a full check.
    bool IsLive(const qv::LivePtrList<CSongEvent>& events, qv::Position event)
    {
        if (event && event == m_event && events.GetId() == m_eventsId && events.GetVersion() == m_eventsVersion) {
            if constexpr (qv::audit::kOn) {
                if (!events.IsLive(event)) qv::audit::Mismatch("HostEventCursor", "whether a remembered event is live");
            }
            return true;
        }
        ++m_fullChecks;
        return events.IsLive(event);
    }
    // Remembers that event was just read as a link of a live element of events.
    void Expect(const qv::LivePtrList<CSongEvent>& events, qv::Position event)
    {
        m_eventsId = events.GetId();
        m_eventsVersion = events.GetVersion();
        m_event = event;
    }

    // Drops what was remembered (the counter stays).
    void Forget()
    {
        const std::uint64_t checks = m_fullChecks;
        *this = HostEventCursor();
        m_fullChecks = checks;
    }

    // Full checks of a block or an event so far (a step counter).
    std::uint64_t GetFullChecks() const { return m_fullChecks; }

private:
    // The cache audit's check that the remembered block is the one the lists name at track and
    // block.
    void AuditRecall(const qv::LivePtrList<CTrack>& tracks, qv::Position track, qv::Position block) const;

    std::uint64_t m_tracksId = 0;
    std::uint64_t m_tracksVersion = 0;
    qv::Position m_track = nullptr;
    const qv::LivePtrList<CBlock>* m_blocks = nullptr;
    std::uint64_t m_blocksVersion = 0;
    qv::Position m_block = nullptr;
    const CBlock* m_named = nullptr;
    std::uint64_t m_eventsId = 0;
    std::uint64_t m_eventsVersion = 0;
    qv::Position m_event = nullptr;
    std::uint64_t m_fullChecks = 0;
};
