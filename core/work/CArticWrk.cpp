/*
 * Keeps a song model as an owned list of tracks, whose blocks list the events, beside an array of
 * cells that leads from an event number to a record of the event and its three list positions.
 * Registering an event fills a cell, enters the event in a held set and marks it with m_regWrk;
 * dropping it takes the set entry back. Changes to the cells raise m_cellStamp, and the indexes,
 * number maps and remembered renumbering answer only while that stamp and m_editStamp are
 * unchanged. Sorting, merging and renumbering move events first and then bring their records into
 * line. Clearing frees the records before the tracks, so dying events need no search through the
 * cells.
 */
#include "work/CArticWrk.h"

#include "base/CacheAudit.h"
#include "base/Texts.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkPrim.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCcIndex.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CArticWrkEvntMap.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkNavIndex.h"
#include "work/WrkTime.h"
#include "work/WrkWalk.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Order = CArticWrkOrder;

// An event in no block: no owner block and no list position.
bool IsDetached(const CArticWrkEvnt* e)
{
    return !e->GetOwner() && !e->GetPosEvnt();
}

// Hands item to *out (when given): 1 for an item, 0 for none.
template <class T>
int OutOf(T* item, T** out)
{
    // The write happens for a null item too, so a failed lookup clears the caller's pointer.
    if (out) *out = item;
    return item ? 1 : 0;
}

constexpr int kSmallCells = 256;
constexpr int kRoomCells = 8192;

} // namespace

// Two cells are the starting size that RemakeEvntPosArray returns to as well; GrowTo adds cells in
// even steps from there.
CArticWrk::CArticWrk() : m_evntPosArray(std::make_unique<PosArray>())
{
    m_evntPosArray->SetSize(2);
}

CArticWrk::~CArticWrk()
{
    // The tracks must go while the array still exists: FreeRecords, called inside, dereferences
    // it, and dying events come back through DropEvnt.
    ClearAll();
    DeleteEvntPosArray();
}

// Deletes the tracks and the detached events held here. Afterwards the array has no cells,
// m_maxEvntNo is 0 and the held set is empty. Held events that sit in blocks of other models lose
// only their registration.
void CArticWrk::ClearAll()
{
    // The records go first, all at once and without reading an event; meanwhile the model answers
    // as an empty one (no cell is read and no index is current). Each event held here that dies
    // with the tracks then only notes its address (m_died), its own line at hand; when that is
    // every held event, the set goes at once. Otherwise the others, the detached events (ours)
    // and those of other models' blocks, are what the set holds without the dead.
    std::vector<CArticWrkEvnt*> detached;
    // Reads the held events, so it may run only while they are alive: before the tracks are
    // deleted, or after the noted dead have been taken out of the set.
    const auto findDetached = [&] {
        m_evntIndex.ForEach([&](const CArticWrkEvnt* held) {
            if (IsDetached(held)) detached.push_back(const_cast<CArticWrkEvnt*>(held));
        });
        ForgetHeld();
    };
    try {
        // The room is made up front so that noting a death in the middle of the track deletion
        // needs no allocation.
        m_died.reserve(m_evntIndex.Size());
    } catch (const std::bad_alloc&) {
        // This also empties the set and clears the m_regWrk marks, so DropEvnt returns early for
        // each dying event and the size comparison below meets 0 with 0.
        findDetached();  // no room to note the dead: the held events are told first
    }
    // From here Cell answers null and DropEvnt takes its short way, which must hold before the
    // first event dies.
    m_clearing = true;
    FreeRecords();
    ClearTrkList();
    // With five events held once each and five deaths noted, the whole set is cleared without a
    // removal per event. With three noted, those three are removed first and only the two
    // survivors are read.
    if (m_died.size() == m_evntIndex.Size()) {
        m_evntIndex.Clear();  // every held event died
    } else {
        for (const CArticWrkEvnt* e : m_died) m_evntIndex.RemoveAll(e);
        findDetached();
    }
    m_died.clear();
    m_clearing = false;
    // The deletes come last: ForgetHeld has cleared the marks of these events and m_clearing is
    // off again, so their end meets a consistent, empty registration.
    for (CArticWrkEvnt* e : detached) delete e;
}

// Ends the registrations without touching the cells, which the caller frees separately. A mark
// that names another model is left as it is.
void CArticWrk::ForgetHeld()
{
    m_evntIndex.ForEach([this](const CArticWrkEvnt* e) {
        if (e->m_regWrk == this) const_cast<CArticWrkEvnt*>(e)->m_regWrk = nullptr;
    });
    m_evntIndex.Clear();
}

CArticWrk& CArticWrk::operator=(const CArticWrk& src)
{
    // Clear would delete the very tracks that are about to be copied, so self-assignment has to
    // leave before it.
    if (this == &src) return *this;
    Clear();
    CopyTrkList(*src.GetElemList());
    m_maxPartNum = src.m_maxPartNum;
    return *this;
}

// ---- Measure arithmetic ---------------------------------------------------------------------

[[gnu::hot]] int CArticWrk::GetEvntMeas(std::int64_t t, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick)
{
    // Without a measure block there is no signature to count from: the result is 1 and the outputs
    // stay untouched. Otherwise the signature in force at t comes through m_measRun when it
    // exists, else from the block directly, and Position counts measure, beat and tick from it.
    if (!m_measBlk) return 1;
    const CArticWrkMeasRun::Sig sig =
        m_measRun ? m_measRun->At(m_measBlk, t) : CArticWrkMeasRun::Read(m_measBlk->GetSigAtOrBefore(t));
    std::uint32_t m = 0;
    std::uint32_t b = 0;
    std::uint32_t k = 0;
    CArticWrkMeasRun::Position(sig, t, &m, &b, &k);
    if (meas) *meas = m;
    if (beat) *beat = b;
    if (tick) *tick = k;
    return 0;
}

// Goes the opposite way to GetEvntMeas: it finds the signature at or before the given place and
// adds the distance from the signature's own place to its time. Without a measure block it returns
// 1 and leaves *out alone.
[[gnu::hot]] int CArticWrk::GetEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out)
{
    if (!m_measBlk) return 1;
    const CArticWrkMeasRun::Sig sig = m_measRun ? m_measRun->At(m_measBlk, meas, beat, tick)
                                                : CArticWrkMeasRun::Read(m_measBlk->GetSigAtOrBefore(meas, beat, tick));
    std::int64_t t;
    if (sig.evnt) {
        // For a signature at measure 5, beat 1, tick 0 with num 3 and len 480, measure 7, beat 2,
        // tick 10 lies ((7 - 5) * 3 + (2 - 1)) * 480 + 10 = 3370 ticks after sig.time. The
        // widening to 64 bits comes before the subtractions, so a smaller beat or tick than the
        // signature's gives a negative part and not an unsigned wraparound.
        t = WrkTime::Add(sig.time, ((static_cast<std::int64_t>(meas) - sig.meas) * sig.num +
                                    (static_cast<std::int64_t>(beat) - sig.beat)) * sig.len +
                                       (static_cast<std::int64_t>(tick) - sig.tick));
    } else {
        // With no signature event, measures of four beats of 480 ticks are counted from measure 1,
        // beat 1. Measure 3, beat 2, tick 5 gives (2 * 4 + 1) * 480 + 5 = 4325.
        t = ((static_cast<std::int64_t>(meas) - 1) * 4 + (static_cast<std::int64_t>(beat) - 1)) * 480 + tick;
    }
    if (out) *out = t;
    return 0;
}

// ---- Errors ---------------------------------------------------------------------------------

void CArticWrk::DispErrMsg(const qv::ByteString& title, const qv::ByteString& text, const qv::ByteString& function,
                           const qv::ByteString& detail)
{
    // The dialog call carries only the title and a flag, so the text, function and detail have to
    // be stored before it.
    CArticErr::Set(text, "CArticWrk", function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
}

// ---- Track list -----------------------------------------------------------------------------

std::uint32_t CArticWrk::GetFreeTrkNo(std::uint8_t kind)
{
    // An empty model answers 0 for each kind. Otherwise kind 0 takes the lowest unused number
    // except 10, kinds 1 to 5 take 10 or nothing, and 16 means that no number is free. With 0, 1
    // and 2 in use, kind 0 gets 3.
    if (GetElemList()->IsEmpty()) return 0;
    bool used[16] = {};
    // Tracks numbered 16 or higher occupy none of the sixteen places, and without the bound they
    // would index past the array.
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetTrkNo() < 16) used[trk->GetTrkNo()] = true;
    if (kind == 0) {
        for (std::uint32_t n = 0; n < 16; ++n)
            if (n != 10 && !used[n]) return n;
        return 16;
    }
    if (kind >= 1 && kind <= 5) return used[10] ? 16 : 10;
    return 16;
}

