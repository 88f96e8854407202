/*
 * Takes one pass over a work model's event positions and keeps the note-ons in parallel arrays, so
 * that later walks read arrays instead of asking the model. Build fills the cell entries and, for
 * notes on selected tracks, the visit data. Passing combines key and velocity stops as bit sets
 * whose listings it makes on demand, while ProbColumn gathers one set's probabilities when asked.
 * ProbWritten keeps the marks and that column in step with the walks, and Audit compares what is
 * kept with the model.
 */
#include "rules/CArticRulNoteOrder.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

#include <array>
#include <bit>
#include <cstring>

// Drop comes first because the loop only appends and only ever turns m_distinct off. Without a
// position array the size is 0 and every list stays empty.
void CArticRulNoteOrder::Build(CArticWrk& wrk)
{
    Drop();
    CArticWrk::PosArray* positions = wrk.GetEvntPosArray();
    const int size = positions ? positions->GetSize() : 0;
    m_notes.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        CArticWrkEvnt* note = wrk.GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(i));
        // Null entries are stored too, so that an index into m_notes is the cell number; the skip
        // below affects only the visit arrays.
        m_notes.push_back(note);
        ++m_resolves;
        if (!note || !note->GetSelTrk()) continue;
        // These four arrays grow together: index k means the same note in each, so a new skip must
        // not fall between them.
        m_visits.push_back({note, note->GetNoteInfoSlots()});
        m_nos.push_back(static_cast<std::uint32_t>(i));
        m_bytes.push_back({note->GetPost1(), note->GetPost2()});
        m_times.push_back({note->GetTime(), note->GetGateTime()});
        // A note has one event number, so if it sits in cells 3 and 5 at least one of them differs
        // from it and the flag falls.
        if (note->GetEvntNo() != static_cast<std::uint32_t>(i)) m_distinct = false;
        if (const CArticWrkEvnt::ProbCells* cells = note->GetProbCells())
            cells->ForEach([this](std::uint32_t n, double) { ProbWritten(n); });
    }
    m_places.resize(m_visits.size());
    for (std::size_t k = 0; k < m_places.size(); ++k) m_places[k] = static_cast<std::uint32_t>(k);
    m_wrk = &wrk;
}

// Rows follow the order in which values first appear, and row i starts at i * words. Keys 60, 64,
// 60 give values {60, 64} and, with one word each, the rows 101 and 010 in binary.
void CArticRulNoteOrder::ByteVisits::Build(const std::vector<Bytes>& bytes, std::uint8_t Bytes::*field, std::size_t words)
{
    values.clear();
    bits.clear();
    built = true;
    std::array<std::int16_t, 256> place;
    place.fill(-1);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const std::uint8_t v = bytes[k].*field;
        if (place[v] < 0) {
            place[v] = static_cast<std::int16_t>(values.size());
            values.push_back(v);
            // The vector was cleared above, so the words added here start at zero.
            bits.resize(bits.size() + words);
        }
        bits[static_cast<std::size_t>(place[v]) * words + k / 64] |= std::uint64_t{1} << (k % 64);
    }
}

// Adds to stopped without clearing it, so the key and velocity stops combine as an "or". With ten
// values of which eight stop, the two others are gathered in scratch and the complement is added.
void CArticRulNoteOrder::ByteVisits::AddStopped(const ByteStops& stops, std::size_t words,
                                                std::vector<std::uint64_t>& stopped,
                                                std::vector<std::uint64_t>& scratch) const
{
    const auto stopsAt = [&stops](std::uint8_t v) { return (stops[v / 64] >> (v % 64) & 1) != 0; };
    std::size_t stopping = 0;
    for (std::uint8_t v : values) stopping += stopsAt(v) ? 1 : 0;
    if (stopping == 0) return;
    // The smaller side is gathered: the values that stop, or those that let through.
    const bool byStops = stopping <= values.size() - stopping;
    std::vector<std::uint64_t>& into = byStops ? stopped : scratch;
    if (!byStops) scratch.assign(words, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (stopsAt(values[i]) != byStops) continue;
        const std::uint64_t* from = bits.data() + i * words;
        for (std::size_t w = 0; w < words; ++w) into[w] |= from[w];
    }
    // The complement is right because each visit holds exactly one value and so lies in exactly
    // one row. It also sets bits beyond the last visit, which Passing masks off.
    if (!byStops)
        for (std::size_t w = 0; w < words; ++w) stopped[w] |= ~scratch[w];
}

