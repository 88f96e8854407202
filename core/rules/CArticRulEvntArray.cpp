#include "rules/CArticRulEvntArray.h"

#include "rules/CArticRulDataEvnt.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

std::int64_t EndTime(const CArticWrkEvnt* e)
{
    // Saturating: a gate that reaches past the largest time stays at it.
    std::int64_t t = e->GetTime();
    std::int64_t g = e->GetGateTime();
    if (g > 0 && t > INT64_MAX - g) return INT64_MAX;
    if (g < 0 && t < INT64_MIN - g) return INT64_MIN;
    return t + g;
}

std::uint8_t GenOf(const CArticWrkEvnt* e)
{
    const CArticFngrInfo* f = e->GetFngrInfo();
    return f ? f->GetGen() : 0;
}

// a + b in 64 bits, saturating (b is non-negative).
std::int64_t AddSat(std::int64_t a, std::int64_t b)
{
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

// std::stable_sort's order; a short run is sorted by insertion, without the merge buffer
// stable_sort allocates on every call.
template <class Less>
void StableSort(CArticWrkEvnt** first, CArticWrkEvnt** last, Less less)
{
    // Input in the opposite order (no pair in order, as the neighbour fills give it): the
    // reversal with each run of equal keys turned back is the stable order.
    if (std::adjacent_find(first, last, less) == last) {
        std::reverse(first, last);
        for (auto run = first; run != last;) {
            auto end = run + 1;
            while (end != last && !less(*(end - 1), *end)) ++end;
            std::reverse(run, end);
            run = end;
        }
        return;
    }
    constexpr std::ptrdiff_t kShort = 32;
    if (last - first > kShort) {
        std::stable_sort(first, last, less);
        return;
    }
    for (auto i = first + 1; i < last; ++i) {
        CArticWrkEvnt* e = *i;
        auto j = i;
        for (; j > first && less(e, *(j - 1)); --j) *j = *(j - 1);  // equal keys stay behind
        *j = e;
    }
}

// The stable order of the n (< 64) notes that stand in the opposite order: their reversal, each
// run of equal keys turned back. Bit i of equalToPrev: note i's key equals note i - 1's.
void ReverseKeepingTies(CArticWrkEvnt** first, std::size_t n, std::uint64_t equalToPrev)
{
    std::reverse(first, first + n);
    // Notes a .. b of one key (bits a + 1 .. b set) now stand at n - 1 - b .. n - 1 - a.
    for (std::uint64_t runs = equalToPrev; runs != 0;) {
        const auto a = static_cast<std::size_t>(std::countr_zero(runs)) - 1;
        const std::size_t b = a + static_cast<std::size_t>(std::countr_one(runs >> (a + 1)));
        std::reverse(first + (n - 1 - b), first + (n - a));
        runs &= ~std::uint64_t{0} << b << 1;
    }
}

} // namespace

