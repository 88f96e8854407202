// Hand-built working models for tests.
//
// WrkModelBuilder makes a CArticWrk with the conductor track 0 (its block 0 is the measure
// block) and lets a test add part tracks, blocks and events in a few lines. Events get the
// model's next free event number, are inserted in time order and registered, and their measure
// positions follow their times; condition events (time and key signatures, tempo, pitch-bend
// range, expression) are also recorded in their block's condition lists. Add time signatures
// before the events they govern: positions are computed when an event is added. Used by the tests of
// the editing toolkit, the rule engine and the expression stages.
#pragma once

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <cstdint>
#include <vector>

namespace qvtest {

class WrkModelBuilder {
public:
    WrkModelBuilder();
    WrkModelBuilder(const WrkModelBuilder&) = delete;
    WrkModelBuilder& operator=(const WrkModelBuilder&) = delete;

    CArticWrk& Wrk() { return m_wrk; }
    CArticWrkTrk* CondTrk() const { return m_trk0; }
    CArticWrkBlk* MeasBlk() const { return m_meas; }

    // A part track numbered trkNo with one block (its SelTrk is sel).
    CArticWrkTrk* AddTrk(std::uint32_t trkNo, int sel = 1, std::uint32_t ch = 0);
    // One more block of trk.
    CArticWrkBlk* AddBlk(CArticWrkTrk* trk);
    // The index-th block of trk.
    static CArticWrkBlk* Blk(CArticWrkTrk* trk, int index = 0) { return trk->Get(index); }

    // Any event: status, data bytes and gate, inserted by time and registered.
    CArticWrkEvnt* Event(CArticWrkBlk* blk, std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0,
                         std::uint8_t p2 = 0, std::uint8_t p3 = 0, std::int64_t gate = 0);
    CArticWrkEvnt* Note(CArticWrkBlk* blk, std::int64_t t, std::uint8_t key, std::int64_t gate,
                        std::uint8_t velocity = 100);
    // Note with fingering on string gen.
    CArticWrkEvnt* Note(CArticWrkBlk* blk, std::int64_t t, std::uint8_t key, std::int64_t gate,
                        std::uint8_t velocity, std::uint8_t gen);
    // Controller change, recorded as a condition when it is one (controller 11).
    CArticWrkEvnt* Cc(CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller, std::uint8_t value);
    // Pitch bend of value -8192..8191.
    CArticWrkEvnt* Pb(CArticWrkBlk* blk, std::int64_t t, int value);
    // Packed NRPN (0x10) / RPN (0x20) / voice (0x30), recorded as a condition when it is one.
    CArticWrkEvnt* Packed(CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                          std::uint8_t lsb, std::uint8_t value);
    // Meta event with its data bytes.
    CArticWrkEvnt* Meta(CArticWrkBlk* blk, std::int64_t t, std::uint8_t type, const std::vector<std::uint8_t>& data);
    // Text meta event (type 1).
    CArticWrkEvnt* Text(CArticWrkBlk* blk, std::int64_t t, const char* text);
    // Time signature, key signature and tempo in the measure block, recorded as conditions.
    CArticWrkEvnt* TimeSig(std::int64_t t, std::uint8_t numerator, std::uint8_t denominator);
    CArticWrkEvnt* KeySig(std::int64_t t, std::int8_t sharpsFlats, std::uint8_t minor);
    CArticWrkEvnt* Tempo(std::int64_t t, std::uint32_t microsPerQuarter);

private:
    CArticWrkEvnt* Insert(CArticWrkBlk* blk, CArticWrkEvnt* e, bool cond);

    CArticWrk m_wrk;
    CArticWrkTrk* m_trk0 = nullptr;
    CArticWrkBlk* m_meas = nullptr;
};

// The events of a block or a list, in order.
std::vector<CArticWrkEvnt*> Events(const CArticWrkBlk* blk);
std::vector<CArticWrkEvnt*> Events(const qv::PtrList<CArticWrkEvnt>& list);
// The events of every part track (the measure track 0 left out), track by track.
std::vector<CArticWrkEvnt*> PartEvents(CArticWrk& wrk);

} // namespace qvtest