// Returns 0 and leaves *out alone when no number is free or the allocation fails. On success the
// owning list has the track, and the caller's pointer only refers to it. The track goes to the
// tail whatever its number; Sort is the method that places by number.
int CArticWrk::NewTrk(std::uint8_t kind, CArticWrkTrk** out)
{
    std::uint32_t no = GetFreeTrkNo(kind);
    if (no >= 16) return 0;
    auto* trk = new (std::nothrow) CArticWrkTrk(this, no, 0xFFFFFFFEu, 0xFFFFFFFFu);
    if (!trk) return 0;
    AddTail(trk);
    if (out) *out = trk;
    return 1;
}

CArticWrkTrk* CArticWrk::NewTrk(std::uint8_t kind)
{
    CArticWrkTrk* trk = nullptr;
    return NewTrk(kind, &trk) ? trk : nullptr;
}

void CArticWrkTrks::SetPos(CArticWrkTrk& trk, qv::Position pos) { trk.SetPosTrk(pos); }
qv::Position CArticWrkTrks::GetPos(const CArticWrkTrk& trk) { return trk.GetPosTrk(); }
std::uint32_t CArticWrkTrks::No(const CArticWrkTrk& trk) { return trk.GetTrkNo(); }

int CArticWrk::GetOrigTrk(std::uint32_t origTrkNo, CArticWrkTrk** out)
{
    return OutOf(GetOrigTrk(origTrkNo), out);
}

// The first match in list order wins, so of two tracks with the same original number only the
// earlier one is found.
CArticWrkTrk* CArticWrk::GetOrigTrk(std::uint32_t origTrkNo)
{
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetOrigTrkNo() == origTrkNo) return trk;
    return nullptr;
}

// All four values must match. The overload without orgBlkId is looser and can find a track that
// this one passes over.
CArticWrkTrk* CArticWrk::GetOrigTrk(std::uint32_t orgTrkId, std::uint32_t orgBlkId, std::uint32_t origPort,
                                    std::uint32_t origCh)
{
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetOrgTrkID() == orgTrkId && trk->GetOrgBlkID() == orgBlkId &&
            trk->GetOrigPort() == origPort && trk->GetOrigCh() == origCh)
            return trk;
    return nullptr;
}

CArticWrkTrk* CArticWrk::GetOrigTrk(std::uint32_t orgTrkId, std::uint32_t origPort, std::uint32_t origCh)
{
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetOrgTrkID() == orgTrkId && trk->GetOrigPort() == origPort && trk->GetOrigCh() == origCh)
            return trk;
    return nullptr;
}

// Null entries advance the index too, so the result is the place in the list itself and not a
// count of tracks. No match gives -1.
int CArticWrk::GetOrigTrkIndex(std::uint32_t origTrkNo)
{
    int index = 0;
    for (CArticWrkTrk* trk : *GetElemList()) {
        if (trk && trk->GetOrigTrkNo() == origTrkNo) return index;
        ++index;
    }
    return -1;
}

// The answer 0 stands both for a missing track and for a track numbered 0; a caller that must tell
// them apart has to fetch the track.
std::uint32_t CArticWrk::GetTrkNo(int index)
{
    CArticWrkTrk* trk = Get(index);
    return trk ? trk->GetTrkNo() : 0;
}

std::uint32_t CArticWrk::GetBlkNo(int trkIndex, int blkIndex)
{
    CArticWrkTrk* trk = Get(trkIndex);
    CArticWrkBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkNo() : 0;
}

// Reads the track's MIDI number, which is kept apart from the number that GetTrkNo answers; an
// index without a track gives 0.
std::uint32_t CArticWrk::GetWorksTrkNo(int index)
{
    CArticWrkTrk* trk = Get(index);
    return trk ? trk->GetMidiTrkNo() : 0;
}

std::uint32_t CArticWrk::GetWorksBlkNo(int trkIndex, int blkIndex)
{
    CArticWrkTrk* trk = Get(trkIndex);
    CArticWrkBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetMidiBlkNo() : 0;
}

qv::ByteString CArticWrk::GetWorksBlkName(int trkIndex, int blkIndex)
{
    CArticWrkTrk* trk = Get(trkIndex);
    CArticWrkBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkName() : qv::ByteString();
}

// Searches from the tail for the last track whose number is not greater and inserts after it, so
// equal numbers keep their order of arrival: into 0, 1, 3 a second 1 goes between 1 and 3. The
// list must already ascend for the result to ascend. A track lower than the others becomes the
// head, and a null track is refused with null.
qv::Position CArticWrk::Sort(CArticWrkTrk* trk)
{
    if (!trk) return nullptr;
    for (qv::Position p = GetTailPos(); p; p = p->prev) {
        CArticWrkTrk* t = Get(p);
        if (t && t->GetTrkNo() <= trk->GetTrkNo()) return InsertAfter(p, trk);
    }
    return AddHead(trk);
}

int CArticWrk::Remove(qv::Position& pos)
{
    // The position is checked against the list before it is used, so one from another list changes
    // nothing. After a removal the caller's copy is nulled, because its node is no longer in the
    // list.
    if (!GetElemList()->Holds(pos)) return 0;
    OwningList::Remove(pos);
    pos = nullptr;
    return 1;
}

int CArticWrk::GetTrkList(TrkList** out)
{
    if (out) *out = GetElemList();
    return 1;
}

CArticWrk::TrkList* CArticWrk::GetTrkList() { return GetElemList(); }

// Track 0 is left out. Without another track the answer is kNoTime, the value the minimum starts
// from.
std::int64_t CArticWrk::GetStartTime()
{
    std::int64_t start = kNoTime;
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetTrkNo() != 0) start = std::min(start, trk->GetStartTime());
    return start;
}

// Track 0 is left out here too, but the maximum starts from 0, so a model without other tracks
// ends at 0 and not at kNoTime.
std::int64_t CArticWrk::GetEndTime()
{
    std::int64_t end = 0;
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk && trk->GetTrkNo() != 0) end = std::max(end, trk->GetEndTime());
    return end;
}

// Returns the model to an empty state, but m_maxPartNum, m_fng and m_changeEvntNo keep their
// values. The array keeps no cells until the next registration grows it.
void CArticWrk::Clear()
{
    ClearAll();
    // ClearTrkList drops the measure block only if its track is in this list; here the pointer
    // goes in the remaining case as well.
    CArticWrk::SetMeasBlk(nullptr);
    m_evntNum = 0;
    m_maxEvntNo = 0;
}

// Adds up anew what the tracks report and stores the sum. An event that is registered but sits in
// no block belongs to no track and so is not counted.
std::uint32_t CArticWrk::GetEvntNum()
{
    std::uint32_t sum = 0;
    for (CArticWrkTrk* trk : *GetElemList())
            if (trk) sum += static_cast<std::uint32_t>(trk->GetEvntNum());
    m_evntNum = sum;
    return sum;
}

int CArticWrk::GetMeasBlk(CArticWrkBlk** out)
{
    if (out) *out = m_measBlk;
    return m_measBlk ? 1 : 0;
}

CArticWrkBlk* CArticWrk::GetMeasBlk() { return m_measBlk; }
// The pointer does not own the block, which belongs to its track. m_measRun must forget with each
// change, so that nothing read from the former block enters the next time conversion.
void CArticWrk::SetMeasBlk(CArticWrkBlk* blk)
{
    m_measBlk = blk;
    if (m_measRun) m_measRun->Forget();
}

int CArticWrk::GetMaxPartNum() { return m_maxPartNum; }
void CArticWrk::SetMaxPartNum(int num) { m_maxPartNum = num; }
int CArticWrk::GetFng() { return m_fng; }
void CArticWrk::SetFng(int fng) { m_fng = fng; }
int CArticWrk::IsChangeEvntNo() { return m_changeEvntNo; }
// While this is nonzero, SetEvntPosTaken may give an event another number when its own is taken;
// with 0 such an event is refused.
void CArticWrk::ChangeEvntNo(int change) { m_changeEvntNo = change; }

// The measure block dies with its track, so the pointer to it is dropped before the deletion. A
// measure block whose track is not in this list stays set.
void CArticWrk::ClearTrkList()
{
    // Each track is unlinked before it is deleted, so that its events see a consistent model.
    if (m_measBlk && GetIndex(m_measBlk->GetOwner()) >= 0) CArticWrk::SetMeasBlk(nullptr);
    DeleteAll();
}

void CArticWrk::DeleteTrkList()
{
    ClearTrkList();
}

// Appends copies to what is already here; a caller that wants an exact copy clears first. Each new
// track is linked before its contents are assigned, so it already stands in this model's list
// while blocks and events are taken over. A track that cannot be allocated is passed over, and the
// copy may then be shorter than src.
void CArticWrk::CopyTrkList(const TrkList& src)
{
    for (CArticWrkTrk* s : src) {
        if (!s) continue;
        auto* trk = new (std::nothrow) CArticWrkTrk(this, s->GetTrkNo(), s->GetCh(), s->GetPort());
        if (!trk) continue;
        AddTail(trk);
        *trk = *s;
    }
}