bool CArticRulEvntArray::Grow(std::uint32_t index)
{
    if (index < m_size) return true;
    const std::int64_t grown = CArticRulTable<CArticRulDataEvnt>::GrownSize(static_cast<std::int64_t>(m_size), index);
    if (grown < 0) return false;
    try {
        SetSize(static_cast<std::size_t>(grown));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

char CArticRulEvntArray::s_entryMark = 0;

CArticRulDataEvnt& CArticRulEvntArray::MakeEntry(std::uint32_t index)
{
    if (index >= m_entries.size()) m_entries.resize(static_cast<std::size_t>(index) + 1);
    m_order.Drop();  // its slot is no longer plain
    std::unique_ptr<CArticRulDataEvnt>& entry = m_entries[index];
    if (!entry) entry = std::make_unique<CArticRulDataEvnt>(nullptr, index);
    return *entry;
}

CArticRulDataEvnt* CArticRulEvntArray::EntryAt(std::uint32_t index)
{
    CArticWrkEvnt* slot = m_slots[index];
    if (slot == EntryMark()) return m_entries[index].get();
    // A plain note is handed over in the entry a store would have made for it.
    CArticRulDataEvnt& entry = EntryOf(index);
    RenewWith(entry, index, slot);
    m_slots[index] = EntryMark();
    return &entry;
}

CArticRulDataEvnt* CArticRulEvntArray::Get(std::int64_t index) const
{
    if (!Occupied(index)) return nullptr;
    return const_cast<CArticRulEvntArray*>(this)->EntryAt(static_cast<std::uint32_t>(index));
}

std::unique_ptr<CArticRulDataEvnt> CArticRulEvntArray::Take(std::uint32_t index)
{
    EntryAt(index);
    m_slots[index] = nullptr;
    return std::move(m_entries[index]);
}

CArticRulEvntArray::CArticRulEvntArray() = default;
CArticRulEvntArray::~CArticRulEvntArray() = default;

CArticRulEvntArray& CArticRulEvntArray::operator=(const CArticRulEvntArray& src)
{
    if (this == &src) return *this;
    m_order.Drop();
    DropAll();
    SetSize(src.m_size);
    for (std::size_t i = 0; i < src.m_size; ++i) {
        CArticWrkEvnt* s = src.m_slots[i];
        if (!s) continue;
        const auto index = static_cast<std::uint32_t>(i);
        if (s != EntryMark()) {
            Renewed(index, s);  // a plain note copies as one
            continue;
        }
        Renewed(index, nullptr);
        *m_entries[index] = *src.m_entries[i];
    }
    return *this;
}

[[gnu::hot]] void CArticRulEvntArray::Clear()
{
    m_order.Drop();
    DropAll();
}

int CArticRulEvntArray::SetElse(std::uint32_t index, CArticWrkEvnt* evnt)
{
    if (index > kMaxIndex || !Grow(index)) return 0;
    if (!evnt) {
        Drop(index);
        return 1;
    }
    Store(index, evnt);
    return 1;
}

int CArticRulEvntArray::Set(std::uint32_t index, const CArticRulDataEvnt* src)
{
    m_order.Drop();
    if (index > kMaxIndex || !Grow(index)) return 0;
    if (!src) {
        Drop(index);
        return 1;
    }
    // A plainly bound note copies into a plain slot as into a renewed entry.
    if (src->IsPlainlyBound() && IsNote(src->GetBoundEvnt()) && !HasEntry(index)) {
        m_slots[index] = src->GetBoundEvnt();
        return 1;
    }
    CArticRulDataEvnt* entry = EntryAt(index);
    if (entry != src) *entry = *src;
    return 1;
}

int CArticRulEvntArray::Append(std::uint32_t from, CArticWrkEvnt* const* evnts, int count, bool* refused)
{
    *refused = false;
    int events = 0;
    for (int i = 0; i < count; ++i)
        if (evnts[i]) ++events;
    return events == 0 ? 0 : AppendCounted(from, evnts, count, events, refused);
}

int CArticRulEvntArray::AppendCounted(std::uint32_t from, CArticWrkEvnt* const* evnts, int count, int events,
                                      bool* refused)
{
    m_order.Drop();
    // One store after another grows by fives to the size that storing the last event alone
    // gives; a refused index or a failed growth takes the stores one by one.
    const std::uint64_t last = std::uint64_t{from} + static_cast<std::uint64_t>(events) - 1;
    const std::size_t size = m_size;
    const auto grown = static_cast<std::size_t>(CArticRulTable<CArticRulDataEvnt>::GrownSize(
        static_cast<std::int64_t>(size), static_cast<std::int64_t>(std::min<std::uint64_t>(last, kMaxIndex))));
    if (last <= kMaxIndex && grown > size && grown <= m_slots.size()) {
        m_size = grown;  // the storage's slots beyond the array are empty
    } else if (last > kMaxIndex || !Grow(static_cast<std::uint32_t>(last))) {
        int stored = 0;
        for (int i = 0; i < count; ++i) {
            if (!evnts[i]) continue;
            if (Set(from + static_cast<std::uint32_t>(stored), evnts[i]) == 0) {
                *refused = true;
                break;
            }
            ++stored;
        }
        return stored;
    }
    // Past the last entry object a note goes in plainly, as Store would put it: the events are
    // copied in one pass, and the few that are no notes stored again.
    if (m_entries.size() <= from && events == count) {
        if (CopyNotes(evnts, count, m_slots.data() + from)) return events;
        for (int i = 0; i < count; ++i) {
            if (IsNote(evnts[i])) continue;
            m_slots[from + static_cast<std::uint32_t>(i)] = nullptr;
            Store(from + static_cast<std::uint32_t>(i), evnts[i]);
        }
        return events;
    }
    std::uint32_t index = from;
    const bool plain = m_entries.size() <= from;
    for (int i = 0; i < count; ++i) {
        CArticWrkEvnt* e = evnts[i];
        if (!e) continue;
        if (plain && IsNote(e))
            m_slots[index] = e;
        else
            Store(index, e);
        ++index;
    }
    return events;
}

int CArticRulEvntArray::TailElmNo() const
{
    for (int i = GetSize() - 1; i >= 0; --i)
        if (EvntAt(i)) return i;
    return -1;
}

int CArticRulEvntArray::GetAll(EvntList* list) const
{
    if (!list) return 1;
    int added = 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (CArticWrkEvnt* e = EvntAt(i)) {
            list->AddTail(e);
            ++added;
        }
    }
    return added ? 0 : 1;
}

template <class Evnts>
int CArticRulEvntArray::Rebuild(const Evnts& evnts)
{
    // The array that emptying it and storing the events one by one leaves (sized by the growth
    // rule from empty), without emptying it first.
    m_order.Drop();
    std::uint32_t count = 0;
    if constexpr (requires { evnts.size(); })
        count = static_cast<std::uint32_t>(std::min<std::size_t>(evnts.size(), kMaxIndex + 2));
    else
        for ([[maybe_unused]] CArticWrkEvnt* e : evnts) ++count;
    if (count > kMaxIndex + 1 || (count > 0 && !Grow(count - 1))) {
        DropAll();
        std::uint32_t n = 0;
        for (CArticWrkEvnt* e : evnts) Set(n++, e);
        return static_cast<int>(n);
    }
    std::uint32_t n = 0;
    for (CArticWrkEvnt* e : evnts) {
        if (!e)
            Drop(n);
        else
            Renewed(n, IsNote(e) ? e : nullptr);
        ++n;
    }
    SetSize((n + 4) / 5 * 5);
    for (std::size_t i = n; i < m_size; ++i) m_slots[i] = nullptr;
    return static_cast<int>(n);
}

int CArticRulEvntArray::ClearDup()
{
    m_order.Drop();
    std::vector<std::unique_ptr<CArticRulDataEvnt>> kept;
    std::unordered_set<const CArticWrkEvnt*> seen;
    for (int i = 0; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (!e || !seen.insert(e).second) continue;
        kept.push_back(Take(static_cast<std::uint32_t>(i)));
    }
    DropAll();
    for (std::size_t i = 0; i < kept.size(); ++i) Set(static_cast<std::uint32_t>(i), kept[i].get());
    return static_cast<int>(kept.size());
}

int CArticRulEvntArray::ClearExv(const EvntList* list)
{
    if (!list) return 0;
    m_order.Drop();
    std::unordered_set<const CArticWrkEvnt*> drop(list->begin(), list->end());
    std::vector<std::unique_ptr<CArticRulDataEvnt>> kept;
    for (int i = 0; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (!e || drop.count(e)) continue;
        kept.push_back(Take(static_cast<std::uint32_t>(i)));
    }
    DropAll();
    for (std::size_t i = 0; i < kept.size(); ++i) Set(static_cast<std::uint32_t>(i), kept[i].get());
    return static_cast<int>(kept.size());
}

template <class Key>
int CArticRulEvntArray::SortedAlready(Key key, bool reverse) const
{
    const std::size_t size = m_size;
    std::size_t n = 0;
    decltype(key(nullptr)) prevKey{};
    for (; n < size; ++n) {
        const CArticWrkEvnt* e = m_slots[n];
        if (!e) break;
        if (e == EntryMark()) {
            const CArticRulDataEvnt* entry = m_entries[n].get();
            e = entry->GetBoundEvnt();
            if (!entry->IsPlainlyBound() || entry->GetRulSet() || entry->GetDataNo() != n) return -1;
        }
        if (!IsNote(e)) return -1;
        // A pair the sort would swap (the comparisons of SortBy), each key read once.
        const auto k = key(e);
        if (n > 0 && (reverse ? prevKey < k : k < prevKey)) return -1;
        prevKey = k;
    }
    if (size != (n + 4) / 5 * 5) return -1;
    for (std::size_t i = n; i < size; ++i)
        if (m_slots[i]) return -1;
    return static_cast<int>(n);
}

bool CArticRulEvntArray::PlainTail(std::size_t n) const
{
    if (m_size != (n + 4) / 5 * 5) return false;
    for (std::size_t i = n; i < m_size; ++i)
        if (m_slots[i]) return false;
    return true;
}

template <class Key>
int CArticRulEvntArray::SortBy(Key key, bool reverse)
{
    // Equal keys keep their array order, as an insertion before the first strictly
    // greater (Fwd) or strictly smaller (Rvs) key does.
    m_order.Drop();
    const auto fwd = [&](auto* a, auto* b) { return key(a) < key(b); };
    const auto rvs = [&](auto* a, auto* b) { return key(a) > key(b); };
    if (m_entries.empty()) {
        // The notes alone, held plainly at 0 .. n - 1 as a rebuild would leave them, are sorted
        // where they are. One walk finds them and whether they are in order already or have
        // no pair in order (filled backwards): the reversal, each run of equal keys turned
        // back, is then the stable order.
        CArticWrkEvnt** first = m_slots.data();
        const std::size_t size = m_size;
        std::size_t n = 0;
        decltype(key(nullptr)) prevKey{};
        if (size > 0 && IsNote(first[0])) {
            prevKey = key(first[0]);
            n = 1;
        }
        const auto firstKey = prevKey;
        // The notes in order from the start.
        for (; n < size && IsNote(first[n]); ++n) {
            const auto k = key(first[n]);
            if (reverse ? prevKey < k : k < prevKey) break;
            prevKey = k;
        }
        const bool inOrder = n == size || !IsNote(first[n]);
        // Past a run of one key, the notes with no pair in order.
        bool noneInOrder = !inOrder && firstKey == prevKey && n < 64;
        std::uint64_t equalToPrev = noneInOrder ? (std::uint64_t{1} << n) - 2 : 0;  // bit i: note i's key equals note i - 1's
        if (noneInOrder) {
            for (; n < size && IsNote(first[n]); ++n) {
                const auto k = key(first[n]);
                if (!(reverse ? prevKey < k : k < prevKey)) {  // not a pair the sort swaps
                    if ((reverse ? k < prevKey : prevKey < k) || n >= 64) {
                        noneInOrder = false;
                        break;
                    }
                    equalToPrev |= std::uint64_t{1} << n;
                }
                prevKey = k;
            }
        }
        while (n < size && IsNote(first[n])) ++n;
        if (PlainTail(n)) {
            if (inOrder) return static_cast<int>(n);
            if (noneInOrder) {
                ReverseKeepingTies(first, n, equalToPrev);
                return static_cast<int>(n);
            }
            if (reverse)
                StableSort(first, first + n, rvs);
            else
                StableSort(first, first + n, fwd);
            return static_cast<int>(n);
        }
    } else if (const int n = SortedAlready(key, reverse); n >= 0) {
        // Filled in order and filtered in place, the array is often sorted already.
        return n;
    }
    std::vector<CArticWrkEvnt*>& notes = m_sortScratch;
    notes.clear();
    for (std::size_t i = 0; i < m_size; ++i) {
        CArticWrkEvnt* e = EvntAt(static_cast<std::int64_t>(i));
        if (IsNote(e)) notes.push_back(e);
    }
    if (reverse)
        StableSort(notes.data(), notes.data() + notes.size(), rvs);
    else
        StableSort(notes.data(), notes.data() + notes.size(), fwd);
    return Rebuild(notes);
}

int CArticRulEvntArray::SortFwdKey() { return SortBy([](const CArticWrkEvnt* e) { return e->GetPost1(); }, false); }
int CArticRulEvntArray::SortRvsKey() { return SortBy([](const CArticWrkEvnt* e) { return e->GetPost1(); }, true); }
[[gnu::hot]] int CArticRulEvntArray::SortFwdTime() { return SortByTime(false); }
[[gnu::hot]] int CArticRulEvntArray::SortRvsTime() { return SortByTime(true); }
int CArticRulEvntArray::SortFwdNo() { return SortBy([](const CArticWrkEvnt* e) { return e->GetEvntNo(); }, false); }
int CArticRulEvntArray::SortRvsNo() { return SortBy([](const CArticWrkEvnt* e) { return e->GetEvntNo(); }, true); }
int CArticRulEvntArray::SortFwdDur() { return SortBy([](const CArticWrkEvnt* e) { return e->GetGateTime(); }, false); }
int CArticRulEvntArray::SortRvsDur() { return SortBy([](const CArticWrkEvnt* e) { return e->GetGateTime(); }, true); }
int CArticRulEvntArray::SortFwdOff() { return SortBy(EndTime, false); }
int CArticRulEvntArray::SortRvsOff() { return SortBy(EndTime, true); }
int CArticRulEvntArray::SortFwdGen() { return SortBy(GenOf, false); }
int CArticRulEvntArray::SortRvsGen() { return SortBy(GenOf, true); }

int CArticRulEvntArray::SortByTime(bool reverse)
{
    using Order = CArticRulEvntOrder;
    CArticWrkEvnt** slots = m_slots.data();
    if constexpr (qv::audit::kOn) AuditOrder();
    const std::uint8_t bits = m_order.Learn(slots);
    const std::uint8_t want = reverse ? Order::kFalling : Order::kRising;
    std::uint32_t n = m_order.Count();
    if (bits & want) return static_cast<int>(n);  // the sort would change nothing
    const auto time = [](const CArticWrkEvnt* e) { return e->GetTime(); };
    if ((bits & (reverse ? Order::kRising : Order::kFalling)) != 0 && n < 64) {
        // In the opposite order: the reversal, each run of one time turned back.
        std::uint64_t equalToPrev = 0;
        std::int64_t prev = time(slots[0]);
        for (std::uint32_t i = 1; i < n; ++i) {
            const std::int64_t t = time(slots[i]);
            equalToPrev |= std::uint64_t{t == prev} << i;
            prev = t;
        }
        ReverseKeepingTies(slots, n, equalToPrev);
    } else {
        const int sorted = SortBy(time, reverse);
        // Without entry objects the sort leaves the notes alone, held plainly.
        if (!m_entries.empty() || static_cast<std::uint32_t>(sorted) > kMaxIndex) return sorted;
        n = static_cast<std::uint32_t>(sorted);
    }
    m_order.Set(Order::kPlain | Order::kChecked | want, n);
    return static_cast<int>(n);
}

int CArticRulEvntArray::KeepNotesByTimeOrder(bool atMost, std::int64_t v)
{
    using Order = CArticRulEvntOrder;
    CArticWrkEvnt** slots = m_slots.data();
    if constexpr (qv::audit::kOn) AuditOrder();
    const std::uint8_t bits = m_order.Learn(slots);
    if ((bits & (Order::kRising | Order::kFalling)) == 0) return -1;
    const std::uint32_t n = m_order.Count();
    const auto keep = [atMost, v](const CArticWrkEvnt* e) { return atMost ? e->GetTime() <= v : e->GetTime() >= v; };
    std::uint32_t kept = n;
    if (((bits & Order::kRising) != 0) != atMost) {
        // The kept notes are a tail: moved down over the dropped ones, their slots emptied.
        std::uint32_t from = 0;
        while (from < n && !keep(slots[from])) ++from;
        kept = n - from;
        if (from > 0) {
            std::copy(slots + from, slots + n, slots);
            std::fill(slots + kept, slots + n, nullptr);
        }
    } else {
        // A head: the dropped notes' slots emptied.
        while (kept > 0 && !keep(slots[kept - 1])) slots[--kept] = nullptr;
    }
    m_size = (kept + 4) / 5 * 5;  // as storing the kept notes leaves it; never more than before
    m_order.Kept(kept);
    return static_cast<int>(kept);
}

int CArticRulEvntArray::SortFwdNoteInfo(int k)
{
    if (k < 0 || k >= CArticWrkEvnt::kNoteInfoCount) return 0;
    return SortBy([k](const CArticWrkEvnt* e) { return e->GetNoteInfo(k); }, false);
}

int CArticRulEvntArray::SortRvsNoteInfo(int k)
{
    if (k < 0 || k >= CArticWrkEvnt::kNoteInfoCount) return 0;
    return SortBy([k](const CArticWrkEvnt* e) { return e->GetNoteInfo(k); }, true);
}

void CArticRulEvntArray::NotesByTime(EvntList& out) const
{
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (IsNote(e)) notes.push_back(e);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
        if (a->GetTime() != b->GetTime()) return a->GetTime() < b->GetTime();
        return a->GetPost1() < b->GetPost1();
    });
    for (CArticWrkEvnt* e : notes) out.AddTail(e);
}

