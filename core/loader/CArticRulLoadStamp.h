// What the latest clean rule load of a load manager was made from.
//
// The conversion driver loads a channel's script twice into the same rule container (once while
// it prepares the run, once when it runs); CArticLoadMgr::LoadRul keeps the container as it is
// instead of parsing the same script again when this stamp matches.
//
// Invariant: while the stamp is set and Match answers its outcome, the container it names holds
// exactly what loading its script (the lines after include expansion) into it builds, with the
// same work model, pitch-bend control, grouping time and (when the script has no init unit)
// pitch-bend processing: the stamp holds the container's change count taken after that load,
// and the container raises that count on every change of its units, sets, subroutines, links
// and loop settings, as the rule loop does before it runs a set (CArticRul::GetChangeCount).
// Only a load that succeeded and reported nothing is stamped. In the test build the loader
// compares, every n-th time, a kept container with a parse of the script of its own.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"

#include <cstdint>
#include <string>
#include <vector>

class CArticRul;
class CArticWrk;

class CArticRulLoadStamp {
public:
    // The links and switches a load reads besides its script.
    struct Key {
        const CArticRul* rul = nullptr;
        const CArticWrk* wrk = nullptr;
        std::uint8_t pbCtrl = 0;
        int pbProc = 0;  // the loader's, before the load; an init unit replaces it
        std::uint32_t grpTime = 0;
    };
    // What the load left in the loader, and how many lines it counted for progress.
    struct Outcome {
        bool initLoaded = false;
        int pbProc = 0;
        int tgMode = 0;
        int instNum = 0;
        int progressLines = 0;
    };

    // Holds the script of the load under way; the stamp stays unset until Set.
    void TakeScript(const qv::StringList& script);
    // Stamps the load whose script was taken last; changeCount is the container's after it.
    void Set(const Key& key, std::uint64_t changeCount, const Outcome& outcome);
    // Takes the container's change count again after a reuse touched its loop settings.
    void Renew(std::uint64_t changeCount) { m_changeCount = changeCount; }
    void Reset() { m_set = false; }
    // The stamped outcome when the same load is asked again of the unchanged container; null
    // otherwise.
    const Outcome* Match(const Key& key, const qv::StringList& script, std::uint64_t changeCount) const;

private:
    bool m_set = false;
    Key m_key;
    Outcome m_outcome;
    std::uint64_t m_changeCount = 0;
    std::string m_text;                  // the script's lines one after another
    std::vector<std::size_t> m_lengths;  // and their lengths
};