// Follows the same steps as CopyTrkList, again linking before filling, but lets the track's own
// CopyForCore decide what is taken over.
void CArticWrk::CopyTrkListForCore(const TrkList& src)
{
    for (CArticWrkTrk* s : src) {
        if (!s) continue;
        auto* trk = new (std::nothrow) CArticWrkTrk(this, s->GetTrkNo(), s->GetCh(), s->GetPort());
        if (!trk) continue;
        AddTail(trk);
        trk->CopyForCore(*s);
    }
}

void CArticWrk::CopyForCore(const CArticWrk& src)
{
    if (this == &src) return;
    Clear();
    // The value in CArticWrkPrim is set to 0 before the tracks are copied and read back after
    // them, so m_fng receives what the copying left there. Both calls must stay on their side of
    // the copy.
    CArticWrkPrim::SetFng(0);
    CopyTrkListForCore(*src.GetElemList());
    m_fng = CArticWrkPrim::GetFng();
    m_maxPartNum = src.m_maxPartNum;
}

bool CArticWrk::HasFngrInfo() const
{
    // The walk stops at the first event that qualifies. Info whose GetGen is 0 counts as none.
    return WrkWalk::FindEvnt(GetElemList(), [](CArticWrkEvnt* e) {
               const CArticFngrInfo* fngr = e->GetFngrInfo();
               return fngr && fngr->GetGen() != 0;
           }) != nullptr;
}

// ---- Event-position array -------------------------------------------------------------------

CArticPos* CArticWrk::Cell(std::uint32_t n) const
{
    // Null covers several cases at once: the model is being cleared, the array is gone, the number
    // lies past the end, or the cell is free. Callers therefore need no range check of their own.
    if (m_clearing || !m_evntPosArray || n >= static_cast<std::uint32_t>(m_evntPosArray->GetSize())) return nullptr;
    return m_evntPosArray->GetAt(static_cast<int>(n));
}

// Makes cell n exist, growing by an even number of cells: from size 2, n = 2 adds 2 * ((3 - 2 + 1)
// / 2) = 2 cells and n = 5 adds 4. Callers hold n to kMaxEvntNo first; for the largest unsigned
// value n + 1 would wrap to 0 and nothing would grow.
inline void CArticWrk::GrowTo(std::uint32_t n)
{
    const auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    if (n + 1 <= size) return;
    ++m_cellStamp;
    const auto more = static_cast<int>(2 * ((n + 1 - size + 1) / 2));
    // The usual step, the next number or two with the room already held, is a few stores.
    if (more <= 2 && m_evntPosArray->GrowInRoom(more)) return;
    GrowOut(static_cast<int>(size) + more);
}

// Here grown is the whole size wanted, not the increase. A size of 258 with less than 8192 cells
// of capacity reserves 8192 once; after that the array's own growth applies.
void CArticWrk::GrowOut(int grown)
{
    // A song's model soon holds thousands of cells: past a few hundred the array takes room for
    // kRoomCells at once instead of doubling its way there (a large allocation may sweep the
    // allocator's free lists each time).
    if (grown > kSmallCells && m_evntPosArray->GetCapacity() < kRoomCells)
        m_evntPosArray->Reserve(std::max(grown, kRoomCells));
    m_evntPosArray->SetSize(grown);
}

void CArticWrk::IndexRecord(std::uint32_t n) { IndexRecord(n, Cell(n)); }

// Each filled cell adds its event to the set once, so an event under two numbers is counted twice.
// A null record, or one without an event, raises the stamp and does nothing more.
inline void CArticWrk::IndexRecord(std::uint32_t n, CArticPos* rec)
{
    ++m_cellStamp;
    CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
    if (!e) return;
    m_evntIndex.Add(e);
    e->m_regWrk = this;
    if (m_ccIndex) m_ccIndex->Noted(n, e);
}

// Finds the event through the record, so it must run before the record is blanked, refilled or
// taken from its cell. The registration mark is cleared only if Remove reports success and the
// mark names this model.
void CArticWrk::UnindexRecord(std::uint32_t n)
{
    ++m_cellStamp;
    CArticPos* rec = Cell(n);
    CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
    if (!e) return;
    if (!m_evntIndex.Remove(e)) return;
    if (e->m_regWrk == this) e->m_regWrk = nullptr;
}

// Runs while m_maxEvntNo is 0, after GrowTo has made sure that cell 0 exists to be read. It starts
// m_ccIndex afresh for a model without records; a later registration that still meets m_maxEvntNo
// 0 finds cell 0 filled and returns.
void CArticWrk::FirstCell()
{
    // No cell above m_maxEvntNo holds a record: with it 0 and cell 0 free, none does.
    if (m_clearing || m_evntPosArray->GetAt(0)) return;
    if (!m_ccIndex) m_ccIndex = std::make_unique<CArticWrkCcIndex>();
    m_ccIndex->Start();
}

// Expects cell n to exist and to be free, since the pointer there is overwritten. During a
// clearing the cell is filled but the event is not entered in the set.
void CArticWrk::PutCell(std::uint32_t n, CArticPos* rec)
{
    m_evntPosArray->SetAt(static_cast<int>(n), rec);
    IndexRecord(n, m_clearing ? nullptr : rec);
}

void CArticWrk::DropCell(std::uint32_t n)
{
    CArticPos* rec = Cell(n);
    if (!rec) return;
    // The event is read through the cell, so it leaves the set before the cell is emptied. The
    // record is then kept for the next registration, and the event itself lives on.
    UnindexRecord(n);
    m_evntPosArray->SetAt(static_cast<int>(n), nullptr);
    m_spareRecs.Keep(rec);
}

// Takes the positions from the event itself, which brings the record up to date after a move, and
// points both event fields at the same event. The held set is not touched: a caller that puts
// another event into the record has to unindex before and index after.
void CArticWrk::FillRecord(CArticPos* rec, CArticWrkEvnt* evnt)
{
    qv::Position trk = nullptr;
    qv::Position blk = nullptr;
    qv::Position pos = nullptr;
    evnt->GetPos(&trk, &blk, &pos);
    rec->Set(trk, blk, pos);
    rec->SetWrkEvnt(evnt);
    rec->SetRefWrkEvnt(evnt);
}

int CArticWrk::GetEvntPosArray(PosArray** out)
{
    if (out) *out = m_evntPosArray.get();
    return m_evntPosArray ? 1 : 0;
}

CArticWrk::PosArray* CArticWrk::GetEvntPosArray() { return m_evntPosArray.get(); }

// Asks the event for its track and block positions and leaves the rest to SetEvntPosAt, which a
// caller that knows them already can use directly.
int CArticWrk::SetEvntPos(CArticWrkEvnt* evnt)
{
    if (!m_evntPosArray || !evnt) return 1;
    qv::Position trk = nullptr;
    qv::Position blk = nullptr;
    evnt->GetPos(&trk, &blk, nullptr);
    return SetEvntPosAt(evnt, trk, blk);
}

// Registers evnt under its present number and returns 0, or 1 if it could not. The record is
// obtained before the array grows, so a failed allocation leaves the cells as they were. An event
// already registered here may come again with a new number; the old cell then keeps it too.
int CArticWrk::SetEvntPosAt(CArticWrkEvnt* evnt, qv::Position trk, qv::Position blk)
{
    if (!m_evntPosArray || !evnt) return 1;
    const std::uint32_t n = evnt->GetEvntNo();
    // An event registered in another model stays there: one model answers for it.
    if (n > kMaxEvntNo || (evnt->m_regWrk && evnt->m_regWrk != this)) [[unlikely]]
        return RefuseEvntPos(evnt);
    CArticPos* rec = m_spareRecs.Take(trk, blk, evnt->GetPosEvnt(), evnt, evnt);
    if (!rec) rec = new (std::nothrow) CArticPos(trk, blk, evnt->GetPosEvnt(), evnt, evnt);
    if (!rec) return 1;
    GrowTo(n);
    // The index must be started before PutCell, because the first event reaches it through
    // IndexRecord like the later ones.
    if (m_maxEvntNo == 0) [[unlikely]]
        FirstCell();
    // Cell(n) with n inside the array.
    if (!m_clearing && m_evntPosArray->GetAt(static_cast<int>(n))) [[unlikely]]
        return SetEvntPosTaken(evnt, rec);
    PutCell(n, rec);
    m_maxEvntNo = std::max(m_maxEvntNo, n);
    return 0;
}