int CArticRulEvntArray::SortFwdTime(EntryList* list) const
{
    if (!list) return 0;
    if (list->IsEmpty()) {
        // Inserting into an empty list gives the stable order by time, then note number.
        EvntList notes;
        NotesByTime(notes);
        std::uint32_t i = 0;
        for (CArticWrkEvnt* e : notes) list->AddTail(new CArticRulDataEvnt(nullptr, i++, e));
        return list->GetCount();
    }
    for (int i = 0; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (!IsNote(e)) continue;
        qv::Position at = nullptr;
        for (qv::Position p = list->GetHeadPosition(); p; p = p->next) {
            CArticWrkEvnt* listed = EvntOf(list->GetAt(p));
            if (!listed) continue;
            if (listed->GetTime() > e->GetTime() ||
                (listed->GetTime() == e->GetTime() && listed->GetPost1() > e->GetPost1())) {
                at = p;
                break;
            }
        }
        auto* entry = new CArticRulDataEvnt(nullptr, static_cast<std::uint32_t>(i), e);
        if (at)
            list->InsertBefore(at, entry);
        else
            list->AddTail(entry);
    }
    return list->GetCount();
}

int CArticRulEvntArray::RmvTimeCmp(std::uint32_t a)
{
    m_order.Drop();
    CArticWrkEvnt* first = EvntAt(0);
    if (!IsNote(first)) {
        DropAll();
        return 0;
    }
    // The window is computed on the low 32 bits of the time; bounds saturate instead of
    // wrapping, and a negative lower bound becomes 0.
    std::int64_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(first->GetTime()));
    std::int64_t lo = std::max<std::int64_t>(t - a, INT32_MIN);
    std::int64_t hi = std::min<std::int64_t>(t + a, INT32_MAX);
    if (lo < 0) lo = 0;
    if (hi < 0) hi = 0;
    EvntList kept;
    kept.AddTail(first);
    for (int i = 1; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (IsNote(e) && e->GetTime() >= lo && e->GetTime() <= hi) kept.AddTail(e);
    }
    return Rebuild(kept);
}

