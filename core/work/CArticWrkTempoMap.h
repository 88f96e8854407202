// Index of one block's time signatures and tempo events, kept by CArticWrkBlk.
//
// The measure of a time (CArticWrk::GetEvntMeas), the time of a measure position
// (CArticWrk::GetEvntTime) and the tempo in effect at a time (CArticWrkUtil::GetCurrentTempo)
// each walk the block's list, from the tail or from the head, to the signature or tempo event
// that governs. A song recorded with a tempo track has thousands of tempo events in the block
// that holds the measure information, and every event's time is turned into a measure, so the
// walks grow with the song times the conductor. This index answers each in logarithmic time.
//
// Invariant: each of the two parts (signatures: meta events of type 0x58; tempos: type 0x51)
// was built, or last appended to, at the block's change count of that part, C, and the list's
// change count, count, head and tail L, N, H, T. While the block's count is still C and the list
// still has L, N, H and T, the part lists every such event of the list, in list order, with the time (and for a
// signature the measure position) it holds. Running minima (signatures, from the tail) and
// maxima (tempos, from the head) over those let a binary search find what the plain walks find
// in any list order. Data bytes are read from the event when answering.
//
// Who notifies it: the block raises both parts' counts on every link and unlink (an event linked
// at the tail of a current part is appended instead), and when a listed event's status or meta
// type changes, a listed signature's or tempo event's data bytes change, or a listed
// signature's measure position changes (CArticWrkEvnt::KindChanged ->
// CArticWrkBlk::EvntKindChanged); the signatures' count when a listed signature's time changes,
// the tempos' count when a listed tempo event's time changes (CArticWrkBlk::EvntChanged). The
// count and list shape also cover changes made on the list itself (qv::List::GetChangeCount).
// Answers are those of the walks.
#pragma once

#include "base/List.h"

#include <cstdint>
#include <vector>

class CArticWrkEvnt;

class CArticWrkTempoMap {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    static bool IsSig(const CArticWrkEvnt* e);
    static bool IsTempo(const CArticWrkEvnt* e);

    // Makes the part current for the block's count (rebuilt when it is not).
    void SigsFor(const EvntList& list, std::uint64_t changes);
    void TemposFor(const EvntList& list, std::uint64_t changes);
    // After e was linked at node: a part current before the link (at the count it had, the
    // count raised to changes by the link) takes e when node is the new tail.
    void Linked(const EvntList& list, qv::Position node, std::uint64_t sigChanges, std::uint64_t tempoChanges);

    // The signature the tail walk of GetEvntMeas stops at: the last in list order whose time is
    // at or before t and that has a measure length (GetTimeSig); null when none.
    CArticWrkEvnt* SigAtOrBefore(std::int64_t t) const;
    // The same, with *until set to the first later time at which the answer may differ
    // (INT64_MAX for none): every time from t to before it has the same answer.
    CArticWrkEvnt* SigAtOrBefore(std::int64_t t, std::int64_t* until) const;
    // The same for GetEvntTime: the last whose measure position is at or before (meas, beat, tick).
    CArticWrkEvnt* SigAtOrBefore(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick) const;
    // The tempo event the head walk of CheckSameTimeMetaEvnt (0xFF, 0x51) stops at: the first
    // at t when one comes before any later one, else the last before the first later one.
    CArticWrkEvnt* TempoAt(std::int64_t t) const;

    // The walks the answers stand for, over the list as it is now (the cache audit compares
    // them with the answers; they count no steps).
    static CArticWrkEvnt* WalkSigAtOrBefore(const EvntList& list, std::int64_t t);
    static CArticWrkEvnt* WalkSigAtOrBefore(const EvntList& list, std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    static CArticWrkEvnt* WalkTempoAt(const EvntList& list, std::int64_t t);

    // Entries looked at by the answers, and whole builds, since the map was made (step counters).
    std::int64_t GetSteps() const { return m_steps; }
    std::int64_t GetBuilds() const { return m_builds; }

private:
    struct Pos {
        std::uint32_t meas = 0;
        std::uint32_t beat = 0;
        std::uint32_t tick = 0;
    };
    struct Sig {
        CArticWrkEvnt* evnt;
        std::int64_t time;
        Pos pos;
    };
    struct Tempo {
        CArticWrkEvnt* evnt;
        std::int64_t time;
    };
    // What a part was built on.
    struct Shape {
        std::uint64_t changes = 0;
        std::int64_t count = -1;
        qv::Position head = nullptr;
        qv::Position tail = nullptr;
        std::uint32_t listChanges = 0;
        bool Is(const EvntList& list, std::uint64_t c) const;
        void Take(const EvntList& list, std::uint64_t c);
    };

    static bool PosAtOrBefore(const Pos& a, const Pos& b);
    void AddSig(CArticWrkEvnt* e);
    void AddTempo(CArticWrkEvnt* e);

    std::vector<Sig> m_sigs;
    std::vector<std::int64_t> m_sigTimeMin;  // minima of the signatures' times from each on
    std::vector<Pos> m_sigPosMin;            // minima of their positions from each on
    Shape m_sigShape;
    std::vector<Tempo> m_tempos;
    std::vector<std::int64_t> m_tempoTimeMax;  // maxima of the tempo events' times up to each
    Shape m_tempoShape;
    mutable std::int64_t m_steps = 0;
    std::int64_t m_builds = 0;
};
