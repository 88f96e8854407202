// Hand-built song documents of the song host for tests.
//
// HostSongBuilder makes a CQuorvelDoc holding the conductor track (index 0, channel 0) with
// its conductor block at 0, and adds tracks, blocks and events in one line each, straight
// through the container operations (so events go in time order, equal times in arrival
// order). Tempo, time and key signatures go into the conductor block; BuildMaps then builds
// the document's three tables. Used by the tests of the song host and the editor bridge.
#pragma once

#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CSongEvent.h"
#include "host/CTrack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

class HostSongBuilder {
public:
    HostSongBuilder();
    HostSongBuilder(const HostSongBuilder&) = delete;
    HostSongBuilder& operator=(const HostSongBuilder&) = delete;

    CQuorvelDoc& Doc() { return m_doc; }
    CTrack* CondTrack() const { return m_condTrack; }
    CBlock* CondBlock() const { return m_condBlock; }

    // A track bound to the document with this record, taken as given (channel -1 included).
    CTrack* AddTrack(const TrackInfo& info);
    // A MIDI track on channel ch whose index is its place in the list.
    CTrack* AddTrack(std::int32_t ch);
    // A block of the track's document, inserted by start.
    CBlock* AddBlock(CTrack* trk, std::int32_t start, std::int32_t end, std::int32_t type = 2);

    // A reference block (type 4) of trk standing for refBlk of refTrk.
    CBlock* AddReference(CTrack* trk, std::int32_t start, std::int32_t end, CTrack* refTrk, CBlock* refBlk);

    // Any event: SetRecord of rec (with extensions), then AddEvent; null when either fails.
    CSongEvent* Event(CBlock* blk, const SongEventRecord& rec);
    // A short kind with its data bytes and gate.
    CSongEvent* Short(CBlock* blk, std::uint32_t kind, std::int32_t t, std::uint32_t ch, std::uint8_t d1,
                      std::uint8_t d2 = 0, std::uint8_t d3 = 0, std::uint8_t d4 = 0, std::int32_t gate = 0);
    CSongEvent* Note(CBlock* blk, std::int32_t t, std::uint32_t ch, std::uint8_t key, std::int32_t gate,
                     std::uint8_t velocity = 100, std::uint8_t release = 64);
    CSongEvent* Cc(CBlock* blk, std::int32_t t, std::uint32_t ch, std::uint8_t controller, std::uint8_t value);
    // A variable-length kind holding bytes.
    CSongEvent* Data(CBlock* blk, std::uint32_t kind, std::int32_t t, const std::vector<std::uint8_t>& bytes,
                     std::uint32_t ch = 0);
    // A meta event: the type byte, then payload.
    CSongEvent* Meta(CBlock* blk, std::int32_t t, std::uint8_t type, const std::vector<std::uint8_t>& payload);
    // A host text item (kind 0x200000) with its string and 64-bit start and end.
    CSongEvent* TextItem(CBlock* blk, std::int32_t t, const std::wstring& text, std::int64_t start = 0,
                         std::int64_t end = 0);

    // Into the conductor block: tempo in microseconds per quarter note (24 bits), time
    // signature n / 2^exponent, key signature.
    CSongEvent* Tempo(std::int32_t t, std::uint32_t tempo);
    CSongEvent* TimeSig(std::int32_t t, std::uint8_t numerator, std::uint8_t exponent);
    CSongEvent* KeySig(std::int32_t t, std::int8_t sharpsFlats, std::uint8_t minor);

    // The record of a short kind (see Short).
    static SongEventRecord ShortRecord(std::uint32_t kind, std::int32_t t, std::uint32_t ch, std::uint8_t d1,
                                       std::uint8_t d2 = 0, std::uint8_t d3 = 0, std::uint8_t d4 = 0,
                                       std::int32_t gate = 0);
    // The record of a meta event whose data (type byte first) stay the caller's.
    static SongEventRecord MetaRecord(std::int32_t t, std::vector<std::uint8_t>& data);

    // Puts a block, or an event of it, into the document's selection.
    void Select(CTrack* trk, CBlock* blk);
    void Select(CTrack* trk, CBlock* blk, CSongEvent* ev);

    // Builds the key-signature list, the meter map and the tempo list.
    void BuildMaps();

    // The position of ev in blk's list; null when it is not there.
    static qv::Position PosOf(const CBlock* blk, CSongEvent* ev) { return blk->GetEventList().Find(ev); }
    // The position of trk in the document's track list, of blk in trk's block list.
    qv::Position PosOf(CTrack* trk) const { return m_doc.GetTrackList().Find(trk); }
    static qv::Position PosOf(const CTrack* trk, CBlock* blk) { return trk->GetBlockList().Find(blk); }

private:
    CQuorvelDoc m_doc;
    CTrack* m_condTrack = nullptr;
    CBlock* m_condBlock = nullptr;
};

// Records every change notice a document posts, as its observer.
class NoticeRecorder {
public:
    explicit NoticeRecorder(CQuorvelDoc& doc)
    {
        doc.SetNoticeObserver([this](const DocChangeNotice& n) { notices.push_back(n); });
    }
    // The notices of a kind, in order.
    std::vector<DocChangeNotice> OfKind(MpGuidEntry kind) const;
    const DocChangeNotice& Last() const { return notices.back(); }

    std::vector<DocChangeNotice> notices;
};

// A track's blocks in list order.
inline std::vector<CBlock*> Blocks(const CTrack* trk)
{
    return std::vector<CBlock*>(trk->GetBlockList().begin(), trk->GetBlockList().end());
}

} // namespace qvtest
