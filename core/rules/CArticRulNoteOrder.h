// The note-ons of a work model by event number, resolved once for a rule loop's walks by
// number (CArticCreExpMgr::SearchByNumber).
//
// Every set of a script walks the model's event-position array by number and asks, at every
// cell, for the note-on it registers (CArticWrk::GetNoteOnInEvntPosArray, which checks the
// record's positions against the model's lists). While the sets run one after another
// (CArticCreExpMgr::CalcProb), nothing changes the cells or the lists: the steps read the
// model and write slots, marks and probabilities, and the lines they hand over are carried out
// after the loop. So the cells are resolved once, when the loop starts, and every set reads
// the answers here.
//
// Nor do the tracks' selection, the events' owners and statuses or the notes' keys, velocities,
// times and gates change, so the notes a set visits (the note-ons of selected tracks) are listed
// once as well, with those fields.
//
// The visits are also listed by key and by velocity, as bit sets over the visits, so that a
// walk whose set stops the notes of some keys or velocities before anything (FixedStops) finds
// the notes they let through (Passing) without a look at the others.
//
// Only the sets' walks write the notes' Prob cells while the sets run, each walk those of its
// own set number; so a set number no walk has written since Build, and for which no visited
// note held a cell at Build, has no cell on any visited note, and a walk passing a note over
// needs not look for one to clear. When every visited note is registered under its own number
// (Distinct), a walk visits each note once, so the cells its own runs store lie behind it.
//
// Invariant: while built for a model, entry n is what GetNoteOnInEvntPosArray(n) answered at
// Build, and the model's event-position array still has the size it had then; Get answers
// from the entries only for that model and size, else it asks the model. The visits are the
// entries whose note lay on a selected track at Build, in rising number (Nos), with the note's
// key, velocity (Bytes), time and gate (Times) as they were then; a visit's infoSlots are its
// note's note-info slots when it had them at Build (a note keeps them until it dies), else null (the
// note is asked: the loop's steps may give it some). A set number for which some visited note
// may hold a Prob cell is marked (MayHoldProb): those held at Build and those the owner reports
// written (ProbWritten) after each walk. A Prob column, while held, is what each visit's note
// holds in the Prob cell of its set number: only a walk of that number writes those cells,
// which asks for no column of its own number, and its report drops the column. In the test build
// the walk checks the kept fields against the note, and Holds (sampled) all of them against the
// model. The owner builds it when the sets start and drops it when they end; nobody else
// notifies it.
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticRulPreTest.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CArticWrk;
class CArticWrkEvnt;

class CArticRulNoteOrder {
public:
    // Resolves every cell of wrk's event-position array.
    void Build(CArticWrk& wrk);
    void Drop();

    // The note-on registered at cell n of wrk, as GetNoteOnInEvntPosArray answers it.
    CArticWrkEvnt* Get(CArticWrk& wrk, std::uint32_t n);
    // Built for wrk while its event-position array has size cells: At answers for it.
    bool Holds(const CArticWrk& wrk, int size) const
    {
        const bool holds = m_wrk == &wrk && size >= 0 && static_cast<std::size_t>(size) == m_notes.size();
        if constexpr (qv::audit::kOn)
            if (holds) Audit();
        return holds;
    }
    // Get for a model it Holds.
    CArticWrkEvnt* At(std::uint32_t n) const { return n < m_notes.size() ? m_notes[n] : nullptr; }

