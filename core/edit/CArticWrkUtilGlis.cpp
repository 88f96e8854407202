/*
 * Writes a glissando into a block by fitting a template's notes to the run of keys between two
 * notes. InsertNoteGlis drives the work: it collects the keys, compares their number with the
 * template's notes, and resamples the template when it has too few. MagNoteGlis then pairs notes
 * with keys in order and scales time and velocity to the request. The pieces share an end marker
 * in the event list, which tells the scaling where the template stops. Functions return 0 on
 * success and nonzero otherwise.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkPattern.h"

#include "work/CArticUtil.h"

#include <cstdint>
#include <limits>
#include <vector>

using namespace qv::pattern;

namespace {

using EvntList = CArticWrkUtil::EvntList;
constexpr std::int64_t kGlisAllTime = std::numeric_limits<std::int64_t>::max();

// Owns the loose events of a working list.
struct GlisLooseList {
    EvntList list;
    GlisLooseList() = default;
    // A copy would hold the same event pointers, and both destructors would then free them.
    GlisLooseList(const GlisLooseList&) = delete;
    GlisLooseList& operator=(const GlisLooseList&) = delete;
    ~GlisLooseList()
    {
        CArticWrkUtil::DelEvntList(&list);
        CArticWrkUtil::ClearEvntList(&list);
    }
};

// Frees the key bytes when it goes.
struct KeyList {
    CArticWrkUtil::ByteList list;
    ~KeyList()
    {
        CArticWrkUtil::DelObList(&list);
        list.RemoveAll();
    }
};

} // namespace

// Fills keys with the run from the starting key up to, but not including, the target. The run
// stays on the starting key's colour, so the last key is the target's nearest neighbour of that
// colour on the near side. For white 60 to white 67 that neighbour is 65, giving 60, 62, 64, 65.
int CArticWrkUtilGlis::GetGlisNoteNum(std::uint8_t from, std::uint8_t to, int fromWhite, int toWhite, int upward,
                                      ByteList* keys)
{
    if (!keys) return 1;
    std::uint8_t last = 0;
    int found = 0;
    if (upward) {
        if (fromWhite) found = toWhite ? CArticUtil::GetPrevWhiteNote(to, &last)
                                       : CArticUtil::GetPrevWhiteNoteByBlackNote(to, &last);
        else found = toWhite ? CArticUtil::GetPrevBlackNoteByWhiteNote(to, &last)
                             : CArticUtil::GetPrevBlackNote(to, &last);
    } else {
        if (fromWhite) found = toWhite ? CArticUtil::GetNextWhiteNote(to, &last)
                                       : CArticUtil::GetNextWhiteNoteByBlackNote(to, &last);
        else found = toWhite ? CArticUtil::GetNextBlackNoteByWhiteNote(to, &last)
                             : CArticUtil::GetNextBlackNote(to, &last);
    }
    if (!found) return 1;
    std::uint8_t key = from;
    // Stops before the last key, which is added once after the loop; a run of one key skips the
    // loop entirely.
    while (upward ? key < last : key > last) {
        if (const int r = CArticWrkUtil::AddNoteList(keys, key)) return r;
        std::uint8_t next = 0;
        const int stepped = upward ? (fromWhite ? CArticUtil::GetNextWhiteNote(key, &next)
                                                : CArticUtil::GetNextBlackNote(key, &next))
                                   : (fromWhite ? CArticUtil::GetPrevWhiteNote(key, &next)
                                                : CArticUtil::GetPrevBlackNote(key, &next));
        if (!stepped) return 0;
        key = next;
    }
    return CArticWrkUtil::AddNoteList(keys, last);
}

// Spreads a template with too few notes over count evenly spaced times, interpolating velocity and
// gate between neighbours. It only widens: a template that already has count notes or more is
// refused. The new events go to out, whose owner must free them.
int CArticWrkUtilGlis::CorrectNoteGlis(EvntList* tmpl, EvntList* out, int count)
{
    if (!tmpl || !out || count <= 0) return 1;
    EvntList notes;
    std::int64_t s = 0;
    std::int64_t e = 0;
    CArticWrkUtil::CopyEvntList(tmpl, &notes, 0x90, 0, 0, kGlisAllTime, &s, &e, 0);
    if (notes.IsEmpty() || notes.GetCount() >= count || e <= s) return 1;
    for (int i = 0; i < count; ++i) {
        // Divides by count, not count - 1, so the last note leaves one step before the end: 0 to
        // 480 with four notes gives 0, 120, 240, 360.
        const std::int64_t t = s + R(static_cast<double>(i) * static_cast<double>(e - s) / count);
        CArticWrkEvnt* a = nullptr;
        CArticWrkEvnt* b = nullptr;
        CArticWrkUtil::SearchWrkEvntList(&notes, t, &a, &b);
        CArticWrkEvnt* n = nullptr;
        if (a && b) {
            const double d = static_cast<double>(t - a->GetTime());
            const double span = static_cast<double>(b->GetTime() - a->GetTime());
            n = CloneAt(a, t);
            // Linear by time: velocities 80 at 0 and 100 at 200 give 85 at 50.
            n->SetPost2(Clamp7(a->GetPost2() + R((b->GetPost2() - a->GetPost2()) * d / span)));
            n->SetGateTime(Floor0(a->GetGateTime() + R(static_cast<double>(b->GetGateTime() - a->GetGateTime()) * d / span)));
        } else if (a) {
            n = CloneAt(a, a->GetTime());
        } else {
            n = CloneAt(b, t);
        }
        out->AddTail(n);
    }
    // MagNoteGlis reads this marker as the end of the span; without it the widened list would be
    // played unscaled.
    auto* marker = new CArticWrkEvnt();
    marker->SetStatus(0xFF);
    marker->SetTime(e, 0);
    marker->SetGateTime(0);
    marker->SetMeta(0x01, reinterpret_cast<const std::uint8_t*>("EOD"), 3);
    out->AddTail(marker);
    return 0;
}

// Creates one note per key and consumes keys: the bytes are deleted here on success and failure
// alike, so a caller must not read them afterwards.
int CArticWrkUtilGlis::MagNoteGlis(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t /*from*/,
                                   std::uint8_t velocity, std::int64_t start, std::int64_t length, ByteList* keys,
                                   int keyCount)
{
    if (!wrk || !blk || !tmpl || !keys || keyCount <= 0) {
        CArticWrkUtil::DelObList(keys);
        return 1;
    }
    std::vector<const CArticWrkEvnt*> taken;
    std::int64_t first = 0;
    std::int64_t end = 0;
    for (const CArticWrkEvnt* e : *tmpl) {
        if (IsEod(e)) {
            end = e->GetTime();
            break;
        }
        if (!IsNote(e)) continue;
        // With more notes than keys, the first surplus note marks the end, so the notes used still
        // fill the whole length.
        if (static_cast<int>(taken.size()) >= keyCount) {
            end = e->GetTime();
            break;
        }
        if (taken.empty()) first = e->GetTime();
        taken.push_back(e);
    }
    int result = taken.empty() ? 1 : 0;
    // No usable span means no scaling, which also avoids dividing by zero. Otherwise a span of 480
    // and a length of 240 give 0.5, and a note 120 after the first lands 60 after start.
    const double stretch = (end == first || (end == 0 && first != 0))
                               ? 1.0
                               : static_cast<double>(length) / static_cast<double>(end - first);
    std::int64_t veloOffset = 0;
    qv::Position kp = keys->GetHeadPosition();
    for (std::size_t i = 0; i < taken.size() && kp && result == 0; ++i) {
        const CArticWrkEvnt* n = taken[i];
        const std::uint8_t* key = keys->GetNext(kp);
        // The first note takes the requested velocity and the others keep their distance from it:
        // for 100 requested and 80 in the template, a later 90 becomes 110, within the clamp.
        if (i == 0) veloOffset = velocity - n->GetPost2();
        _WRK_EVNT rec;
        n->Get(rec);
        result = CreateNote(wrk, blk, rec, key ? *key : n->GetPost1(), Clamp7(n->GetPost2() + veloOffset),
                            Floor0(start + R(static_cast<double>(n->GetTime() - first) * stretch)),
                            Floor0(R(static_cast<double>(n->GetGateTime()) * stretch)));
    }
    CArticWrkUtil::DelObList(keys);
    return result;
}