int CArticRulEvntArray::RmvAttri(int type, int value)
{
    EvntList kept;
    for (int i = 0; i < GetSize(); ++i) {
        CArticWrkEvnt* e = EvntAt(i);
        if (!e) continue;
        CArticWrkBlk* blk = e->GetOwner();
        CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
        if (!trk) continue;
        std::int32_t b = trk->GetTrkAttr();
        bool keep = false;
        switch (type) {
        case 0: keep = b != value; break;
        case 1: keep = b == value; break;
        case 2: keep = b != value && b != 0; break;
        case 3: keep = b == value || b == 0; break;
        default: break;
        }
        if (keep) kept.AddTail(e);
    }
    return Rebuild(kept);
}

namespace {

// First (reverse: last) note of the array that fits match, in *out (set to null first).
// 0, or 1 without out.
template <class Match>
int SearchNote(const CArticRulEvntArray& array, bool reverse, Match match, CArticWrkEvnt** out)
{
    if (!out) return 1;
    *out = nullptr;
    int n = array.GetSize();
    for (int k = 0; k < n; ++k) {
        int i = reverse ? n - 1 - k : k;
        CArticWrkEvnt* e = array.EvntAt(i);
        if (CArticRulEvntArray::IsNote(e) && match(e)) {
            *out = e;
            break;
        }
    }
    return 0;
}

auto KeyIs(std::uint8_t key)
{
    return [key](const CArticWrkEvnt* e) { return e->GetPost1() == key; };
}

auto TimeIs(std::uint32_t time)
{
    return [time](const CArticWrkEvnt* e) { return e->GetTime() == static_cast<std::int64_t>(time); };
}

auto GenIs(std::uint8_t gen)
{
    return [gen](const CArticWrkEvnt* e) { return e->GetFngrInfo() && e->GetFngrInfo()->GetGen() == gen; };
}

// 1 when there are two notes or more and each one after the first passes close(previous, it).
template <class Close>
int EachCloseToPrevious(const CArticRulEvntArray::EvntList& notes, Close close)
{
    if (notes.GetCount() < 2) return 0;
    const CArticWrkEvnt* p = nullptr;
    for (const CArticWrkEvnt* r : notes) {
        if (p && !close(p, r)) return 0;
        p = r;
    }
    return 1;
}

} // namespace