    // A note a set visits: the note-on and its note-info slots when it had them at Build. Its
    // cell number (Nos), key and velocity (Bytes) and time and gate (Times), which the loop does
    // not change either, are kept apart: a walk reads the key and velocity of every visit, the
    // rest of few.
    struct Visit {
        CArticWrkEvnt* evnt;
        const std::int32_t* infoSlots;
        // The note's slots (CArticWrkEvnt::GetNoteInfoSlots) without a look at the note when
        // it had them at Build. (Note: CArticWrkEvnt, kept out of this header.)
        template <class Note = CArticWrkEvnt>
        const std::int32_t* Slots() const
        {
            const Note* note = evnt;
            assert(!infoSlots || infoSlots == note->GetNoteInfoSlots());
            return infoSlots ? infoSlots : note->GetNoteInfoSlots();
        }
    };
    // The entries on selected tracks, in rising number (for a model it Holds).
    const std::vector<Visit>& Visits() const { return m_visits; }
    // The visits' cell numbers, in visit order.
    const std::vector<std::uint32_t>& Nos() const { return m_nos; }
    // A visit's note's key and velocity.
    struct Bytes {
        std::uint8_t key;
        std::uint8_t velocity;
    };
    // One for each visit, in visit order.
    const std::vector<Bytes>& KeysAndVelocities() const { return m_bytes; }
    // Visit k's note's time and gate.
    const CArticRulPreTest::Times& Times(std::size_t k) const { return m_times[k]; }

    // The places of the visits whose key no bit of keyStops and whose velocity no bit of
    // veloStops marks (bit b of word b / 64: that byte stops), rising. Valid until the next
    // call, Build or Drop.
    using ByteStops = CArticRulPreTest::ByteStops;
    std::span<const std::uint32_t> Passing(const ByteStops& keyStops, const ByteStops& veloStops);
    // The places of all the visits, rising (0 to the visit count less one).
    std::span<const std::uint32_t> Places() const { return m_places; }

    // Whether every visit's note has the visit's number as its event number (no note listed twice).
    bool Distinct() const { return m_distinct; }
    // Whether some visited note may hold a Prob cell of set number n.
    bool MayHoldProb(std::uint32_t n) const { return n < m_probHeld.size() ? m_probHeld[n] : n >= kMarked && m_probHeldHigh; }
    // A walk of set number n may have written the visited notes' Prob cells of n.
    void ProbWritten(std::uint32_t n);
    // The visited notes' Prob cells of set number n (GetProb(n)), one for each visit in visit
    // order, for a walk of another set number to read; kept until a walk of n is reported.
    const std::vector<double>& ProbColumn(std::uint32_t n);

    // Cells resolved by asking the model (a step counter).
    std::uint64_t GetResolves() const { return m_resolves; }

private:
    // Compares the entries, visits, marks and column with the model's cells and notes as they
    // stand (the test build).
    void Audit() const;

    CArticWrk* m_wrk = nullptr;  // not owned; null: not built
    std::vector<CArticWrkEvnt*> m_notes;
    std::vector<Visit> m_visits;
    std::vector<std::uint32_t> m_nos;              // by visit
    std::vector<Bytes> m_bytes;                    // by visit
    std::vector<CArticRulPreTest::Times> m_times;  // by visit
    // The visits by the value of one byte field, once built: the values some visit holds, and
    // for each (in that order) the bit set of the visits holding it, Words() words each.
    struct ByteVisits {
        bool built = false;
        std::vector<std::uint8_t> values;
        std::vector<std::uint64_t> bits;
        void Build(const std::vector<Bytes>& bytes, std::uint8_t Bytes::*field, std::size_t words);
        // Sets in stopped the bits of the visits whose value stops marks.
        void AddStopped(const ByteStops& stops, std::size_t words, std::vector<std::uint64_t>& stopped,
                        std::vector<std::uint64_t>& scratch) const;
    };
    std::size_t Words() const { return (m_visits.size() + 63) / 64; }
    ByteVisits m_byKey;
    ByteVisits m_byVelocity;
    std::vector<std::uint32_t> m_places;
    std::vector<std::uint32_t> m_passing;  // Passing's answer at its start
    std::vector<std::uint64_t> m_stopped;  // the visits stopped, a bit each
    std::vector<std::uint64_t> m_scratch;
    // By set number below kMarked: MayHoldProb; the numbers from kMarked are marked together.
    static constexpr std::uint32_t kMarked = 1u << 20;
    std::vector<bool> m_probHeld;
    bool m_probHeldHigh = false;
    bool m_distinct = true;
    // ProbColumn of m_columnSet while m_columnHeld.
    std::vector<double> m_column;
    std::uint32_t m_columnSet = 0;
    bool m_columnHeld = false;
    std::uint64_t m_resolves = 0;
};
