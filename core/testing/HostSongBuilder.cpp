/*
 * Builds test songs by filling event records and passing them down through track and block. Short,
 * Data and Meta, and the helpers resting on them, end in Event, which creates the event and hands
 * it to its block; TextItem does this itself because it sets the time separately. Blocks and
 * events are handed over through owning pointers, and the caller gets a plain pointer back, or
 * null on failure, to use in later calls such as Select.
 */
#include "testing/HostSongBuilder.h"

#include "work/MpRecords.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qvtest {

// The conductor track goes in before any other, so AddTrack(ch) counts it and gives the first MIDI
// track index 1.
HostSongBuilder::HostSongBuilder()
{
    TrackInfo info;
    info.index = 0;
    info.channel = 0;
    m_condTrack = AddTrack(info);
    m_condBlock = AddBlock(m_condTrack, 0, 0);
}

CTrack* HostSongBuilder::AddTrack(const TrackInfo& info)
{
    CTrack* trk = nullptr;
    if (!m_doc.NewTrack(trk)) {
        ADD_FAILURE() << "NewTrack failed";
        return nullptr;
    }
    trk->SetInfo(info, 1);
    return trk;
}

CTrack* HostSongBuilder::AddTrack(std::int32_t ch)
{
    TrackInfo info;
    info.channel = ch;
    // The count is read before the track is made, so it equals the new track's place in the list.
    info.index = m_doc.GetTrackCount();
    return AddTrack(info);
}

CBlock* HostSongBuilder::AddBlock(CTrack* trk, std::int32_t start, std::int32_t end, std::int32_t type)
{
    std::unique_ptr<CBlock> blk;
    if (!trk->NewBlock(blk)) return nullptr;
    BlockInfo info;
    info.type = type;
    info.start = start;
    info.end = end;
    blk->SetInfo(info, 1);
    // AddBlock gets the owning pointer by reference and can empty it, so the plain pointer is
    // taken first.
    CBlock* p = blk.get();
    if (!trk->AddBlock(blk)) {
        ADD_FAILURE() << "AddBlock failed";
        return nullptr;
    }
    return p;
}

// A failure here gives null without a test failure, unlike a failed NewTrack or AddBlock, so
// callers that need the event check the result.
CSongEvent* HostSongBuilder::Event(CBlock* blk, const SongEventRecord& rec)
{
    std::unique_ptr<CSongEvent> ev;
    if (!CBlock::NewEvent(ev) || !ev->SetRecord(rec, 1)) return nullptr;
    CSongEvent* p = ev.get();
    return blk->AddEvent(ev) ? p : nullptr;
}

CSongEvent* HostSongBuilder::Short(CBlock* blk, std::uint32_t kind, std::int32_t t, std::uint32_t ch,
                                   std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4,
                                   std::int32_t gate)
{
    return Event(blk, ShortRecord(kind, t, ch, d1, d2, d3, d4, gate));
}

SongEventRecord HostSongBuilder::ShortRecord(std::uint32_t kind, std::int32_t t, std::uint32_t ch, std::uint8_t d1,
                                             std::uint8_t d2, std::uint8_t d3, std::uint8_t d4, std::int32_t gate)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = t;
    rec.channel = ch;
    rec.data1 = d1;
    rec.data2 = d2;
    rec.data3 = d3;
    rec.data4 = d4;
    rec.gate = gate;
    return rec;
}

// The record points into the caller's vector, which must outlive it and must not grow meanwhile,
// as a reallocation would leave the pointer dangling.
SongEventRecord HostSongBuilder::MetaRecord(std::int32_t t, std::vector<std::uint8_t>& data)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kSongMeta;
    rec.time = t;
    rec.dataLength = static_cast<std::uint32_t>(data.size());
    rec.data = data.data();
    return rec;
}

CBlock* HostSongBuilder::AddReference(CTrack* trk, std::int32_t start, std::int32_t end, CTrack* refTrk,
                                      CBlock* refBlk)
{
    CBlock* blk = AddBlock(trk, start, end, kBlockReference);
    if (!blk) return nullptr;
    // Starting from the block's own record keeps the type, start and end that AddBlock set, while
    // the two reference positions are filled in.
    BlockInfo info = blk->GetInfo();
    info.refTrack = PosOf(refTrk);
    info.refBlock = PosOf(refTrk, refBlk);
    blk->SetInfo(info, 0);
    return blk;
}

