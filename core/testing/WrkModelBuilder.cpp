/*
 * Builds small work models for tests out of real tracks, blocks and events. The constructor lays
 * down track 0 and its measure block, which the tempo and signature methods write to; the other
 * event methods take the block to fill. Event and Meta create an event, set its contents, then its
 * time, and pass it to Insert, which sorts it into the block. TimeSig fills in time and measure
 * position itself, so it goes to Insert directly. The free functions at the end collect event
 * pointers for a test to compare.
 */
#include "testing/WrkModelBuilder.h"

#include "work/CArticUtil.h"

#include <cstring>

namespace qvtest {

WrkModelBuilder::WrkModelBuilder()
{
    m_trk0 = new CArticWrkTrk(&m_wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    m_wrk.AddTail(m_trk0);
    m_meas = m_trk0->NewBlk();
    m_wrk.SetMeasBlk(m_meas);
}

// The first block is made here, so Blk(trk) works on the returned track without a call to AddBlk.
CArticWrkTrk* WrkModelBuilder::AddTrk(std::uint32_t trkNo, int sel, std::uint32_t ch)
{
    auto* trk = new CArticWrkTrk(&m_wrk, trkNo, ch, 0);
    m_wrk.AddTail(trk);
    trk->SetSelTrk(sel);
    trk->NewBlk();
    return trk;
}

CArticWrkBlk* WrkModelBuilder::AddBlk(CArticWrkTrk* trk)
{
    return trk->NewBlk();
}

// The event needs its time before it comes here, since Sort places it by time. SetCondPos follows
// Sort, so an event is already in its block when it is recorded as a condition.
CArticWrkEvnt* WrkModelBuilder::Insert(CArticWrkBlk* blk, CArticWrkEvnt* e, bool cond)
{
    blk->Sort(e, 1);
    if (cond) blk->SetCondPos(e);
    return e;
}

CArticWrkEvnt* WrkModelBuilder::Event(CArticWrkBlk* blk, std::uint8_t status, std::int64_t t, std::uint8_t p1,
                                      std::uint8_t p2, std::uint8_t p3, std::int64_t gate)
{
    auto* e = new CArticWrkEvnt(blk, m_wrk.GetFreeEvntNo());
    e->SetStatus(status);
    e->SetPost1(p1);
    e->SetPost2(p2);
    e->SetPost3(p3);
    e->SetGateTime(gate);
    e->SetTime(t, 1);
    return Insert(blk, e, false);
}

CArticWrkEvnt* WrkModelBuilder::Note(CArticWrkBlk* blk, std::int64_t t, std::uint8_t key, std::int64_t gate,
                                     std::uint8_t velocity)
{
    return Event(blk, 0x90, t, key, velocity, 0, gate);
}

CArticWrkEvnt* WrkModelBuilder::Note(CArticWrkBlk* blk, std::int64_t t, std::uint8_t key, std::int64_t gate,
                                     std::uint8_t velocity, std::uint8_t gen)
{
    // The fingering is added once the note is already in its block; only gen is passed on, the
    // other values are 0.
    CArticWrkEvnt* e = Note(blk, t, key, gate, velocity);
    e->SetFngrInfo(0, gen, 0, 0);
    return e;
}

CArticWrkEvnt* WrkModelBuilder::Cc(CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller, std::uint8_t value)
{
    // SetCondPos is called for every controller number; this method does no filtering of its own.
    CArticWrkEvnt* e = Event(blk, 0xB0, t, controller, value);
    blk->SetCondPos(e);
    return e;
}

CArticWrkEvnt* WrkModelBuilder::Pb(CArticWrkBlk* blk, std::int64_t t, int value)
{
    // Shifts the signed bend to 0..16383 and splits it into 7-bit halves, low half first: -8192
    // gives 0 and 0, 0 gives 0 and 64, 8191 gives 127 and 127. A value outside the range wraps, so
    // 8192 gives the same bytes as -8192.
    const int u = value + 8192;
    return Event(blk, 0xE0, t, static_cast<std::uint8_t>(u & 0x7F), static_cast<std::uint8_t>((u >> 7) & 0x7F));
}

CArticWrkEvnt* WrkModelBuilder::Packed(CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                       std::uint8_t lsb, std::uint8_t value)
{
    // The kind serves as the status byte, and the value goes into the third data byte, which
    // notes, controllers and bends leave at 0.
    CArticWrkEvnt* e = Event(blk, kind, t, msb, lsb, value);
    blk->SetCondPos(e);
    return e;
}

CArticWrkEvnt* WrkModelBuilder::Meta(CArticWrkBlk* blk, std::int64_t t, std::uint8_t type,
                                     const std::vector<std::uint8_t>& data)
{
    auto* e = new CArticWrkEvnt(blk, m_wrk.GetFreeEvntNo());
    e->SetStatus(0xFF);
    e->SetMeta(type, data.data(), static_cast<std::uint32_t>(data.size()));
    e->SetTime(t, 1);
    return Insert(blk, e, false);
}

CArticWrkEvnt* WrkModelBuilder::Text(CArticWrkBlk* blk, std::int64_t t, const char* text)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    // The terminating zero is not stored, so an empty text gives a meta event without data.
    return Meta(blk, t, 0x01, std::vector<std::uint8_t>(p, p + std::strlen(text)));
}

CArticWrkEvnt* WrkModelBuilder::TimeSig(std::int64_t t, std::uint8_t numerator, std::uint8_t denominator)
{
    // A time signature keeps the position it is given: take it from the measures before it.
    std::uint32_t meas = 1;
    std::uint32_t beat = 1;
    std::uint32_t tick = 0;
    m_wrk.GetEvntMeas(t, &meas, &beat, &tick);
    std::uint8_t body[4] = {};
    // Ticks per beat, from 1920 to a whole note: denominator 4 gives 480, 8 gives 240. The
    // denominator is the written number, not its power of two, and must not be 0.
    CArticUtil::SetBeat(body, numerator, denominator, static_cast<std::uint32_t>(1920 / denominator));
    auto* e = new CArticWrkEvnt(m_meas, m_wrk.GetFreeEvntNo());
    e->SetStatus(0xFF);
    e->SetMeta(0x58, body, 4);
    _WRK_EVNT rec;
    // Reads the whole record back so that only time and position change when it is set again.
    e->Get(rec);
    rec.Time = t;
    rec.Meas = meas;
    rec.Beat = beat;
    rec.Tick = tick;
    e->Set(rec);
    return Insert(m_meas, e, true);
}

CArticWrkEvnt* WrkModelBuilder::KeySig(std::int64_t t, std::int8_t sharpsFlats, std::uint8_t minor)
{
    std::uint8_t body[2] = {};
    CArticUtil::SetMeter(body, sharpsFlats, minor);
    CArticWrkEvnt* e = Meta(m_meas, t, 0x59, std::vector<std::uint8_t>(body, body + 2));
    m_meas->SetCondPos(e);
    return e;
}

CArticWrkEvnt* WrkModelBuilder::Tempo(std::int64_t t, std::uint32_t microsPerQuarter)
{
    std::uint8_t body[3] = {};
    CArticUtil::SetTempo(body, microsPerQuarter);
    CArticWrkEvnt* e = Meta(m_meas, t, 0x51, std::vector<std::uint8_t>(body, body + 3));
    m_meas->SetCondPos(e);
    return e;
}

std::vector<CArticWrkEvnt*> Events(const CArticWrkBlk* blk)
{
    std::vector<CArticWrkEvnt*> out;
    // GetNext returns the event at p and moves p on, which is why the loop has no step of its own.
    for (qv::Position p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p));
    return out;
}

std::vector<CArticWrkEvnt*> Events(const qv::PtrList<CArticWrkEvnt>& list)
{
    return std::vector<CArticWrkEvnt*>(list.begin(), list.end());
}

std::vector<CArticWrkEvnt*> PartEvents(CArticWrk& wrk)
{
    std::vector<CArticWrkEvnt*> out;
    for (CArticWrkTrk* trk : *wrk.GetTrkList()) {
        // Tracks are skipped by number, not by place in the list.
        if (trk->GetTrkNo() == 0) continue;
        for (CArticWrkBlk* blk : *trk->GetBlkList())
            for (CArticWrkEvnt* e : *blk->GetEvntList()) out.push_back(e);
    }
    return out;
}

} // namespace qvtest