// Handles a number whose cell is already filled. With cells 0 to 4 filled, m_maxEvntNo at 4 and
// six cells, a second event numbered 2 becomes 5 if m_changeEvntNo allows it. Otherwise the event
// keeps its number, the unused record goes back to the spares and the registration is refused.
int CArticWrk::SetEvntPosTaken(CArticWrkEvnt* evnt, CArticPos* rec)
{
    if (m_changeEvntNo) {
        const std::uint32_t n = evnt->GetEvntNo();
        const std::uint32_t m = GetFreeEvntNo(n);
        if (m != n && m <= kMaxEvntNo) {
            // GetFreeEvntNo may answer the array's size, which is one past the last cell, so the
            // cell has to be made before it is tested.
            GrowTo(m);
            if (!Cell(m)) {
                // The event gets its number before PutCell passes it to the index, so both agree
                // on the number.
                evnt->SetEvntNo(m);
                PutCell(m, rec);
                m_maxEvntNo = std::max(m_maxEvntNo, m);
                return 0;
            }
        }
    }
    m_spareRecs.Keep(rec);
    return RefuseEvntPos(evnt);
}

// Counts the refusal as well as reporting it: Renumber compares m_refusedRegs from before and
// after its work to decide whether the result may be remembered. The constant 1 lets callers
// return this call directly.
int CArticWrk::RefuseEvntPos(CArticWrkEvnt* evnt)
{
    ++m_refusedRegs;
    evnt->DispErrMsg(qv::txt::kWrkSetEvntPosTitle, qv::txt::kWrkSetEvntPosText, qv::txt::kWrkSetEvntPosFunc,
                     qv::txt::kEvntNoLabel + qv::Format("%u", evnt->GetEvntNo()));
    return 1;
}

// Blanks the record but leaves it in its cell, so the number stays taken, in contrast to DropCell.
// The set entry goes first, while the record still names its event.
int CArticWrk::ResetEvntPos(std::uint32_t n)
{
    CArticPos* rec = Cell(n);
    if (!rec) return 1;
    UnindexRecord(n);
    rec->Set(nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

// Refreshes the record in the cell of the event's present number and never creates one: a free
// cell gives 1, a number past the array is reported as well. If the cell names another event, that
// event loses this registration and evnt takes it over, which is how SortPass lets events change
// places.
int CArticWrk::ResetEvntPos(CArticWrkEvnt* evnt)
{
    if (!m_evntPosArray || !evnt || (evnt->m_regWrk && evnt->m_regWrk != this)) return 1;
    std::uint32_t n = evnt->GetEvntNo();
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    if (n < size) {
        CArticPos* rec = Cell(n);
        if (!rec) return 1;
        UnindexRecord(n);
        FillRecord(rec, evnt);
        IndexRecord(n);
        return 0;
    }
    evnt->DispErrMsg(qv::txt::kWrkResetEvntPosTitle, qv::txt::kWrkResetEvntPosText, qv::txt::kWrkResetEvntPosFunc,
                     qv::txt::kEvntNoLabel + qv::Format("%u", n) + "    " + qv::txt::kWrkEvntCapacityLabel +
                         qv::Format("%u", size));
    return 1;
}

// Walks the block lists instead of reading positions from the events. The walk covers the whole
// model, so callers build the set once and test many events against it.
std::unordered_set<const CArticWrkEvnt*> CArticWrk::BlockEvents() const
{
    std::unordered_set<const CArticWrkEvnt*> events;
    WrkWalk::ForEachEvnt(GetElemList(), [&events](CArticWrkEvnt* e) { events.insert(e); });
    return events;
}

// Goes through the cells in number order and finds m_maxEvntNo anew. Records with a track or block
// position stay as they are; the others are refilled if their event sits in a block here and
// dropped if not. A blanked record is dropped too, which frees its number.
int CArticWrk::ResetAllEvntPos()
{
    if (!m_evntPosArray) return 1;
    // Events that sit in a block list of this model, whether or not their block has its list
    // position yet: their records are refreshed, never deleted with their event.
    std::unordered_set<const CArticWrkEvnt*> inBlocks = BlockEvents();
    std::unordered_set<CArticWrkEvnt*> deleted;
    m_maxEvntNo = 0;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t n = 0; n < size; ++n) {
        CArticPos* rec = Cell(n);
        if (!rec) continue;
        if (rec->GetTrk() || rec->GetBlk()) {
            m_maxEvntNo = std::max(m_maxEvntNo, n);
            continue;
        }
        CArticWrkEvnt* e = rec->GetWrkEvnt();
        if (e && inBlocks.count(e)) {
            UnindexRecord(n);
            FillRecord(rec, e);
            IndexRecord(n);
            m_maxEvntNo = std::max(m_maxEvntNo, n);
            continue;
        }
        // The cell is emptied before the event is deleted, so this cell does not name a dead
        // event.
        DropCell(n);
        // An event of a block elsewhere belongs to that block; only a detached one is ours.
        if (e && IsDetached(e) && deleted.insert(e).second) delete e;
    }
    return 0;
}

int CArticWrk::DropEvnt(CArticWrkEvnt* evnt)
{
    // Takes an event out of the cells that name it, by blanking their records. Returns 0 if a
    // registration was dropped and 1 if there was none.
    if (!evnt) return 1;
    if (m_clearing) {
        // ClearAll freed the records before the tracks: the event (registered here, so held in
        // the set) is noted for ClearAll to take out of the set, or taken out at once when the
        // room made for the notes is full.
        if (evnt->m_regWrk != this) return 1;
        evnt->m_regWrk = nullptr;
        if (!NoteDied(evnt)) m_evntIndex.RemoveAll(evnt);
        return 0;
    }
    int dropped = 0;
    // The cell under a number may name another event by now, so the record is compared with evnt
    // before it is blanked.
    auto drop = [&](std::uint32_t n) {
        CArticPos* rec = Cell(n);
        if (!rec || rec->GetWrkEvnt() != evnt) return;
        ResetEvntPos(n);
        dropped = 1;
    };
    // The event's own number usually settles it without a scan. An event numbered 7 but also held
    // in cell 3 is dropped from 7 here; the scan then meets it at 3 and ends there, as the set no
    // longer contains it.
    drop(evnt->GetEvntNo());
    // Also held under other numbers (registered again after a number change).
    if (m_evntIndex.Contains(evnt) && m_evntPosArray) {
        const auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
        for (std::uint32_t n = 0; n < size && m_evntIndex.Contains(evnt); ++n) drop(n);
    }
    return dropped ? 0 : 1;
}

// The result 0 says that the cell has a record, not that it names an event: after ResetEvntPos the
// record is still there and both outputs are null.
int CArticWrk::GetEvntPos(std::uint32_t n, CArticWrkEvnt** evnt, CArticWrkEvnt** ref)
{
    CArticPos* rec = Cell(n);
    if (!rec) return 1;
    if (evnt) *evnt = rec->GetWrkEvnt();
    if (ref) *ref = rec->GetRefWrkEvnt();
    return 0;
}

int CArticWrk::GetEvntPos(std::uint32_t n, CArticWrkEvnt** evnt)
{
    return GetEvntPos(n, evnt, nullptr);
}

// Clears *pos first, so a failure leaves null there. The record is taken from the cell of the
// event's present number, so the event should still have the number it was registered with.
int CArticWrk::GetEvntPos(CArticWrkEvnt* evnt, CArticPos** pos)
{
    if (pos) *pos = nullptr;
    if (!evnt || !pos || !IsEvntPos(evnt)) return 1;
    CArticPos* rec = Cell(evnt->GetEvntNo());
    if (!rec) return 1;
    *pos = rec;
    return 0;
}

// Answers from the held set and so needs no pass over the cells. With auditing on, the set's count
// for the event is at times compared with the number of cells that name it.
int CArticWrk::IsEvntPos(CArticWrkEvnt* evnt)
{
    if (!evnt || !m_evntPosArray) return 0;
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (AuditDue(uses, m_evntPosArray->GetSize()))
            qv::audit::Expect("CArticWrkRegSet", m_evntIndex.Count(evnt), CellsHolding(evnt), "cells holding an event");
    }
    return m_evntIndex.Contains(evnt) ? 1 : 0;
}

std::uint32_t CArticWrk::CellsHolding(const CArticWrkEvnt* evnt) const
{
    std::uint32_t held = 0;
    if (m_evntPosArray)
        for (CArticPos* rec : *m_evntPosArray)
            if (rec && rec->GetWrkEvnt() == evnt) ++held;
    return held;
}

// Drops the record under evnt's number without comparing the event it names, so the number must be
// the one evnt is registered under. The event is not deleted.
int CArticWrk::DeleteEvntPos(CArticWrkEvnt* evnt)
{
    if (!evnt) return 1;
    std::uint32_t n = evnt->GetEvntNo();
    if (!Cell(n)) return 1;
    DropCell(n);
    return 0;
}