void HostSongBuilder::Select(CTrack* trk, CBlock* blk)
{
    m_doc.SelectBlock(PosOf(trk), PosOf(trk, blk));
}

void HostSongBuilder::Select(CTrack* trk, CBlock* blk, CSongEvent* ev)
{
    m_doc.SelectEvent(PosOf(trk), PosOf(trk, blk), PosOf(blk, ev));
}

CSongEvent* HostSongBuilder::Note(CBlock* blk, std::int32_t t, std::uint32_t ch, std::uint8_t key,
                                  std::int32_t gate, std::uint8_t velocity, std::uint8_t release)
{
    return Short(blk, kSongNoteOn, t, ch, key, velocity, release, 0, gate);
}

CSongEvent* HostSongBuilder::Cc(CBlock* blk, std::int32_t t, std::uint32_t ch, std::uint8_t controller,
                                std::uint8_t value)
{
    return Short(blk, kSongControl, t, ch, controller, value);
}

CSongEvent* HostSongBuilder::Data(CBlock* blk, std::uint32_t kind, std::int32_t t,
                                  const std::vector<std::uint8_t>& bytes, std::uint32_t ch)
{
    // The record's data pointer is not const, so it points at a local copy, which lives until
    // Event has returned.
    std::vector<std::uint8_t> copy = bytes;
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = t;
    rec.channel = ch;
    rec.dataLength = static_cast<std::uint32_t>(copy.size());
    rec.data = copy.data();
    return Event(blk, rec);
}

// The type byte leads and no length byte is added: a tempo of 500000 gives 51 07 A1 20 in hex,
// with dataLength 4.
CSongEvent* HostSongBuilder::Meta(CBlock* blk, std::int32_t t, std::uint8_t type,
                                  const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> bytes(payload.size() + 1);
    bytes[0] = type;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 1);
    return Data(blk, kSongMeta, t, bytes);
}

CSongEvent* HostSongBuilder::TextItem(CBlock* blk, std::int32_t t, const std::wstring& text, std::int64_t start,
                                      std::int64_t end)
{
    std::wstring source = text;
    MPEVENT_TEXT item{};
    item.text = source.data();
    item.start = start;
    item.end = end;
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kSongText;
    // The data are the item structure itself, so the length is its size and not that of the text,
    // which is reached through its pointer.
    rec.dataLength = sizeof item;
    rec.data = reinterpret_cast<std::uint8_t*>(&item);
    std::unique_ptr<CSongEvent> ev;
    if (!CBlock::NewEvent(ev) || !ev->SetRecord(rec, 1)) return nullptr;
    ev->SetTime(t);  // a text item keeps the event's own time
    CSongEvent* p = ev.get();
    return blk->AddEvent(ev) ? p : nullptr;
}

// The 24 bits go high byte first, and bits above them are dropped: 500000 is 0x07A120, sent as 07
// A1 20.
CSongEvent* HostSongBuilder::Tempo(std::int32_t t, std::uint32_t tempo)
{
    return Meta(m_condBlock, t, 0x51,
                {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                 static_cast<std::uint8_t>(tempo)});
}

// The exponent is a power of two, so 6/8 is passed as 6 and 3.
CSongEvent* HostSongBuilder::TimeSig(std::int32_t t, std::uint8_t numerator, std::uint8_t exponent)
{
    return Meta(m_condBlock, t, 0x58, {numerator, exponent, 24, 8});
}

// Flats are negative and stored as two's complement: three flats, -3, become the byte 0xFD.
CSongEvent* HostSongBuilder::KeySig(std::int32_t t, std::int8_t sharpsFlats, std::uint8_t minor)
{
    return Meta(m_condBlock, t, 0x59, {static_cast<std::uint8_t>(sharpsFlats), minor});
}

// Adding a signature or tempo does not call this, so it is run after the last such event.
void HostSongBuilder::BuildMaps()
{
    m_doc.BuildKeySigList();
    m_doc.BuildMeterMap();
    m_doc.BuildTempoList();
}

std::vector<DocChangeNotice> NoticeRecorder::OfKind(MpGuidEntry kind) const
{
    std::vector<DocChangeNotice> out;
    for (const DocChangeNotice& n : notices)
        if (n.kind == MpGuid(kind)) out.push_back(n);
    return out;
}

} // namespace qvtest
