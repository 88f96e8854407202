// The host song's conductor block as the editor bridge reads it for the musical context at a
// time (CArticEditorUtil::GetCurBeat, GetCurTempo, GetCurKey, GetCurChord, GetTimeFromMeter,
// GetTimeFromKey), read once per rule loop.
//
// Each of those queries walks the master track's first block from its head to the first event
// later than the time asked, through the host services, and keeps the last meta event of its
// kind. The scripts ask at every note, so a song with a tempo track costs the notes times the
// tempo events. Inside a rule loop the bridge reads the block once into this map and answers
// each query with binary searches: the walk visits the events before the first later one (and
// fails when it reaches its failure first), and of the meta events among them the last of the
// kind asked wins.
//
// Invariant: a map made while loop L is in progress (CArticRulValCode::CurrentLoop) holds, for
// its facade, every event of the block in walk order with the engine time the walk converted,
// the data bytes of the meta events among them, and whether the whole walk failed after them,
// as one walk in L found them; it is read only while L is still the loop in progress, for that
// facade. A rule loop reads the master track and never changes it (it writes expression lines,
// carried out after the loop). Outside a loop nothing is kept and every query walks. Nobody
// notifies it: the loop identity bounds its life.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CKPXManager;

class CArticConductorMap {
public:
    // The bridge's walk hands every event it converts to the visitor, in order: its engine time
    // and, for a meta event with data, the bytes (else null and 0); the visitor answers whether
    // to go on. The walk answers false when it fails (true when it ends or is stopped).
    using EventVisit = std::function<bool(std::int64_t time, const std::uint8_t* data, std::uint32_t length)>;
    using Walk = bool (*)(CKPXManager* facade, const EventVisit& visit);
    // Whether a meta event's bytes (first byte as asked, length > 0) count for the query.
    using Accept = bool (*)(const std::uint8_t* data, std::uint32_t length);

    struct Found {
        bool ok = false;                     // the walk did not fail before its end
        const std::uint8_t* data = nullptr;  // the last counting meta's bytes, null when none
        std::uint32_t length = 0;
        std::int64_t time = 0;
    };

    // The map of this thread.
    static CArticConductorMap& ForThread();

    // The last meta event at or before t that the walk visits, whose first byte is first and
    // that accept takes. The bytes stay valid until the next query on this thread.
    Found Last(CKPXManager* facade, std::int64_t t, Walk walk, std::uint8_t first, Accept accept);

    // Whole walks made to fill maps on this thread (a step counter for tests).
    std::uint64_t GetFills() const { return m_fills; }

private:
    struct Meta {
        std::size_t event;  // index in walk order
        std::uint32_t offset;  // of the bytes in m_bytes
        std::uint32_t length;
    };

    Found Plain(CKPXManager* facade, std::int64_t t, Walk walk, std::uint8_t first, Accept accept);
    void Fill(CKPXManager* facade, Walk walk);
    // The cache audit's check of a map's answer against the plain walk's.
    void Audit(const Found& found, CKPXManager* facade, std::int64_t t, Walk walk, std::uint8_t first, Accept accept);

    CKPXManager* m_facade = nullptr;
    std::uint64_t m_loop = 0;
    bool m_ok = false;                     // the whole walk ended without failure
    std::vector<std::int64_t> m_times;     // every event's time, in walk order
    std::vector<std::int64_t> m_timeMax;   // their running maxima
    std::vector<Meta> m_metas[256];        // by first byte, in walk order
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_scratch;   // the plain walk's answer
    std::uint64_t m_fills = 0;
};