// Deletes an event only after finding it in a block of this model; a detached one gives 1 and
// stays. The event's own owner and position are tried first, which avoids a search through the
// blocks.
int CArticWrk::DeleteEvnt(CArticWrkEvnt* evnt)
{
    if (!evnt) return 1;
    bool found = false;
    CArticWrkBlk* owner = evnt->GetOwner();
    CArticWrkTrk* ownerTrk = owner ? owner->GetOwner() : nullptr;
    EvntList* ownerList = owner ? owner->GetEvntList() : nullptr;
    const qv::Position pos = evnt->GetPosEvnt();
    // The position is compared with the list before it is read, and the entry there must be this
    // very event; otherwise the full search decides.
    if (ownerTrk && ownerTrk->GetOwner() == this && ownerList && ownerList->Holds(pos) && ownerList->GetAt(pos) == evnt) {
        found = true;
    } else {
        // Listed away from its own position (or in a block of another owner): look everywhere.
        for (CArticWrkTrk* trk : *GetElemList()) {
            CArticWrkTrk::BlkList* blks = trk ? trk->GetBlkList() : nullptr;
            if (!blks) continue;
            for (CArticWrkBlk* blk : *blks)
                if (blk && blk->Find(evnt)) found = true;
            if (found) break;
        }
    }
    if (!found) return 1;
    // The record is found by the event's number, so this must come before DelEvnt. A missing
    // record does not stop the deletion, but the combined result is then nonzero.
    int r = DeleteEvntPos(evnt);
    return r | CArticWrkPrim::DelEvnt(evnt);
}

// With withEvents set, the detached events are collected while the records can still be read, and
// deleted only after cells and registrations are gone. Collecting them in a set makes an event
// held under two numbers die once.
void CArticWrk::ClearEvntPosArray(int withEvents)
{
    if (!m_evntPosArray) return;
    std::unordered_set<CArticWrkEvnt*> doomed;
    if (withEvents) {
        const std::unordered_set<const CArticWrkEvnt*> inBlocks = BlockEvents();  // their blocks delete them
        for (CArticPos* rec : *m_evntPosArray) {
            CArticWrkEvnt* e = rec && !rec->GetTrk() && !rec->GetBlk() ? rec->GetWrkEvnt() : nullptr;
            if (e && !inBlocks.count(e) && IsDetached(e)) doomed.insert(e);
        }
    }
    FreeRecords();
    ForgetHeld();
    for (CArticWrkEvnt* e : doomed) delete e;
}

// Hands the records to the spares and leaves an array without cells. The held set is untouched and
// the caller must settle it: ClearEvntPosArray forgets the events right after, while ClearAll
// first waits for the tracks to die. The array must exist.
void CArticWrk::FreeRecords()
{
    m_spareRecs.KeepAll(*m_evntPosArray);
    m_evntPosArray->SetSize(0);
    ++m_cellStamp;
    if (m_ccIndex) m_ccIndex->Drop();
    m_maxEvntNo = 0;
}

void CArticWrk::DeleteEvntPosArray()
{
    ClearEvntPosArray(0);
    m_evntPosArray.reset();
}

// Looks only above m_maxEvntNo, so gaps below it are not reused. With m_maxEvntNo 5 and eight
// cells the answer is 6; if each cell above is filled, it is the size, a cell still to be grown.
// The 64-bit counter keeps m_maxEvntNo + 1 from wrapping.
std::uint32_t CArticWrk::GetFreeEvntNo()
{
    if (!m_evntPosArray) return 0;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint64_t n = static_cast<std::uint64_t>(m_maxEvntNo) + 1; n < size; ++n)
        if (!Cell(static_cast<std::uint32_t>(n))) return static_cast<std::uint32_t>(n);
    return size;
}

// Keeps the wanted number if its cell is free or not made yet, and otherwise picks one above
// m_maxEvntNo.
std::uint32_t CArticWrk::GetFreeEvntNo(std::uint32_t no)
{
    if (!m_evntPosArray) return no;
    if (no >= static_cast<std::uint32_t>(m_evntPosArray->GetSize()) || !Cell(no)) return no;
    return GetFreeEvntNo();
}

// Gives the event of a number only if the lists confirm its place. A current index answers
// directly; without one the check is made by hand, and no index is built from here.
CArticWrkEvnt* CArticWrk::Resolve(std::uint32_t n) const
{
    if (const NavIndex* index = CurrentResolvedIndex()) {
        CArticWrkEvnt* e = index->EvntAt(n);
        if constexpr (qv::audit::kOn) qv::audit::Expect("CArticWrkNavIndex", e, ResolvePlain(n), "event of a number");
        return e;
    }
    return ResolvePlain(n);
}

// The index counts only if it is built and has seen both present stamps, so a change of either one
// puts it out of use at once without the index being told.
const CArticWrkNavIndex* CArticWrk::CurrentResolvedIndex() const
{
    const NavIndex* index = m_resolvedIndex.get();
    if (!index || !index->built || index->seenCells != m_cellStamp || index->seenEdits != m_editStamp) return nullptr;
    return index;
}

// At the event, block and track level the object's own position must equal the stored one, its
// list must hold that position, and the entry there must be the object itself. A single mismatch
// gives null, as for an event moved without ResetEvntPos. A detached event has no position and
// gives null too.
CArticWrkEvnt* CArticWrk::ResolvePlain(std::uint32_t n) const
{
    // The stored positions may have been freed since: they are only compared, never followed.
    // The record's event is alive (a dying event blanks its records), and its own positions
    // lead through lists that hold them back to this model.
    CArticPos* rec = Cell(n);
    CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
    if (!e) return nullptr;
    qv::Position ep = e->GetPosEvnt();
    CArticWrkBlk* blk = e->GetOwner();
    if (!ep || ep != rec->GetEvnt() || !blk) return nullptr;
    // The block's own accessors, read without a dispatch (no class derives from it).
    CArticWrkBlk::EvntList* events = blk->CArticWrkBlk::GetEvntList();
    CArticWrkTrk* trk = blk->CArticWrkBlk::GetOwner();
    if (!events || !events->Holds(ep) || !trk) return nullptr;
    qv::Position bp = blk->CArticWrkBlk::GetPosBlk();
    CArticWrkTrk::BlkList* blks = trk->GetBlkList();
    if (!bp || bp != rec->GetBlk() || !blks || !blks->Holds(bp) || blks->GetAt(bp) != blk) return nullptr;
    qv::Position tp = trk->GetPosTrk();
    if (!tp || tp != rec->GetTrk() || !GetElemList()->Holds(tp) || GetElemList()->GetAt(tp) != trk) return nullptr;
    return events->GetAt(ep) == e ? e : nullptr;
}

// Selection belongs to the track, so an event without a block, or in a block without a track, is
// not selected. The event must not be null, as it is read at once.
bool CArticWrk::IsSelected(CArticWrkEvnt* evnt) const
{
    CArticWrkBlk* blk = evnt->GetOwner();
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    return trk && trk->GetSelTrk() != 0;
}

int CArticWrk::GetEvnt(qv::Position trk, qv::Position blk, qv::Position evnt, CArticWrkEvnt** out)
{
    return OutOf(GetEvnt(trk, blk, evnt), out);
}

CArticWrkEvnt* CArticWrk::GetEvnt(qv::Position trk, qv::Position blk, qv::Position evnt)
{
    if (!trk || !blk || !evnt) return nullptr;
    CArticWrkTrk* t = Get(trk);
    CArticWrkBlk* b = t ? t->Get(blk) : nullptr;
    return b ? b->Get(evnt) : nullptr;
}

int CArticWrk::GetEvntInEvntPosArray(std::uint32_t n, CArticWrkEvnt** out) { return OutOf(Resolve(n), out); }

// With flag 0 an event that the lists do not confirm is still answered from its record, which is
// how detached events are reached. With another flag only a confirmed event comes back.
CArticWrkEvnt* CArticWrk::GetEvntInEvntPosArray(std::uint32_t n, int flag)
{
    CArticWrkEvnt* e = Resolve(n);
    if (e || flag) return e;
    CArticPos* rec = Cell(n);
    return rec ? rec->GetWrkEvnt() : nullptr;
}

CArticWrkEvnt* CArticWrk::GetNoteOnInEvntPosArray(std::uint32_t n)
{
    if (const NavIndex* index = CurrentResolvedIndex()) {
        CArticWrkEvnt* e = index->NoteOnAt(n);
        if constexpr (qv::audit::kOn) qv::audit::Expect("CArticWrkNavIndex", e, GetNoteOnPlain(n), "note-on of a number");
        return e;
    }
    // A walk by number costs a cell a call: after a few such walks the index answers them.
    UseIndex(m_resolvedIndex, false);
    Charge(m_resolvedIndex, 1);
    return GetNoteOnPlain(n);
}