int CArticRulEvntArray::SearchFwdKey(std::uint8_t key, CArticWrkEvnt** out) const
{
    return SearchNote(*this, false, KeyIs(key), out);
}

int CArticRulEvntArray::SearchRvsKey(std::uint8_t key, CArticWrkEvnt** out) const
{
    return SearchNote(*this, true, KeyIs(key), out);
}

int CArticRulEvntArray::SearchFwdTime(std::uint32_t time, CArticWrkEvnt** out) const
{
    return SearchNote(*this, false, TimeIs(time), out);
}

int CArticRulEvntArray::SearchRvsTime(std::uint32_t time, CArticWrkEvnt** out) const
{
    return SearchNote(*this, true, TimeIs(time), out);
}

int CArticRulEvntArray::SearchFwdGen(std::uint8_t gen, CArticWrkEvnt** out) const
{
    return SearchNote(*this, false, GenIs(gen), out);
}

int CArticRulEvntArray::SearchRvsGen(std::uint8_t gen, CArticWrkEvnt** out) const
{
    return SearchNote(*this, true, GenIs(gen), out);
}

int CArticRulEvntArray::GapTime(std::uint32_t a) const
{
    EvntList notes;
    NotesByTime(notes);
    return EachCloseToPrevious(
        notes, [a](const CArticWrkEvnt* p, const CArticWrkEvnt* r) { return r->GetTime() < AddSat(EndTime(p), a); });
}

int CArticRulEvntArray::IntervalTime(std::uint32_t a) const
{
    EvntList notes;
    NotesByTime(notes);
    return EachCloseToPrevious(
        notes, [a](const CArticWrkEvnt* p, const CArticWrkEvnt* r) { return r->GetTime() < AddSat(p->GetTime(), a); });
}

int CArticRulEvntArray::IntervalKey(std::uint8_t a) const
{
    EvntList notes;
    NotesByTime(notes);
    return EachCloseToPrevious(notes, [a](const CArticWrkEvnt* p, const CArticWrkEvnt* r) {
        return std::abs(r->GetPost1() - p->GetPost1()) < a;
    });
}

void CArticRulEvntArray::AuditOrder() const
{
    static thread_local std::uint32_t uses = 0;
    if (qv::audit::Due(uses, qv::audit::kEvery) && !m_order.Holds(m_slots.data(), m_size, !m_entries.empty()))
        qv::audit::Mismatch("CArticRulEvntOrder", "notes and time order of the shared array");
}
