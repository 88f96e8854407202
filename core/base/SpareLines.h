// Lines kept for reuse by a string list that is emptied and filled again and again: the rule
// lines handed over for every channel (CQVConvPrm) and the front's copy of them (CArticProc).
// Emptying moves the list's nodes here; a new line takes the first kept node back and is
// written over its string, so filling the list again with the same script allocates nothing.
//
// Invariant: the kept nodes belong to no other list and hold strings that are never read; a
// list filled through Add holds exactly the lines added, in order, as AddTail would make them.
#pragma once

#include "base/List.h"

#include <string>
#include <string_view>

namespace qv {

class SpareLines {
public:
    SpareLines() = default;
    SpareLines(const SpareLines&) = delete;
    SpareLines& operator=(const SpareLines&) = delete;

    // Empties list, keeping its nodes and their strings' room; its lines are the first reused,
    // in their order (a script handed over again finds each line's room).
    void Take(StringList& list)
    {
        while (const Position p = m_spare.GetHeadPosition()) m_spare.MoveToTail(p, list);
        while (const Position p = list.GetHeadPosition()) list.MoveToTail(p, m_spare);
    }
    // Appends a copy of text to list.
    void Add(StringList& list, std::string_view text)
    {
        const Position p = m_spare.GetHeadPosition();
        if (!p) {
            list.AddTail(std::string(text));
            return;
        }
        m_spare.GetAt(p).assign(text);
        m_spare.MoveToTail(p, list);
    }

private:
    StringList m_spare;
};

} // namespace qv
