// What every topic of the editing toolkit shares: the list types, the note sink of the
// neighbour queries and the toolkit's limits, over the working model's primitives.
//
// Each topic class (CArticWrkUtilNav, CArticWrkUtilChord, ...) derives from this class once,
// virtually; CArticWrkUtil joins the topics under the one name callers use.
#pragma once

#include "work/CArticWrkPrim.h"

#include <cstdint>

class CArticWrkEvnt;

class CArticWrkUtilBase : public CArticWrkPrim {
public:
    // Byte list of note numbers: each entry a heap byte made by AddNoteList, freed by DelObList.
    using ByteList = qv::PtrList<std::uint8_t>;
    // Takes the notes a neighbour query finds, nearest first, where no list is wanted (the
    // search steps store them straight into a rule's array).
    class NoteSink {
    public:
        virtual void Add(CArticWrkEvnt* e) = 0;
        // Add for each of count events in turn; a sink that stores runs at once overrides it.
        virtual void AddRun(CArticWrkEvnt* const* evnts, int count)
        {
            for (int i = 0; i < count; ++i) Add(evnts[i]);
        }
        // Room for up to count events that a query writes in place; a room given is always
        // followed by Took(the number written, none of them null) before anything else reaches
        // the sink. Null when the sink has none: the query adds them.
        virtual CArticWrkEvnt** Room(int /*count*/) { return nullptr; }
        virtual void Took(int /*count*/) {}

    protected:
        ~NoteSink() = default;
    };

    // The no-time value: a failed search; creating and deleting primitives ignore it.
    static constexpr std::int64_t kNoTime = INT64_MAX;
    // Most points a stepped curve may draw.
    static constexpr std::uint64_t kMaxStepEvnt = 65536;
};