// The kind of event is tested first, so the check through three lists is made for note-ons only.
CArticWrkEvnt* CArticWrk::GetNoteOnPlain(std::uint32_t n) const
{
    CArticPos* rec = Cell(n);
    if (!rec || !CArticWrkOrder::IsNoteOn(rec->GetWrkEvnt())) return nullptr;
    return ResolvePlain(n);
}

int CArticWrk::GetOutArray(std::uint32_t no, OutArray** out) { return OutOf(GetOutArray(no), out); }

// Passing flag 0 lets a detached event's array be found as well. The array is the event's own and
// lasts no longer than the event.
CArticWrk::OutArray* CArticWrk::GetOutArray(std::uint32_t no)
{
    CArticWrkEvnt* e = GetEvntInEvntPosArray(no, 0);
    return e ? e->GetOutArray() : nullptr;
}

// ---- Events by number, over the block lists (CArticWrkEvntMap) -----------------------------

CArticWrkEvntMap* CArticWrk::UseMap(EvntMapPtr& slot, bool bySeq)
{
    // Returns the map only if it can answer now; null sends the caller to a plain walk. New stamps
    // are noted when the old contents are dropped, so a later build counts for the present state.
    // Even with equal stamps the shape of the lists is compared before a built map is used.
    if (!slot) slot = std::make_unique<CArticWrkEvntMap>(bySeq);
    CArticWrkEvntMap& map = *slot;
    if (map.seenCells != m_cellStamp || map.seenEdits != m_editStamp) {
        map.seenCells = m_cellStamp;
        map.seenEdits = m_editStamp;
        map.Drop();
    } else if (map.built && !map.ShapeHolds(GetElemList())) {
        map.Drop();
    }
    return map.built ? &map : nullptr;
}

// Sums the steps of the plain walks until a build would pay. With 100 cells and walks of 101 steps
// the limit is 4 * 101 + 64 = 468, so from a debt of 0 the fifth walk, at 505, builds the map. The
// longest walk counts where it exceeds the number of cells.
void CArticWrk::ChargeMap(EvntMapPtr& slot, std::int64_t steps)
{
    if (!slot) return;
    CArticWrkEvntMap& map = *slot;
    map.debt += steps;
    map.longest = std::max(map.longest, steps);
    // Building costs a few plain steps per event.
    const std::int64_t events = std::max<std::int64_t>(map.longest, m_evntPosArray ? m_evntPosArray->GetSize() : 0);
    if (map.debt > 4 * events + 64) map.Build(GetElemList());
}

// Finds the first event in list order whose key is no, by map or by walk, and both ways must agree
// on which one is first. A slot keeps the kind of key it was made with, so m_seqMap always goes
// with bySeq true and m_noMap with false.
CArticWrkEvnt* CArticWrk::FindByNo(EvntMapPtr& slot, bool bySeq, std::uint32_t no)
{
    const auto holds = [bySeq, no](const CArticWrkEvnt* e) {
        std::uint32_t key = 0;
        return CArticWrkEvntMap::KeyOf(e, bySeq, &key) && key == no;
    };
    if (CArticWrkEvntMap* map = UseMap(slot, bySeq)) {
        CArticWrkEvnt* found = map->Find(no);
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery))
                qv::audit::Expect("CArticWrkEvntMap", found, WrkWalk::FindEvnt(GetElemList(), holds),
                                  "first event with a number");
        }
        return found;
    }
    // Starting at 1 makes a lookup that visits no event cost something too.
    std::int64_t steps = 1;
    CArticWrkEvnt* found = WrkWalk::FindEvnt(GetElemList(), [&](const CArticWrkEvnt* e) {
        ++steps;
        return holds(e);
    });
    ChargeMap(slot, steps);
    return found;
}

CArticWrkEvnt* CArticWrk::GetEvntBySeqEvnt(std::uint32_t no)
{
    return FindByNo(m_seqMap, true, no);
}

CArticWrkEvnt* CArticWrk::GetEvntByEvntNo(std::uint32_t no)
{
    return FindByNo(m_noMap, false, no);
}

// ---- Renumbering, sorting, merging ----------------------------------------------------------

int CArticWrk::MakeWrkEvntList(EvntList* list, int clone)
{
    // Appends the block events in track order, then the registered ones without a block. Without
    // clone the list only borrows the events, and the caller must empty it without deleting them;
    // with clone it receives copies. A failure returns at once and leaves what was appended so far
    // in the list.
    if (!list) return 1;
    for (CArticWrkTrk* trk : *GetElemList())
        if (trk)
            if (int r = trk->MakeWrkEvntList(list, clone)) return r;
    // Events registered without a place in a block, in number order. An event that sits in a
    // block whose list position was not set yet is in the list already.
    if (m_evntPosArray) {
        std::unordered_set<const CArticWrkEvnt*> inBlocks;
        bool inBlocksMade = false;
        AddListSteps(m_evntPosArray->GetSize());
        for (CArticPos* rec : *m_evntPosArray) {
            if (!rec || rec->GetTrk() || rec->GetBlk() || !rec->GetWrkEvnt()) continue;
            CArticWrkEvnt* e = rec->GetWrkEvnt();
            // The set of block events costs a walk over the model, so it is made only when the
            // first record without positions turns up.
            if (!inBlocksMade) {
                inBlocks = BlockEvents();
                AddListSteps(static_cast<std::int64_t>(inBlocks.size()));
                inBlocksMade = true;
            }
            if (inBlocks.count(e)) continue;
            if (clone) {
                auto* copy = new (std::nothrow) CArticWrkEvnt(nullptr, e->GetEvntNo());
                if (!copy) return 1;
                *copy = *e;
                list->AddTail(copy);
            } else {
                list->AddTail(e);
            }
        }
    }
    return 0;
}

int CArticWrk::RemakeEvntPosArray(EvntList* list)
{
    if (!m_evntPosArray) return 1;
    // The old registrations have to go first: with them in place, the numbers counted from 0 would
    // meet filled cells.
    ClearEvntPosArray(0);
    m_evntPosArray->SetSize(2);
    if (!list) return 1;
    CArticProgressCount progress;
    std::uint32_t no = 0;
    // Null entries take no number, so the numbering has no gaps. The result of SetEvntPos is not
    // collected here; Renumber learns of refusals from m_refusedRegs.
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        e->SetEvntNo(no++);
        SetEvntPos(e);
        progress.Step();
    }
    AddListSteps(list->GetCount());
    return no > 0 ? 0 : 1;
}

// Reaches the numbering of RemakeEvntPosArray while reusing the records in place. The first half
// only reads, so false leaves the model unchanged for the full way. It demands that each listed
// event is registered here, in the cell of its own number and nowhere else.
bool CArticWrk::RenumberKept(EvntList& list)
{
    if (!m_evntPosArray) return false;
    const auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    std::vector<CArticPos*> kept;
    kept.reserve(static_cast<std::size_t>(list.GetCount()));
    std::vector<bool> claimed(size, false);
    for (CArticWrkEvnt* e : list) {
        if (!e) continue;
        const std::uint32_t old = e->GetEvntNo();
        CArticPos* rec = old < size ? m_evntPosArray->GetAt(static_cast<int>(old)) : nullptr;
        tagMPEVENT* host = nullptr;
        if (!rec) return false;
        rec->Get(&host);
        // The claimed flag catches a list that names one event twice or two events with one
        // number; without it a single record would be written into two cells.
        if (claimed[old] || e->m_regWrk != this || rec->GetWrkEvnt() != e || host) return false;
        claimed[old] = true;
        kept.push_back(rec);
    }
    if (kept.empty() || kept.size() - 1 > kMaxEvntNo) return false;
    // No other record: each held event is one of list's, in the cell of its number only.
    std::size_t held = 0;
    for (CArticPos* rec : *m_evntPosArray)
        if (rec) ++held;
    // The kept records are distinct, so equal counts prove that no cell holds a further record. A
    // blanked record counts as well and sends the work to the full way.
    if (held != kept.size()) return false;

    // As the clearing and the registrations one by one leave them: the set of held events and
    // their registrations stay, the cells start again from two and grow two at a time.
    ++m_cellStamp;
    if (m_ccIndex) m_ccIndex->Drop();
    const auto count = static_cast<std::uint32_t>(kept.size());
    // Rounds up to an even size as GrowTo would: one event gives two cells, five or six events
    // give six.
    const std::uint32_t cells = std::max<std::uint32_t>(2, count + (count & 1));
    // The records live on in kept while the array is emptied, and a cell left over by an odd count
    // stays null.
    std::fill(m_evntPosArray->begin(), m_evntPosArray->end(), nullptr);
    m_evntPosArray->SetSize(static_cast<int>(cells));
    CArticProgressCount progress;
    std::uint32_t no = 0;
    for (CArticWrkEvnt* e : list) {
        if (!e) continue;
        // Both kept and no pass over null entries, so this is the record the event had before.
        CArticPos* rec = kept[no];
        e->SetEvntNo(no);
        FillRecord(rec, e);  // as a new record: the keys follow the event
        m_evntPosArray->SetAt(static_cast<int>(no), rec);
        if (m_ccIndex) m_ccIndex->Noted(no, e);
        ++no;
        progress.Step();
    }
    m_maxEvntNo = count - 1;
    AddListSteps(list.GetCount());
    return true;
}

