// Whether renumbering a model again would change anything.
//
// CArticWrk::Renumber numbers the events 0 up in walk order and registers each anew. Asked again
// of a model in which nothing was counted since, that walk would give the same numbers and
// records; Renumber then answers the stamped result instead of walking.
//
// Invariant: while Match answers a result, the model's cell and edit stamps are those it had
// after a renumbering that registered every event (none refused), so every event holds the number
// that walk gives it and every cell its event. The model raises its cell stamp on every change of
// a cell or record (including that renumbering) and its edit stamp on every counted list edit
// (CArticWrk::CountEdit); a cell stamp of 0 never matches.
#pragma once

#include <cstdint>

class CArticWrkRenumberMemo {
public:
    // The stamped result while both stamps are those of the stamped renumbering; null otherwise.
    const int* Match(std::uint64_t cells, std::uint64_t edits) const;
    // Stamps a renumbering that registered every event, with the stamps taken after it.
    void Set(std::uint64_t cells, std::uint64_t edits, int result);

private:
    std::uint64_t m_cells = 0;
    std::uint64_t m_edits = 0;
    int m_result = 0;
};