std::span<const std::uint32_t> CArticRulNoteOrder::Passing(const ByteStops& keyStops, const ByteStops& veloStops)
{
    const std::size_t words = Words();
    m_stopped.assign(words, 0);
    const ByteStops none{};
    // Each listing is made when first asked for.
    if (keyStops != none) {
        if (!m_byKey.built) m_byKey.Build(m_bytes, &Bytes::key, words);
        m_byKey.AddStopped(keyStops, words, m_stopped, m_scratch);
    }
    if (veloStops != none) {
        if (!m_byVelocity.built) m_byVelocity.Build(m_bytes, &Bytes::velocity, words);
        m_byVelocity.AddStopped(veloStops, words, m_stopped, m_scratch);
    }
    // Sized for the case that nothing stops, so the writes through out cannot run past the end;
    // the returned span covers only the part filled.
    m_passing.resize(m_visits.size());
    std::uint32_t* out = m_passing.data();
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t word = ~m_stopped[w];
        // With 150 visits the third word has 22 valid bits. A count divisible by 64 must skip
        // this, since the mask would be 0 and lose a full word.
        if (w + 1 == words && m_visits.size() % 64 != 0) word &= (std::uint64_t{1} << (m_visits.size() % 64)) - 1;
        // Each step clears the lowest set bit, so the places come out rising: binary 1010 gives 1,
        // then 3.
        for (; word != 0; word &= word - 1)
            *out++ = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    }
    return {m_passing.data(), out};
}

void CArticRulNoteOrder::Drop()
{
    m_wrk = nullptr;
    m_notes.clear();
    m_visits.clear();
    m_nos.clear();
    m_bytes.clear();
    m_times.clear();
    m_places.clear();
    // Clearing the flag is enough, as ByteVisits::Build empties the old rows before it fills them.
    m_byKey.built = false;
    m_byVelocity.built = false;
    m_probHeld.clear();
    m_probHeldHigh = false;
    m_distinct = true;
    m_column.clear();
    m_columnHeld = false;
}

void CArticRulNoteOrder::ProbWritten(std::uint32_t n)
{
    // This stands before the early return so that a column of a high set number is dropped as
    // well.
    if (m_columnHeld && n == m_columnSet) m_columnHeld = false;
    // High numbers share one flag; a vector reaching up to 0xFFFFFFFE would need billions of
    // entries.
    if (n >= kMarked) {
        m_probHeldHigh = true;
        return;
    }
    if (n >= m_probHeld.size()) m_probHeld.resize(std::size_t{n} + 1);
    m_probHeld[n] = true;
}

// Only one column is held, so asking for another number overwrites the one an earlier reference
// shows.
const std::vector<double>& CArticRulNoteOrder::ProbColumn(std::uint32_t n)
{
    if (!m_columnHeld || m_columnSet != n) {
        m_column.resize(m_visits.size());
        for (std::size_t k = 0; k < m_visits.size(); ++k) m_column[k] = m_visits[k].evnt->GetProb(n);
        m_columnSet = n;
        m_columnHeld = true;
    }
    return m_column;
}

CArticWrkEvnt* CArticRulNoteOrder::Get(CArticWrk& wrk, std::uint32_t n)
{
    if (m_wrk == &wrk) {
        CArticWrk::PosArray* positions = wrk.GetEvntPosArray();
        // If the array has changed size, the entries are passed over and the model answers.
        if (positions && Holds(wrk, positions->GetSize())) return At(n);
    }
    ++m_resolves;
    return wrk.GetNoteOnInEvntPosArray(n);
}

void CArticRulNoteOrder::Audit() const
{
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    const auto fail = [](const char* what) { qv::audit::Mismatch("CArticRulNoteOrder", what); };
    std::size_t k = 0;
    bool distinct = true;
    for (std::size_t n = 0; n < m_notes.size(); ++n) {
        CArticWrkEvnt* note = m_wrk->GetNoteOnPlain(static_cast<std::uint32_t>(n));
        if (note != m_notes[n]) return fail("note-on of a cell");
        if (!note || !note->GetSelTrk()) continue;
        // The bound is tested first, because a newly selected note can make k reach the end of the
        // visits.
        if (k == m_visits.size() || m_visits[k].evnt != note || m_nos[k] != n) return fail("notes on selected tracks");
        const Visit& v = m_visits[k];
        if (m_bytes[k].key != note->GetPost1() || m_bytes[k].velocity != note->GetPost2() ||
            m_times[k].time != note->GetTime() || m_times[k].gate != note->GetGateTime() ||
            (v.infoSlots && v.infoSlots != note->GetNoteInfoSlots()))
            return fail("fields of a visited note");
        if (const CArticWrkEvnt::ProbCells* cells = note->GetProbCells()) {
            // A mark without a cell is allowed; only a cell without a mark is reported.
            bool marked = true;
            cells->ForEach([&](std::uint32_t no, double) { marked = marked && MayHoldProb(no); });
            if (!marked) return fail("set numbers whose Prob cells a visited note may hold");
        }
        // Comparing bits tells 0.0 from -0.0 and lets an identical NaN count as equal.
        if (m_columnHeld && std::bit_cast<std::uint64_t>(m_column[k]) !=
                                std::bit_cast<std::uint64_t>(note->GetProb(m_columnSet)))
            return fail("Prob column");
        if (note->GetEvntNo() != n) distinct = false;
        ++k;
    }
    if (k != m_visits.size()) return fail("notes on selected tracks");
    // Only a wrong claim of distinctness is reported; m_distinct being false merely denies walks a
    // shortcut.
    if (m_distinct && !distinct) fail("whether every note is visited once");
}