// Numbers the block events from 0 in list order, then the detached ones. The result is remembered
// with both stamps, so a second call on an unchanged model returns at once.
int CArticWrk::Renumber()
{
    if (const int* result = m_renumbered.Match(m_cellStamp, m_editStamp)) {
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (*result == 0 && AuditDue(uses, m_evntPosArray ? m_evntPosArray->GetSize() : 0) && !RenumberKeeps())
                qv::audit::Mismatch("CArticWrkRenumberMemo", "numbers and cells of a renumbered model");
        }
        return *result;
    }
    const std::uint64_t refused = m_refusedRegs;
    EvntList list;
    int r = MakeWrkEvntList(&list, 0);
    if (r == 0) {
        r = RenumberKept(list) ? 0 : RemakeEvntPosArray(&list);
        // The stamps are read after the work, which itself raises m_cellStamp; those from before
        // would not match on the next call. A run with a refusal is not remembered, so the next
        // call tries again.
        if (m_refusedRegs == refused) m_renumbered.Set(m_cellStamp, m_editStamp, r);
    }
    // The events belong to their blocks or to this model, so the list is only emptied.
    list.RemoveAll();
    return r;
}

// Makes the list again without changing events or cells and checks that each number, record and
// position is as a fresh renumbering would leave it. The step count is put back at the end, so the
// audit leaves no trace in it.
bool CArticWrk::RenumberKeeps()
{
    const std::uint64_t steps = m_listSteps;
    EvntList list;
    bool same = MakeWrkEvntList(&list, 0) == 0;
    std::uint32_t no = 0;
    for (CArticWrkEvnt* e : list) {
        if (!same) break;
        if (!e) continue;
        CArticPos* rec = Cell(no);
        qv::Position trk = nullptr, blk = nullptr, pos = nullptr;
        e->GetPos(&trk, &blk, &pos);
        same = e->GetEvntNo() == no && rec && rec->GetWrkEvnt() == e && rec->GetTrk() == trk &&
               rec->GetBlk() == blk && rec->GetEvnt() == pos;
        ++no;
    }
    list.RemoveAll();
    const auto size = static_cast<std::uint32_t>(m_evntPosArray ? m_evntPosArray->GetSize() : 0);
    // Cells past the last number must be free, or the model holds a record that the list did not
    // name.
    for (std::uint32_t n = no; same && n < size; ++n) same = !Cell(n);
    m_listSteps = steps;
    return same;
}

// Sorts each block by itself, from the last track to the first; events do not cross blocks. A
// track without a block list, or a block without an event list, ends the work with 1, and the
// blocks sorted before that stay sorted.
int CArticWrk::SortTrkList()
{
    for (qv::Position tp = GetElemList()->GetTailPosition(); tp; tp = tp->prev) {
        CArticWrkTrk* trk = GetElemList()->GetAt(tp);
        CArticWrkTrk::BlkList* blks = trk ? trk->GetBlkList() : nullptr;
        if (!blks) return 1;
        for (qv::Position bp = blks->GetTailPosition(); bp; bp = bp->prev) {
            CArticWrkBlk* blk = blks->GetAt(bp);
            EvntList* list = blk ? blk->GetEvntList() : nullptr;
            if (!list) return 1;
            SortPass(list);
        }
    }
    return 0;
}

// Exchanging neighbours until none is out of place ends in one order only: time ascending,
// events of one time in their order, except that the note-ons between two other events of that
// time ascend by note number (equal numbers keep their order); a null entry moves nothing past
// it. That order is built here directly. Each node keeps its event number, so the numbers
// along the list stay as they were and every event that lands on another node takes that
// node's number.
bool CArticWrk::SortPass(EvntList* list)
{
    bool moved = false;
    std::vector<qv::Position> nodes;
    std::vector<CArticWrkEvnt*> run;
    // Handles the events gathered since the last null entry and empties both vectors for the next
    // run, which keeps nodes[i] and run[i] matched.
    auto sortRun = [&]() {
        bool ordered = true;
        // One pass over neighbours finds a run that is already in order, and such a run needs no
        // copies and no changes to its records.
        for (std::size_t i = 1; i < run.size() && ordered; ++i) ordered = !Order::SortGoesBefore(run[i], run[i - 1]);
        if (!ordered) {
            std::vector<std::uint32_t> numbers;
            numbers.reserve(run.size());
            // The numbers are saved first because SetEvntNo below overwrites them while later
            // nodes still need theirs.
            for (CArticWrkEvnt* e : run) numbers.push_back(e->GetEvntNo());
            std::vector<CArticWrkEvnt*> sorted = run;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetTime() < b->GetTime(); });
            // Note-ons of one time that stand together ascend by note number.
            for (std::size_t i = 0; i < sorted.size();) {
                if (!Order::IsNoteOn(sorted[i])) {
                    ++i;
                    continue;
                }
                std::size_t j = i + 1;
                while (j < sorted.size() && Order::IsNoteOn(sorted[j]) && sorted[j]->GetTime() == sorted[i]->GetTime()) ++j;
                // At one time the notes 67 and 60, another event and the note 64 become 60, 67,
                // the other event and 64: the event between them parts the groups.
                std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                                 sorted.begin() + static_cast<std::ptrdiff_t>(j),
                                 [](const CArticWrkEvnt* x, const CArticWrkEvnt* y) {
                                     return x->GetPost1() < y->GetPost1();
                                 });
                i = j;
            }
            std::vector<CArticWrkEvnt*> changed;
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                // If nodes numbered 4, 5, 6 hold A, B, C and the order becomes B, A, C, then B
                // takes number 4 and A takes 5, while C is left alone.
                if (sorted[i] == run[i]) continue;
                CArticWrkEvnt* e = sorted[i];
                list->SetAt(nodes[i], e);
                e->SetEvntNo(numbers[i]);
                e->SetPosEvnt(nodes[i]);
                changed.push_back(e);
            }
            // The records follow only after each moved event has its final number. Refreshing B
            // then takes the cell that still names A, and A regains a cell in its own turn.
            for (CArticWrkEvnt* e : changed) ResetEvntPos(e);
            moved = moved || !changed.empty();
        }
        nodes.clear();
        run.clear();
    };
    for (qv::Position p = list->GetHeadPosition(); p; p = p->next) {
        CArticWrkEvnt* e = list->GetAt(p);
        if (!e) {
            sortRun();
            continue;
        }
        nodes.push_back(p);
        run.push_back(e);
    }
    sortRun();
    AddListSteps(list->GetCount());
    return moved;
}

int CArticWrk::MergeBlk()
{
    // The first block found in a selected track other than track 0 becomes the target. Note-ons
    // and meta events of type 0x01 from the other blocks of selected tracks move into it, and the
    // remaining events stay. A block that ends up empty is not removed.
    CArticWrkBlk* target = nullptr;
    for (CArticWrkTrk* trk : *GetElemList()) {
        if (!trk || !trk->GetSelTrk() || trk->GetTrkNo() == 0) continue;
        CArticWrkTrk::BlkList* blks = trk->GetBlkList();
        if (!blks) continue;
        for (CArticWrkBlk* blk : *blks) {
            if (!blk) continue;
            if (!target) {
                target = blk;
                continue;
            }
            if (blk == target) continue;
            EvntList* list = blk->GetEvntList();
            if (!list || !target->GetEvntList()) continue;
            AddListSteps(list->GetCount());
            for (qv::Position p = list->GetHeadPosition(); p;) {
                qv::Position here = p;
                // GetNext moves p on before the event is unlinked, because the node at here can no
                // longer lead to the next one after that.
                CArticWrkEvnt* e = list->GetNext(p);
                if (!e) continue;
                bool move = Order::IsNoteOn(e) || (e->GetStatus() == 0xFF && e->GetMetaType() == 0x01);
                if (!move) continue;
                blk->Remove(here);
                e->SetOwner(target);
                target->Sort(e, 0);
                // The record reads its positions from the event, so it is refreshed only after the
                // new owner is set and Sort has placed the event.
                ResetEvntPos(e);
            }
        }
    }
    return 0;
}

// ---- Track re-assignment --------------------------------------------------------------------

