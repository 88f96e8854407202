// The kinds of event a block's list may hold, so that a walk for kinds the block holds none of
// ends at once instead of reading every event (CQuorvelDoc::SeekEvent, under the host services'
// event walks by kind; the song data manager's checks and its writer). Each block (CBlock) keeps
// one.
//
// Invariant: while known, every event of the list has a kind among the kept bits; a bit may
// outlive the last event of its kind, since a removal leaves it. The block adds each inserted
// event's kind, makes the mask known and empty when its list is emptied and unknown when an event
// of the list changes in place (CBlock::MarkEventsChanged: its kind may have changed). A walk
// that has just read every event of the list makes it known again with exactly the kinds it met.
#pragma once

#include <cstdint>

class EventKindMask {
public:
    // Whether the list is known to hold no event of any of kinds.
    bool Lacks(std::uint32_t kinds) const { return m_known && (m_kinds & kinds) == 0; }

    // An event of kind joined the list.
    void Added(std::uint32_t kind) { m_kinds |= kind; }
    // The list was emptied.
    void Emptied()
    {
        m_known = true;
        m_kinds = 0;
    }
    // An event of the list changed in place: nothing is known until the next whole walk.
    void Forget()
    {
        m_known = false;
        m_kinds = 0;
    }
    // Every event of the list was just read: these are their kinds.
    void Learn(std::uint32_t kinds)
    {
        m_known = true;
        m_kinds = kinds;
    }

private:
    bool m_known = true;  // a new list is empty
    std::uint32_t m_kinds = 0;
};
