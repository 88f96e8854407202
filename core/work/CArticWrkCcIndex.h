// Index of a working model's controller changes by event number, kept by CArticWrk.
//
// The controller level at a note (CArticWrkUtil::GetFrontContCcEvnt, asked by the rule search
// and the set-up expressions for every note) looks for the nearest earlier change of one
// controller below the note's number. Walking the cells down costs up to the whole model when
// the part has no such change. Once plain walks have cost more than building it, CArticWrk
// answers GetPrevCcInEvntPosArray from this index: per controller number, the cells whose
// record holds a change of that controller, ascending.
//
// Invariant: while `built`, every cell whose record's work event has status 0xB0 and first data
// byte c is in the list of c, ascending and without repeats. A list may also hold cells that no
// longer qualify; a query looks at each cell it passes through the stored list positions
// (resolve), so the answers are those of the plain walk, and drops the cells it finds stale.
//
// Who notifies it: CArticWrk, for every record set (Noted) and every value change of an event
// held in exactly the cell of its number (Noted); a cell that would not go at the end of its list
// and the clearing of the cells drop the index (Drop). CArticWrk starts it empty (Start) when the
// first record goes into cells that hold none, so that a model filled in number order needs no
// build.
#pragma once

#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class CArticWrkCcIndex {
public:
    // Fills the lists from the records' events (stored(n): the work event of cell n or null).
    template <class Stored>
    void Build(std::uint32_t size, Stored stored)
    {
        Start();
        for (std::uint32_t n = 0; n < size; ++n) {
            ++visits;
            if (const CArticWrkEvnt* e = stored(n)) Noted(n, e);
        }
    }
    // Built on cells that hold no record: every list empty, kept from here by Noted.
    void Start()
    {
        for (std::vector<std::uint32_t>& list : m_lists) list.clear();
        built = true;
        debt = 0;
    }
    void Drop()
    {
        built = false;
        debt = 0;
    }

    // Cell n's record now holds e (or e's values changed).
    void Noted(std::uint32_t n, const CArticWrkEvnt* e);

    // The change of controller c with the highest cell number below no that lies before t;
    // null when there is none. stored(n) gives the work event of cell n, resolve(n) the event
    // found through its stored list positions (null when none).
    template <class Stored, class Resolve>
    CArticWrkEvnt* PrevBefore(std::uint32_t no, std::int64_t t, std::uint8_t c, Stored stored, Resolve resolve)
    {
        std::vector<std::uint32_t>& list = m_lists[c];
        auto it = std::lower_bound(list.begin(), list.end(), no);
        ++visits;
        CArticWrkEvnt* found = nullptr;
        auto stale = list.end();
        while (it != list.begin()) {
            --it;
            ++visits;
            const CArticWrkEvnt* s = stored(*it);
            if (!Qualifies(s, c)) {
                if (stale == list.end()) stale = it;
                *it = kStale;
                continue;
            }
            CArticWrkEvnt* e = resolve(*it);
            if (e && e->GetTime() < t) {
                found = e;
                break;
            }
        }
        if (stale != list.end()) list.erase(std::remove(it, stale + 1, kStale), stale + 1);
        return found;
    }

    // Entries and cells looked at over the index's life.
    std::uint64_t visits = 0;

    bool built = false;
    // Plain walk cost since the index was last dropped.
    std::int64_t debt = 0;

private:
    static constexpr std::uint32_t kStale = ~std::uint32_t{0};

    static bool Qualifies(const CArticWrkEvnt* e, std::uint8_t c);

    std::array<std::vector<std::uint32_t>, 256> m_lists;
};
