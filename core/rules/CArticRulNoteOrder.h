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
// Nor do the tracks' selection, the events' owners or the notes' keys and velocities change,
// so the notes a set visits (the note-ons of selected tracks) are listed once as well, with
// their keys and velocities.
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
// entries whose note lay on a selected track at Build, in rising number. A set number for
// which some visited note may hold a Prob cell is marked (MayHoldProb): those held at Build and
// those the owner reports written (ProbWritten) after each walk. The owner builds it when the
// sets start and drops it when they end; nobody else notifies it.
#pragma once

#include <cstddef>
#include <cstdint>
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
        return m_wrk == &wrk && size >= 0 && static_cast<std::size_t>(size) == m_notes.size();
    }
    // Get for a model it Holds.
    CArticWrkEvnt* At(std::uint32_t n) const { return n < m_notes.size() ? m_notes[n] : nullptr; }

    // A note a set visits: its cell number, its key and velocity (which the loop does not
    // change either) and the note-on there.
    struct Visit {
        std::uint32_t no;
        std::uint8_t key;
        std::uint8_t velocity;
        CArticWrkEvnt* evnt;
    };
    // The entries on selected tracks, in rising number (for a model it Holds).
    const std::vector<Visit>& Visits() const { return m_visits; }

    // Whether every visit's note has the visit's number as its event number (no note listed twice).
    bool Distinct() const { return m_distinct; }
    // Whether some visited note may hold a Prob cell of set number n.
    bool MayHoldProb(std::uint32_t n) const { return n < m_probHeld.size() ? m_probHeld[n] : n >= kMarked && m_probHeldHigh; }
    // A walk of set number n may have written the visited notes' Prob cells of n.
    void ProbWritten(std::uint32_t n);

    // Cells resolved by asking the model (a step counter).
    std::uint64_t GetResolves() const { return m_resolves; }

private:
    CArticWrk* m_wrk = nullptr;  // not owned; null: not built
    std::vector<CArticWrkEvnt*> m_notes;
    std::vector<Visit> m_visits;
    // By set number below kMarked: MayHoldProb; the numbers from kMarked are marked together.
    static constexpr std::uint32_t kMarked = 1u << 20;
    std::vector<bool> m_probHeld;
    bool m_probHeldHigh = false;
    bool m_distinct = true;
    std::uint64_t m_resolves = 0;
};