int CArticWrk::DivWrkTrkList(TrkList* normal, TrkList* drum, TrkList* otherDrum)
{
    // The first block's part mode decides: 0 puts the track in normal, and otherwise numbers such
    // as 10, 26 and 42, whose low four bits are 10, go to drum and the rest to otherDrum. A track
    // without a first block joins no list. The result is 1 if no track was listed.
    int count = 0;
    for (CArticWrkTrk* trk : *GetElemList()) {
        if (!trk) continue;
        CArticWrkBlk* first = trk->Get(0);
        if (!first) continue;
        if (first->GetPartMode() == 0) {
            normal->AddTail(trk);
        } else if ((trk->GetTrkNo() & 0x0F) == 10) {
            drum->AddTail(trk);
        } else {
            otherDrum->AddTail(trk);
        }
        ++count;
    }
    return count ? 0 : 1;
}

int CArticWrk::NormalAssign(TrkList* normal, int* used, int drums)
{
    std::uint32_t no = 0;
    for (CArticWrkTrk* trk : *normal) {
        // With drum tracks present, 10, 26, 42 and so on are kept free for them, so the eleventh
        // normal track gets 11.
        if (drums)
            while (no % 16 == 10) ++no;
        // The test comes before the write to used. A limit of 0 is tested apart, since 0 - 1
        // turned unsigned would be the largest number and let everything through. Tracks numbered
        // before a failure keep their new numbers.
        if (no > static_cast<std::uint32_t>(m_maxPartNum - 1) || m_maxPartNum <= 0) {
            DispErrMsg(qv::txt::kWrkNormalAssignTitle, qv::txt::kWrkNormalAssignText, "NormalAssign",
                       qv::txt::kWrkAssignTrkNoLabel + qv::Format("%u", no));
            return 1;
        }
        used[no] = 1;
        trk->SetTrkNo(no);
        ++no;
    }
    return 0;
}

std::uint32_t CArticWrk::GetFreeDrumTrkNo(CArticWrkTrk* trk, int* used)
{
    auto max = static_cast<std::uint32_t>(m_maxPartNum);
    // A track already on 10, 26 or the like keeps its number without a look at used. Another takes
    // the first free one of that row, then the lowest free number: with 32 parts and 10 in use,
    // the answer is 26. If none is left, 0xFFFFFFFF is returned.
    if (trk->GetTrkNo() % 16 == 10) return trk->GetTrkNo();
    for (std::uint32_t n = 10; n < max; n += 16)
        if (!used[n]) return n;
    for (std::uint32_t n = 0; n < max; ++n) {
        if (!used[n]) {
            used[n] = 1;
            return n;
        }
    }
    return 0xFFFFFFFFu;
}

int CArticWrk::DrumAssign(TrkList* drum, int* used)
{
    for (CArticWrkTrk* trk : *drum) {
        std::uint32_t no = GetFreeDrumTrkNo(trk, used);
        if (no == 0xFFFFFFFFu) {
            DispErrMsg(qv::txt::kWrkDrumAssignTitle, qv::txt::kWrkDrumAssignText, "DrumAssign",
                       qv::txt::kWrkAssignTrkNoLabel + qv::Format("%u", trk->GetTrkNo()));
            return 1;
        }
        trk->SetTrkNo(no);
        // A track that keeps its number may lie at or above m_maxPartNum, so the bound is tested
        // before used is written.
        if (no < static_cast<std::uint32_t>(m_maxPartNum)) used[no] = 1;
    }
    return 0;
}

// Normal tracks are numbered first, around the drum numbers. Then come the drum tracks that keep
// their numbers, and last the other drum tracks; taken earlier, these could get a number that a
// drum track keeps. Returns 1 for an empty model, for more tracks than parts, or if a step fails.
int CArticWrk::AssignWrk()
{
    if (GetElemList()->IsEmpty() || GetElemList()->GetCount() > m_maxPartNum) return 1;
    std::vector<int> used(static_cast<std::size_t>(std::max(m_maxPartNum, 0)) + 16, 0);
    TrkList normal;
    TrkList drum;
    TrkList otherDrum;
    if (DivWrkTrkList(&normal, &drum, &otherDrum)) return 1;
    int drums = (!drum.IsEmpty() || !otherDrum.IsEmpty()) ? 1 : 0;
    int r = NormalAssign(&normal, used.data(), drums);
    if (drums && r == 0) {
        r = DrumAssign(&drum, used.data());
        if (r == 0) r = DrumAssign(&otherDrum, used.data());
    }
    return r;
}

// ---- Whole-model values ---------------------------------------------------------------------

int CArticWrk::SetFngrInfo(CArticWrk* src)
{
    // Pairs the events of both models by number, so the two must be numbered alike. Info is copied
    // only to note-ons whose place is confirmed, and only if both events already have info.
    if (!src || !m_evntPosArray) return 1;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t n = 0; n < size; ++n) {
        CArticWrkEvnt* e = Resolve(n);
        if (!e || !Order::IsNoteOn(e)) continue;
        CArticWrkEvnt* s = src->GetEvntInEvntPosArray(n, 1);
        if (s && s->GetFngrInfo() && e->GetFngrInfo()) e->SetFngrInfo(s->GetFngrInfo());
    }
    return 0;
}

// Each line names its event by number. Lines that do not parse or name no confirmed event are
// passed over, and the result is 0 if at least one was applied. In contrast to the copy from a
// model, events other than note-ons are accepted.
int CArticWrk::SetFngrInfo(qv::StringList& lines)
{
    int applied = 0;
    for (const qv::ByteString& line : lines) {
        std::uint32_t no = 0;
        std::int32_t pos = 0;
        std::uint8_t gen = 0;
        std::uint8_t fng = 0;
        std::int8_t cho = 0;
        if (CArticWrkPrim::GetFngrInfo(line, &no, &pos, &gen, &fng, &cho) != 0) continue;
        CArticWrkEvnt* e = Resolve(no);
        if (!e) continue;
        e->SetFngrInfo(pos, gen, fng, cho);
        applied = 1;
    }
    return applied ? 0 : 1;
}

int CArticWrk::SetPortChNum(CArticPref* pref)
{
    CArticPrefSep* sep = pref ? pref->GetSep() : nullptr;
    if (!sep) return 1;
    int count = sep->GetGen();
    qv::Position p = GetElemList()->GetHeadPosition();
    if (p) p = p->next;  // the first track keeps its port and channel
    // The slot moves on past a null entry too, so slot k belongs to the entry k + 1 places after
    // the head. With a count of 3 the second to fourth tracks are set, and twelve slots are the
    // upper bound.
    for (int slot = 0; p && slot < count && slot < 12; p = p->next, ++slot) {
        CArticWrkTrk* trk = GetElemList()->GetAt(p);
        if (!trk) continue;
        trk->SetPort(sep->GetPort(slot));
        trk->SetCh(sep->GetCh(slot));
    }
    return 1;
}

// Passes over the first track, as SetPortChNum does, so its port and channel never count as used.
int CArticWrk::UsedPortCh(std::uint32_t port, std::uint32_t ch)
{
    qv::Position p = GetElemList()->GetHeadPosition();
    if (p) p = p->next;
    for (; p; p = p->next) {
        CArticWrkTrk* trk = GetElemList()->GetAt(p);
        if (trk && trk->GetPort() == port && trk->GetCh() == ch) return 1;
    }
    return 0;
}

int CArticWrk::ClearExv()
{
    // This walk and those in the next three methods follow the block lists, so events registered
    // without a block keep their data.
    WrkWalk::ForEachEvnt(GetElemList(), [](CArticWrkEvnt* e) {
        e->ClearExvArray();
        e->ClearSearchArray();
        e->ClearChordInfo();
    });
    return 0;
}

int CArticWrk::ClearExpStr()
{
    WrkWalk::ForEachEvnt(GetElemList(), [](CArticWrkEvnt* e) { e->ClearExpEvntListArray(); });
    return 0;
}

int CArticWrk::ClearPrmExp()
{
    WrkWalk::ForEachEvnt(GetElemList(), [](CArticWrkEvnt* e) { e->ClearPrmExpArray(); });
    return 0;
}

int CArticWrk::ClearFngrInfo()
{
    WrkWalk::ForEachEvnt(GetElemList(), [](CArticWrkEvnt* e) { e->ClearFngrInfo(); });
    return 0;
}

// Pairs events by number like the copying of SetFngrInfo, so both models need the same numbering.
// A missing source is an error, while a model without an array has nothing to restore and returns
// 0. Events without a confirmed counterpart stay as they are.
int CArticWrk::RestoreProb(CArticWrk* src)
{
    if (!src) return 1;
    if (!m_evntPosArray) return 0;
    CArticProgressCount progress;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t n = 0; n < size; ++n) {
        CArticWrkEvnt* e = Resolve(n);
        if (!e) continue;
        CArticWrkEvnt* s = src->GetEvntInEvntPosArray(n, 1);
        if (!s) continue;
        e->RestoreProb(s);
        progress.Step();
    }
    return 0;
}