int CArticWrkUtilGlis::InsertNoteGlis(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t from,
                                      std::uint8_t to, std::uint8_t velocity, std::int64_t start, std::int64_t length,
                                      std::int64_t /*t3*/, std::int64_t /*t4*/)
{
    if (!wrk || !blk || !tmpl || from == to) return 1;
    KeyList keys;
    if (const int r = GetGlisNoteNum(from, to, CArticUtil::IsWhiteNote(from), CArticUtil::IsWhiteNote(to), from < to,
                                     &keys.list))
        return r;
    const int h = keys.list.GetCount();
    EvntList notes;
    CArticWrkUtil::CopyEvntList(tmpl, &notes, 0x90, 0, 0, kGlisAllTime, 0);
    const int l = notes.GetCount();
    // Passes tmpl rather than the filtered notes, because the end marker is not a note and the
    // scaling needs it.
    if (l >= h) return MagNoteGlis(wrk, blk, tmpl, from, velocity, start, length, &keys.list, h);
    // Widening interpolates between neighbours, so it needs at least two notes; a single note
    // serves only a run of one key.
    if (l < 2) return 1;
    GlisLooseList wide;
    if (const int r = CorrectNoteGlis(tmpl, &wide.list, h)) return r;
    return MagNoteGlis(wrk, blk, &wide.list, from, velocity, start, length, &keys.list, h);
}
