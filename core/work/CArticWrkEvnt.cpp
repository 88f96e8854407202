/*
 * Implements one event of the work model: a message with its time and measure position, an owned
 * data block, several cell tables, optional note state and links to other events. Setters store
 * their values and then pass through Edited, EditedFrom or KindChanged, which tell the owning
 * block once the event has both an owner and a list position. A link to another event is matched
 * by an entry in that partner's m_linkedBy, so that a dying event can be forgotten by those
 * pointing at it. While m_firedCounted is set, the positive probability cells are included in the
 * owner's fired count, so code replacing that table counts them out first. Measure positions and
 * times are converted through the model, or computed from the time signatures in its measure
 * block.
 */
#include "work/CArticWrkEvnt.h"

#include "work/CArticWrkPrim.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTempoMap.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

// Status 0xFF marks a meta event and meta type 0x58 a time signature, as in Standard MIDI Files.
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaBeat = 0x58;

bool IsBeatEvnt(const CArticWrkEvnt* e)
{
    return e && e->GetStatus() == kMeta && e->GetMetaType() == kMetaBeat;
}

// A time signature without data bytes: the measure block's time recalculation stops at it.
bool IsBareBeat(const CArticWrkEvnt* e)
{
    return IsBeatEvnt(e) && e->GetSys(nullptr) == 0;
}

// Bytes remaining in the block from p on when p points into it, else 0.
std::uint32_t BytesFrom(const std::uint8_t* p, const std::uint8_t* block, std::uint32_t len)
{
    // The addresses are compared as integers because ordering pointers from unrelated blocks is
    // not defined. With a 10-byte block, a pointer to byte 3 gives 7, and one just past the end
    // gives 0.
    if (!p || !block) return 0;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    return at >= begin && at - begin < len ? static_cast<std::uint32_t>(len - (at - begin)) : 0;
}

// Empty lines are dropped, so "a", "", "b" becomes a list of two. The result is a new list that
// shares no node with the source.
std::unique_ptr<qv::StringList> CopyLines(const qv::StringList& src)
{
    auto lines = std::make_unique<qv::StringList>();
    for (const auto& line : src)
        if (!line.empty()) lines->AddTail(line);
    return lines;
}

std::unique_ptr<CArticPrmExp> CopyPrmExp(const CArticPrmExp& src)
{
    auto rec = std::make_unique<CArticPrmExp>();
    *rec = src;
    return rec;
}

// Returns 1 when there was a table to clear and 0 when there was none. The table object itself
// stays in place.
template <class T>
int ClearCells(CArticCells<T>* cells)
{
    if (!cells) return 0;
    cells->Clear();
    return 1;
}


} // namespace

namespace {
std::atomic<std::uint64_t> g_serials{0};
}

// Relaxed order is enough because just the uniqueness of the number matters. fetch_add returns the
// old value: three calls give 0, 1 and 2, after which SerialsIssued returns 3.
std::uint64_t CArticWrkEvnt::NextSerial() { return g_serials.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t CArticWrkEvnt::SerialsIssued() { return g_serials.load(std::memory_order_relaxed); }

CArticWrkEvnt::CArticWrkEvnt() = default;

// The owner is stored directly: unlike SetOwner, this counts no edit and does not join the owner's
// fired count.
CArticWrkEvnt::CArticWrkEvnt(CArticWrkBlk* owner, std::uint32_t evntNo) : m_owner(owner), m_evntNo(evntNo) {}

CArticWrkEvnt::~CArticWrkEvnt()
{
    // A reader holding this event's address must not take a later event at it for this one.
    ++t_valueEdits;
    // Must come while m_owner and the probability table still exist, since the count is taken down
    // cell by cell.
    LeaveFired();
    if (m_regWrk) {
        // Once the pointer is cleared, the CountEdit made by DropLinks below no longer reaches
        // this model through it.
        if (m_regWrk->NoteDied(this))
            m_regWrk = nullptr;
        else
            m_regWrk->DropEvnt(this);
    }
    // Takes this event out of its partners' back lists; the block after it handles the opposite
    // direction, the events that point here.
    DropLinks();
    if (!m_linkedBy.Empty()) {
        // The list is moved to a local first, and ForgetPartner clears the other side's pointers
        // without calling back into this dying event.
        const CArticWrkLinkedBy from = std::move(m_linkedBy);
        from.ForEach([this](CArticWrkEvnt* e) { e->ForgetPartner(this); });
    }
}

// Returns the event to an empty state for reuse. The registration in m_regWrk and the links other
// events hold to this one are left as they are.
void CArticWrkEvnt::Init()
{
    ++t_valueEdits;
    // LeaveFired needs the old owner, and DropLinks may count an edit in the owner's model, so
    // both come before m_owner is cleared.
    LeaveFired();
    DropLinks();
    m_owner = nullptr;
    m_posEvnt = nullptr;
    m_evntNo = 0;
    m_errKind = 0;
    m_meas = MeasPos{};
    m_time = 0;
    m_gate = 0;
    m_status = 0;
    m_post1 = m_post2 = m_post3 = m_post4 = 0;
    m_metaType = 0;
    m_data.reset();
    m_dataLen = 0;
    NewExvArray();
    NewSearchArray();
    NewProbArray();
    NewOutArray();
    NewErrArray();
    NewExpEvntListArray();
    if (m_note) {
        // Emptied in place: a fingering record's address stays valid while the event lives.
        NoteState& note = *m_note;
        std::fill(std::begin(note.noteInfo), std::end(note.noteInfo), 0);
        note.prmExp.reset();
        note.hasFngr = false;
        note.vceSet = note.vceOtherBlk = note.selVce = 0;
        note.graced = 0;
        note.pbWhiten = 0;
        note.timeShift = 0;
        note.keyShift = 0;
    }
    m_outsideSel = 0;
    m_seqEvntNo = 0xFFFFFFFF;
    m_create = 0;
}

// Replaces any existing state together with the fingering record inside it, so it is for events
// whose m_note is still empty.
CArticWrkEvnt::NoteState& CArticWrkEvnt::MakeNote()
{
    m_note = std::make_unique<NoteState>();
    return *m_note;
}

// ---- Data block ---------------------------------------------------------------------------

void CArticWrkEvnt::CreateGmem(std::uint32_t len)
{
    // The old block goes first, and its meta type with it. A length of 0 therefore just removes
    // the data.
    DeleteGmem();
    if (len == 0) return;
    // The block starts zero-filled. If the allocation fails, the event ends up with neither block
    // nor length.
    m_data.reset(new (std::nothrow) std::uint8_t[len]());
    if (m_data) m_dataLen = len;
    // False is enough here, because DeleteGmem has already reported an event that was mapped
    // through its old block.
    DataChanged(false);
}

void CArticWrkEvnt::CopyGmem(const std::uint8_t* src, std::uint32_t len)
{
    // Never enlarges the block: with 8 bytes allocated, a len of 12 copies 8, while a len of 5
    // copies 5 and shortens the recorded length to 5. After a failed CreateGmem there is no block
    // and nothing happens.
    if (!m_data || !src) return;
    len = std::min(len, m_dataLen);
    // memmove rather than memcpy, since src may overlap the event's own block.
    std::memmove(m_data.get(), src, len);
    m_dataLen = len;
    DataChanged(false);
}

void CArticWrkEvnt::DeleteGmem()
{
    // Without a block nothing changes, not even the meta type; CopyData relies on this.
    if (!m_data) return;
    // Has to be asked before the fields are reset, or the event's former kind could no longer be
    // told.
    const bool mapped = IsMapped();
    m_data.reset();
    m_metaType = 0;
    m_dataLen = 0;
    DataChanged(mapped);
}

bool CArticWrkEvnt::IsMapped() const
{
    return CArticWrkTempoMap::IsSig(this) || CArticWrkTempoMap::IsTempo(this);
}

// Reports an event that was a time signature or tempo as well as one that has become one, so both
// entering and leaving that kind reach the block.
void CArticWrkEvnt::DataChanged(bool wasMapped)
{
    if (wasMapped || IsMapped()) KindChanged();
}

void CArticWrkEvnt::CopyData(const CArticWrkEvnt& src)
{
    DeleteGmem();
    // Unconditional, because CopyMessage has already overwritten the status and the test in
    // DeleteGmem may no longer recognise what the event was.
    KindChanged();
    // Can be set before the new block is made: no block exists at this point, so the DeleteGmem
    // inside CreateGmem returns early and keeps the type.
    m_metaType = src.m_metaType;
    if (src.m_data && src.m_dataLen > 0) {
        CreateGmem(src.m_dataLen);
        CopyGmem(src.m_data.get(), src.m_dataLen);
    }
}

// The block is lent, not handed over: the pointer goes stale as soon as the event replaces or
// deletes its data.
std::uint32_t CArticWrkEvnt::GetMeta(std::uint8_t* type, std::uint8_t** data) const
{
    if (type) *type = m_metaType;
    if (data) *data = m_data.get();
    return m_dataLen;
}

std::uint32_t CArticWrkEvnt::GetSys(std::uint8_t** data) const
{
    if (data) *data = m_data.get();
    return m_dataLen;
}

void CArticWrkEvnt::SetMeta(std::uint8_t type, const std::uint8_t* data, std::uint32_t len)
{
    // Comes before the type is stored, because replacing an existing block resets the meta type to
    // 0.
    SetSys(data, len);
    const bool mapped = IsMapped();
    m_metaType = type;
    DataChanged(mapped);
}

void CArticWrkEvnt::SetSys(const std::uint8_t* data, std::uint32_t len)
{
    // Bytes taken from the event's own block are saved before the block is replaced.
    std::unique_ptr<std::uint8_t[]> own;
    // With a 10-byte block, data pointing at byte 6 and a len of 8, four bytes are saved and the
    // other four stay zero.
    if (const std::uint32_t avail = BytesFrom(data, m_data.get(), m_dataLen)) {
        own.reset(new (std::nothrow) std::uint8_t[len]());
        if (own) std::memcpy(own.get(), data, std::min(len, avail));
        // If the copy could not be allocated, data becomes null and CopyGmem does nothing, so the
        // old block is not read after it is freed.
        data = own.get();
    }
    CreateGmem(len);
    CopyGmem(data, len);
}

// ---- Whole records ------------------------------------------------------------------------

void CArticWrkEvnt::Get(_WRK_EVNT& rec) const
{
    // rec.Data points at the event's own block, which the event goes on owning. Set recognises
    // that same pointer and keeps the block instead of copying it.
    rec.Status = m_status;
    rec.Post1 = m_post1;
    rec.Post2 = m_post2;
    rec.Post3 = m_post3;
    rec.Post4 = m_post4;
    m_meas.Get(&rec.Meas, &rec.Beat, &rec.Tick);
    rec.Time = m_time;
    rec.Gate = m_gate;
    rec.MetaType = m_metaType;
    rec.Length = m_dataLen;
    rec.Data = m_data.get();
}

void CArticWrkEvnt::Set(const _WRK_EVNT& rec)
{
    m_status = rec.Status;
    m_post1 = rec.Post1;
    m_post2 = rec.Post2;
    m_post3 = rec.Post3;
    m_post4 = rec.Post4;
    m_meas.Set(rec.Meas, rec.Beat, rec.Tick);
    // Kept so that EditedFrom can tell the block whether the time really moved.
    const std::int64_t was = m_time;
    m_time = rec.Time;
    m_gate = rec.Gate;
    EditedFrom(was);
    if (!rec.Data || rec.Length == 0) {
        m_data.reset();
        m_dataLen = 0;
    } else if (rec.Data == m_data.get()) {
        // Our own block, read back with Get: never longer than it is.
        m_dataLen = std::min(rec.Length, m_dataLen);
    } else {
        // Another event's bytes (a clone): take a copy, so that each event frees only its own.
        // A pointer into the own block never reads past it.
        const std::uint32_t avail = BytesFrom(rec.Data, m_data.get(), m_dataLen);
        // The copy is finished before m_data is replaced, since rec.Data may point into the old
        // block. For a pointer from elsewhere, the caller must provide rec.Length readable bytes.
        // A failed allocation leaves the event without data.
        std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[rec.Length]());
        if (copy) std::memcpy(copy.get(), rec.Data, avail ? std::min(rec.Length, avail) : rec.Length);
        m_data = std::move(copy);
        m_dataLen = m_data ? rec.Length : 0;
    }
    m_metaType = rec.MetaType;
    // Called without a test, as the status, type and data may all have changed and the former kind
    // was not recorded.
    KindChanged();
}

void CArticWrkEvnt::SetValueBytes(std::uint8_t post1, std::uint8_t post2, std::uint8_t post3)
{
    m_post1 = post1;
    m_post2 = post2;
    m_post3 = post3;
    // Passing the current time reports a change of values with the time unmoved.
    EditedFrom(m_time);
    // As Set of a record read with Get: a block of no length goes.
    if (!m_data || m_dataLen == 0) {
        m_data.reset();
        m_dataLen = 0;
    }
    KindChanged();
}

// Copies content, not identity: owner, list position, event number and registration stay those of
// this event, and so do the links pointing at it.
CArticWrkEvnt& CArticWrkEvnt::operator=(const CArticWrkEvnt& src)
{
    if (this == &src) return *this;
    CopyMessage(src);
    CopyTable(m_exv, src.m_exv);
    CopyTable(m_search, src.m_search);
    CopyProb(src);
    CopyTable(m_out, src.m_out);
    CopyTable(m_err, src.m_err);
    // A source without this table leaves the one here as it is.
    if (src.m_expEvntList) {
        m_expEvntList.Make();
        m_expEvntList->CopyFrom(*src.m_expEvntList, CopyLines);
    }
    CopyFngr(src);
    // Note state is created just when the source has some; otherwise an existing array is zeroed,
    // which amounts to the same content.
    if (src.m_note)
        std::copy(std::begin(src.m_note->noteInfo), std::end(src.m_note->noteInfo), std::begin(NoteForWrite().noteInfo));
    else if (m_note)
        std::fill(std::begin(m_note->noteInfo), std::end(m_note->noteInfo), 0);
    CopyNoteState(src);
    // Partners are appended to those already here, and this happens when both events already have
    // a list. AddChordEvnt accepts repeats, while AddHarmoEvnt skips them.
    if (GetChordEvntList() && src.GetChordEvntList())
        for (CArticWrkEvnt* e : *src.GetChordEvntList()) AddChordEvnt(e);
    if (GetHarmoEvntList() && src.GetHarmoEvntList())
        for (CArticWrkEvnt* e : *src.GetHarmoEvntList()) AddHarmoEvnt(e);
    Relink(m_chordFirstEvnt, src.m_chordFirstEvnt);
    // The class-qualified calls read the source through this class's own getters, bypassing an
    // override in a derived class if there is one.
    SetNoteValue(&NoteState::timeShift, src.CArticWrkEvnt::GetTimeShift());
    SetNoteValue(&NoteState::keyShift, src.CArticWrkEvnt::GetKeyShift());
    Relink(m_procWrkEvnt, src.m_procWrkEvnt);
    return *this;
}

// Tells whether NewPlainCopy can stand in for a full assignment: no note state, no outgoing links,
// and tables that are absent or have both size and exist count at 0.
bool CArticWrkEvnt::IsPlain() const
{
    const auto fresh = [](const auto& box) { return !box || (box->GetSize() == 0 && box->GetExist() == 0); };
    return !m_note && !m_seqWrkEvnt && !m_chordFirstEvnt && !m_procWrkEvnt && fresh(m_exv) && fresh(m_search) &&
           fresh(m_prob) && fresh(m_out) && fresh(m_err) && fresh(m_expEvntList);
}

// The caller must have checked IsPlain on src, because tables, note state and links are not
// copied. The caller owns the result, which is null when the allocation fails.
CArticWrkEvnt* CArticWrkEvnt::NewPlainCopy(const CArticWrkEvnt& src)
{
    auto* e = new (std::nothrow) CArticWrkEvnt();
    if (!e) return nullptr;
    // What operator= changes in a new event when src has no tables, note state or links to
    // copy: its own new tables stay as they are.
    e->CopyMessage(src);
    e->m_outsideSel = src.m_outsideSel;
    e->m_create = src.m_create;
    return e;
}

void CArticWrkEvnt::CopyMessage(const CArticWrkEvnt& src)
{
    m_meas = src.m_meas;
    m_time = src.m_time;
    m_gate = src.m_gate;
    m_status = src.m_status;
    Edited();
    m_post1 = src.m_post1;
    m_post2 = src.m_post2;
    m_post3 = src.m_post3;
    m_post4 = src.m_post4;
    // Comes after the status is stored, so that the kind changes reported during the data copy
    // already see the new status.
    CopyData(src);
}

// The part of a copy shared by operator= and CopyForCore.
void CArticWrkEvnt::CopyNoteState(const CArticWrkEvnt& src)
{
    SetNoteValue(&NoteState::vceSet, src.CArticWrkEvnt::GetVceSet());
    SetNoteValue(&NoteState::vceOtherBlk, src.CArticWrkEvnt::GetVceOtherBlk());
    SetNoteValue(&NoteState::selVce, src.CArticWrkEvnt::GetSelVce());
    m_outsideSel = src.m_outsideSel;
    SetNoteValue(&NoteState::graced, src.CArticWrkEvnt::GetGraced());
    SetNoteValue(&NoteState::pbWhiten, src.CArticWrkEvnt::GetPbWhiten());
    // A null argument returns at once, so a source without these records leaves the existing ones
    // here.
    CopyPrmExpArray(src.m_note ? src.m_note->prmExp.get() : nullptr);
    // Goes through the setter rather than copying the pointer, so that the partner also records
    // the link.
    SetSeqWrkEvnt(src.m_seqWrkEvnt);
    m_create = src.m_create;
}

// The absence of a fingering is copied too: the flag is cleared, while the record's storage stays
// where it is.
void CArticWrkEvnt::CopyFngr(const CArticWrkEvnt& src)
{
    if (!src.m_note || !src.m_note->hasFngr) {
        if (m_note) m_note->hasFngr = false;
        return;
    }
    NoteState& note = NoteForWrite();
    note.hasFngr = true;
    note.fngr = src.m_note->fngr;
}

// A narrower copy than operator=: the exv, search, probability and out tables, the chord links and
// the shifts are not taken over.
void CArticWrkEvnt::CopyForCore(const CArticWrkEvnt& src)
{
    if (this == &src) return;
    CopyMessage(src);
    CopyTable(m_err, src.m_err);
    CopyFngr(src);
    if (const CArticFngrInfo* fngr = src.CArticWrkEvnt::GetFngrInfo(); fngr && fngr->GetGen() != 0) CArticWrkPrim::SetFng(1);
    CopyNoteState(src);
    // Points back to the first event of a chain of copies. If A has no such link and is copied to
    // B, and B to C, both B and C refer to A. The const_cast is needed because linking also writes
    // to the source's back list.
    Relink(m_procWrkEvnt, src.m_procWrkEvnt ? src.m_procWrkEvnt : const_cast<CArticWrkEvnt*>(&src));
}

// Returns 0 on success, also when src is this event and nothing needs copying, and 1 for a null
// source.
int CArticWrkEvnt::RestoreProb(const CArticWrkEvnt* src)
{
    if (!src) return 1;
    if (src == this) return 0;
    CopyProb(*src);
    CopyTable(m_out, src->m_out);
    CopyTable(m_err, src->m_err);
    return 0;
}

// ---- Tables -------------------------------------------------------------------------------

void CArticWrkEvnt::NewExvArray() { m_exv.Make(); }
void CArticWrkEvnt::NewSearchArray() { m_search.Make(); }
void CArticWrkEvnt::NewProbArray()
{
    // Positive cells have to be counted out while the old table can still be read.
    CountFired(false);
    m_prob.Make();
}
void CArticWrkEvnt::NewOutArray() { m_out.Make(); }
void CArticWrkEvnt::NewErrArray() { m_err.Make(); }
void CArticWrkEvnt::NewExpEvntListArray() { m_expEvntList.Make(); }
void CArticWrkEvnt::DeleteExvArray() { m_exv.reset(); }
void CArticWrkEvnt::DeleteSearchArray() { m_search.reset(); }
void CArticWrkEvnt::DeleteProbArray()
{
    // After the reset there would be no cells left to count out, and the block's count would stay
    // too high.
    CountFired(false);
    m_prob.reset();
}
void CArticWrkEvnt::DeleteOutArray() { m_out.reset(); }
void CArticWrkEvnt::DeleteErrArray() { m_err.reset(); }
void CArticWrkEvnt::DeleteExpEvntListArray() { m_expEvntList.reset(); }
void CArticWrkEvnt::DeletePrmExpArray()
{
    if (m_note) m_note->prmExp.reset();
}

// Copies into an existing table and does not create one, unlike CopyPrmExpArray, which makes what
// it needs.
void CArticWrkEvnt::CopyExvArray(const IntCells* src)
{
    if (src && m_exv) m_exv->CopyFrom(*src);
}

void CArticWrkEvnt::CopySearchArray(const IntCells* src)
{
    if (src && m_search) m_search->CopyFrom(*src);
}

void CArticWrkEvnt::CopyProbArray(const ProbCells* src)
{
    if (!src || !m_prob) return;
    // Old cells are counted out and the copied ones in, so the block's fired count matches the
    // table again afterwards.
    CountFired(false);
    m_prob->CopyFrom(*src);
    CountFired(true);
}

void CArticWrkEvnt::CopyProb(const CArticWrkEvnt& src)
{
    // A source without a table leaves this event's probabilities untouched.
    if (!src.m_prob) return;
    CountFired(false);
    m_prob.Make();
    m_prob->CopyFrom(*src.m_prob);
    CountFired(true);
}

void CArticWrkEvnt::CopyOutArray(const IntCells* src)
{
    if (src && m_out) m_out->CopyFrom(*src);
}

void CArticWrkEvnt::CopyErrArray(const IntCells* src)
{
    if (src && m_err) m_err->CopyFrom(*src);
}

void CArticWrkEvnt::CopyExpEvntListArray(const LineCells* src)
{
    // CopyLines gives each cell a list of its own, so the two events do not share any.
    if (src && m_expEvntList) m_expEvntList->CopyFrom(*src, CopyLines);
}

void CArticWrkEvnt::CopyPrmExpArray(const PrmExpCells* src)
{
    if (!src) return;
    // A result of 0 also guarantees that m_note exists, which makes the dereference valid.
    if (CreatePrmExpArray() == 0) m_note->prmExp->CopyFrom(*src, CopyPrmExp);
}

void CArticWrkEvnt::NewFngrInfo()
{
    NoteState& note = NoteForWrite();
    // The record lives inside the note state and is reset in place; hasFngr alone says whether it
    // counts as present.
    note.fngr = CArticFngrInfo();
    note.hasFngr = true;
}

void CArticWrkEvnt::DeleteFngrInfo()
{
    if (m_note) m_note->hasFngr = false;
}

std::int32_t CArticWrkEvnt::GetExv(std::uint32_t n) const { return ReadCell(m_exv.get(), n); }
std::int32_t CArticWrkEvnt::GetOut(std::uint32_t n) const { return ReadCell(m_out.get(), n); }
std::int32_t CArticWrkEvnt::GetErr(std::uint32_t n) const { return ReadCell(m_err.get(), n); }

// The last argument marks the table's empty value: 0 for the numeric tables, an empty list for
// SetExpEvntList.
int CArticWrkEvnt::SetExv(std::uint32_t n, std::int32_t v) { return StoreCell(m_exv.get(), n, v, v == 0); }
int CArticWrkEvnt::SetSearch(std::uint32_t n, std::int32_t v) { return StoreCell(m_search.get(), n, v, v == 0); }
void CArticWrkEvnt::FitProb()
{
    if (m_prob) m_prob->Fit();
}

int CArticWrkEvnt::SetOut(std::uint32_t n, std::int32_t v) { return StoreCell(m_out.get(), n, v, v == 0); }
int CArticWrkEvnt::SetErr(std::uint32_t n, std::int32_t v) { return StoreCell(m_err.get(), n, v, v == 0); }

int CArticWrkEvnt::SetExpEvntList(std::uint32_t n, const qv::StringList* lines)
{
    if (!m_expEvntList || !lines) return 0;
    // The caller may hand in the cell's own list.
    std::unique_ptr<qv::StringList> kept = CopyLines(*lines);
    return StoreCell(m_expEvntList.get(), n, *kept, lines->IsEmpty());
}

// The list handed out still belongs to its cell; the result is 1 when there is one and 0
// otherwise.
int CArticWrkEvnt::GetExpEvntList(std::uint32_t n, qv::StringList** out) const
{
    qv::StringList* lines = GetExpEvntList(n);
    if (out) *out = lines;
    return lines ? 1 : 0;
}

qv::StringList* CArticWrkEvnt::GetExpEvntList(std::uint32_t n) const
{
    return m_expEvntList ? m_expEvntList->GetAt(n) : nullptr;
}

int CArticWrkEvnt::GetOutArray(IntCells** out) const
{
    if (out) *out = m_out.get();
    return m_out ? 1 : 0;
}

// Returns 0 on success and 1 on failure. The record is taken by value, so it is destroyed when the
// index is kNoSet or memory runs out.
int CArticWrkEvnt::SetPrmExpArray(std::uint32_t n, std::unique_ptr<CArticPrmExp> rec)
{
    if (n == kNoSet) return 1;
    if (CreatePrmExpArray() != 0) return 1;
    PrmExpCells& cells = *m_note->prmExp;
    if (!cells.Grow(n)) return 1;
    cells.Set(n, std::move(rec));
    return 0;
}

CArticPrmExp* CArticWrkEvnt::GetPrmExp(std::uint32_t n) const
{
    return m_note && m_note->prmExp ? m_note->prmExp->GetAt(n) : nullptr;
}

std::uint32_t CArticWrkEvnt::GetPrmExpArraySize() const
{
    return m_note && m_note->prmExp ? m_note->prmExp->GetSize() : 0;
}

int CArticWrkEvnt::GetPrmExpArrayExist() const
{
    return m_note && m_note->prmExp ? m_note->prmExp->GetExist() : 0;
}

// Memory can run out in two ways: creating the note state throws, which is caught here, while the
// nothrow new of the table yields null. Both end in a result of 1.
int CArticWrkEvnt::CreatePrmExpArray()
{
    if (m_note && m_note->prmExp) return 0;
    try {
        NoteForWrite().prmExp.reset(new (std::nothrow) PrmExpCells());
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return m_note->prmExp ? 0 : 1;
}

int CArticWrkEvnt::ClearExvArray() { return ClearCells(m_exv.get()); }
int CArticWrkEvnt::ClearSearchArray() { return ClearCells(m_search.get()); }
int CArticWrkEvnt::ClearProbArray()
{
    // Must precede the clearing, which removes the values the count is taken down from.
    CountFired(false);
    return ClearCells(m_prob.get());
}
int CArticWrkEvnt::ClearOutArray() { return ClearCells(m_out.get()); }
int CArticWrkEvnt::ClearErrArray() { return ClearCells(m_err.get()); }
int CArticWrkEvnt::ClearExpEvntListArray() { return ClearCells(m_expEvntList.get()); }
int CArticWrkEvnt::ClearPrmExpArray() { return ClearCells(m_note ? m_note->prmExp.get() : nullptr); }

int CArticWrkEvnt::ClearNoteInfo()
{
    if (m_note) std::fill(std::begin(m_note->noteInfo), std::end(m_note->noteInfo), 0);
    return 1;
}

int CArticWrkEvnt::ClearFngrInfo()
{
    DeleteFngrInfo();
    return 1;
}

// ---- Fingering, shifts, chords ------------------------------------------------------------

void CArticWrkEvnt::SetFngrInfo(std::int32_t pos, std::uint8_t gen, std::uint8_t fng, std::int8_t cho)
{
    // An existing record is changed in place, so whatever these four setters do not touch is kept.
    if (!GetFngrInfo()) NewFngrInfo();
    CArticFngrInfo& fngr = m_note->fngr;
    fngr.SetPos(pos);
    fngr.SetGen(gen);
    fngr.SetFng(fng);
    fngr.SetCho(cho);
}

void CArticWrkEvnt::SetFngrInfo(const CArticFngrInfo* src)
{
    if (!src) return;
    if (!GetFngrInfo()) NewFngrInfo();
    m_note->fngr = *src;
}

void CArticWrkEvnt::SetOrgTrkID(std::uint32_t id)
{
    // An event without a fingering record ignores the ID; no record is made for it.
    if (CArticFngrInfo* fngr = CArticWrkEvnt::GetFngrInfo()) fngr->SetOrgTrkID(id);
}

void CArticWrkEvnt::AddKeyShift(std::int8_t d)
{
    // The sum is formed in int so that it cannot wrap before it is clamped: 100 + 50 is stored as
    // 127, and -100 - 60 as -128.
    int v = CArticWrkEvnt::GetKeyShift() + d;
    SetNoteValue(&NoteState::keyShift, static_cast<std::int8_t>(std::clamp(v, -128, 127)));
}

void CArticWrkEvnt::ClearChordInfo()
{
    if (m_note) {
        NoteState& note = *m_note;
        // Back links go before the lists are destroyed, with one RemoveLinkFrom per entry to match
        // the AddLinkFrom made when it was added. Entries may be null, as AddChordEvnt accepts
        // null.
        for (const auto* list : {note.chordList.get(), note.harmoList.get()})
            if (list)
                for (CArticWrkEvnt* e : *list)
                    if (e) e->RemoveLinkFrom(this);
        note.chordList.reset();
        note.harmoList.reset();
    }
    Relink(m_chordFirstEvnt, nullptr);
}

void CArticWrkEvnt::AddChordEvnt(CArticWrkEvnt* e)
{
    std::unique_ptr<CArticWrkEvntList>& list = NoteForWrite().chordList;
    if (!list) list = std::make_unique<CArticWrkEvntList>();
    list->AddTail(e);
    if (e) e->AddLinkFrom(this);
}

void CArticWrkEvnt::AddHarmoEvnt(CArticWrkEvnt* e)
{
    std::unique_ptr<CArticWrkEvntList>& list = NoteForWrite().harmoList;
    if (!list) list = std::make_unique<CArticWrkEvntList>();
    // A partner is listed once at most, so it also gets a single back link from this list.
    if (list->Find(e)) return;
    list->AddTail(e);
    if (e) e->AddLinkFrom(this);
}

// ---- Links between events -----------------------------------------------------------------

void CArticWrkEvnt::AddTimeShift(std::int64_t d)
{
    SetNoteValue(&NoteState::timeShift, WrkTime::Add(CArticWrkEvnt::GetTimeShift(), d));
}

void CArticWrkEvnt::SetSeqWrkEvnt(CArticWrkEvnt* e)
{
    // Of the three single links, this is the one whose change counts as an edit; ForgetPartner
    // does the same for it.
    if (e != m_seqWrkEvnt) CountEdit();
    Relink(m_seqWrkEvnt, e);
}

// The link fields must be changed through here while both events live. A directly stored pointer
// would be missing from the partner's back list and would dangle once the partner is destroyed.
void CArticWrkEvnt::Relink(CArticWrkEvnt*& field, CArticWrkEvnt* partner)
{
    if (field == partner) return;
    if (field) field->RemoveLinkFrom(this);
    field = partner;
    if (partner) partner->AddLinkFrom(this);
}

void CArticWrkEvnt::AddLinkFrom(CArticWrkEvnt* from)
{
    m_linkedBy.Add(from);
}

void CArticWrkEvnt::RemoveLinkFrom(CArticWrkEvnt* from)
{
    m_linkedBy.Remove(from);
}

// Called from the partner's destructor, so fields are cleared directly instead of through Relink,
// which would call into the dying event. A repeated call for the same partner finds nothing more
// to clear.
void CArticWrkEvnt::ForgetPartner(const CArticWrkEvnt* partner)
{
    if (m_seqWrkEvnt == partner) {
        CountEdit();
        m_seqWrkEvnt = nullptr;
    }
    if (m_procWrkEvnt == partner) m_procWrkEvnt = nullptr;
    if (m_chordFirstEvnt == partner) m_chordFirstEvnt = nullptr;
    if (!m_note) return;
    for (CArticWrkEvntList* list : {m_note->chordList.get(), m_note->harmoList.get()}) {
        if (!list) continue;
        for (qv::Position p = list->GetHeadPosition(); p;) {
            // GetNext moves p on before the entry is removed, so the walk continues from a
            // position that is still in the list. Repeated entries are all removed.
            qv::Position here = p;
            if (list->GetNext(p) == partner) list->RemoveAt(here);
        }
    }
}

// Drops the outgoing links; those held by other events in the opposite direction stay in
// m_linkedBy.
void CArticWrkEvnt::DropLinks()
{
    // Most events hold no link: every event made or dying passes here.
    if (m_seqWrkEvnt) SetSeqWrkEvnt(nullptr);
    if (m_procWrkEvnt) Relink(m_procWrkEvnt, nullptr);
    if (m_chordFirstEvnt || (m_note && (m_note->chordList || m_note->harmoList))) ClearChordInfo();
}

// ---- Links to block, track and model ------------------------------------------------------

CArticWrk* CArticWrkEvnt::GetWrk() const
{
    // The model is reached through the owner, so an event without an owner yields null here even
    // if m_regWrk is set.
    return m_owner ? m_owner->GetWrk() : nullptr;
}

int CArticWrkEvnt::GetOwner(CArticWrkBlk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

int CArticWrkEvnt::GetWrkMeasBlk(CArticWrkBlk** out) const
{
    // The result is 1 even when there is no measure block, so callers have to look at the pointer.
    if (out) *out = GetWrkMeasBlk();
    return 1;
}

CArticWrkBlk* CArticWrkEvnt::GetWrkMeasBlk() const
{
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->GetMeasBlk() : nullptr;
}

std::int32_t CArticWrkEvnt::GetSelTrk() const
{
    CArticWrkTrk* trk = m_owner ? m_owner->GetOwner() : nullptr;
    return trk ? trk->GetSelTrk() : 0;
}

// Each output may be null when not wanted. Without an owner or track, the matching positions come
// back as null.
void CArticWrkEvnt::GetPos(qv::Position* trkPos, qv::Position* blkPos, qv::Position* evntPos) const
{
    CArticWrkTrk* trk = m_owner ? m_owner->GetOwner() : nullptr;
    if (evntPos) *evntPos = m_posEvnt;
    if (blkPos) *blkPos = m_owner ? m_owner->GetPosBlk() : nullptr;
    if (trkPos) *trkPos = trk ? trk->GetPosTrk() : nullptr;
}

int CArticWrkEvnt::DeleteEvntPos()
{
    if (m_regWrk) return m_regWrk->DropEvnt(this);
    CArticWrk* wrk = GetWrk();
    if (!wrk) return 1;
    // An unregistered event (a copy carrying the number of another registered event, say)
    // leaves every registration of another event alone.
    CArticWrkEvnt* registered = nullptr;
    // The entry is reset just when the lookup succeeds and yields no event.
    if (wrk->GetEvntPos(m_evntNo, &registered) != 0 || registered) return 1;
    return wrk->ResetEvntPos(m_evntNo);
}

// ---- Measure positions --------------------------------------------------------------------

int CArticWrkEvnt::GetEvntMeas(std::int64_t t, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick)
{
    // A nonzero result means failure; without a model the outputs are not written.
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->GetEvntMeas(t, meas, beat, tick) : 1;
}

int CArticWrkEvnt::GetEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out)
{
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->GetEvntTime(meas, beat, tick, out) : 1;
}

void CArticWrkEvnt::GetMeas(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const
{
    m_meas.Get(meas, beat, tick);
}

void CArticWrkEvnt::CountEdit()
{
    // The registered model and the owner's model may differ. Both are then told, while one that
    // fills both roles counts the edit once.
    CArticWrk* wrk = GetWrk();
    if (m_regWrk) m_regWrk->CountEdit();
    if (wrk && wrk != m_regWrk) wrk->CountEdit();
}

void CArticWrkEvnt::SetEvntNo(std::uint32_t no)
{
    if (no == m_evntNo) return;
    m_evntNo = no;
    CountEdit();
    // The events linked to this one are looked up by its number (GetEvntBySeqEvnt).
    m_linkedBy.ForEach([](CArticWrkEvnt* from) { from->CountEdit(); });
}

void CArticWrkEvnt::KindChanged()
{
    if (m_owner && m_posEvnt) m_owner->EvntKindChanged(this);
}

void CArticWrkEvnt::ValuesChanged()
{
    // Raised even for an unregistered event, for which there is no model to tell.
    ++t_valueEdits;
    if (m_regWrk) m_regWrk->EvntValuesChanged(this);
}

void CArticWrkEvnt::SetOwner(CArticWrkBlk* owner)
{
    if (owner == m_owner) return;
    // Left in the old owner's list under another owner: that list is no longer all counted.
    if (m_firedCounted) m_owner->FiredCount().SetForeign();
    // Sent while the old owner is still set, so the old block hears of it; the CountEdit at the
    // end reaches the new owner's model.
    Edited(true);
    // Has to run before m_owner changes, as the cells are taken out of the old owner's count.
    LeaveFired();
    m_owner = owner;
    JoinFired();
    CountEdit();
}

void CArticWrkEvnt::SetPosEvnt(qv::Position pos)
{
    if (pos == m_posEvnt) return;
    // Runs with the old position still in place, so the block hears of it just when the event
    // already had one. Clearing the position is not reported here.
    if (pos) Edited(true);
    LeaveFired();
    m_posEvnt = pos;
    JoinFired();
}

void CArticWrkEvnt::JoinFired()
{
    if (m_firedCounted || !m_owner || !m_posEvnt) return;
    const CArticWrkBlk::EvntList* list = m_owner->GetEvntList();
    // An event counts in its owner only while its position lies in that owner's current list. A
    // set m_firedCounted therefore implies a non-null owner.
    if (!list || !list->Holds(m_posEvnt)) return;
    m_firedCounted = true;
    CountFired(true);
}

void CArticWrkEvnt::LeaveFired()
{
    if (!m_firedCounted) return;
    // The flag is lowered after the cells are counted out, mirroring JoinFired, which raises it
    // before counting them in.
    CountFired(false);
    m_firedCounted = false;
}

int CArticWrkEvnt::StoreProb(double* cell, std::uint32_t n, double value)
{
    if (!cell) {
        // With a null cell the table must exist already; if no cell can be made, the result is 0
        // and nothing is stored.
        cell = m_prob->Put(n);
        if (!cell) return 0;
    }
    // Only crossing zero alters the count: 0.0 to 0.3 counts cell n up, 0.3 to 0.7 changes
    // nothing, and 0.7 to 0.0 counts it down.
    const bool was = *cell > 0.0;
    *cell = value;
    if (was != (value > 0.0)) ProbFired(n, !was);
    return 1;
}

void CArticWrkEvnt::ProbFired(std::uint32_t n, bool up)
{
    if (m_firedCounted) m_owner->FiredCount().Fired(n, up);
}

void CArticWrkEvnt::CountFiredCells(bool up)
{
    CArticWrkFiredCount& count = m_owner->FiredCount();
    m_prob->ForEach([&](std::uint32_t n, double v) {
        // The test must stay the same as in StoreProb, or the counts made here and there would
        // drift apart. Owner and table must both exist.
        if (v > 0.0) count.Fired(n, up);
    });
}

// A relinking counts as an edit of the model, whereas a plain change raises the value counter; the
// block is told only if the event is placed in it.
void CArticWrkEvnt::Edited(bool relinked)
{
    if (relinked) CountEdit(); else ValuesChanged();
    if (!m_owner || !m_posEvnt) return;
    if (relinked) m_owner->EvntRelinked(this); else m_owner->EvntChanged(this);
}

void CArticWrkEvnt::EditedFrom(std::int64_t was)
{
    ValuesChanged();
    // The caller passes the time from before its change, so the block learns whether the event
    // moved: 480 before and 480 now reports false.
    if (m_owner && m_posEvnt) m_owner->EvntChanged(this, was != m_time);
}

void CArticWrkEvnt::SetTime(std::int64_t t, int recalc)
{
    const std::int64_t was = m_time;
    m_time = t;
    EditedFrom(was);
    // With recalc 0 the stored measure position is kept even though the time has changed.
    if (recalc) SetMeas(t);
}

void CArticWrkEvnt::SetMeas(std::int64_t t)
{
    CArticWrk* wrk = GetWrk();
    CArticWrkBlk* measBlk = wrk ? wrk->GetMeasBlk() : nullptr;
    if (!measBlk) return;
    // In the measure block only the meta events other than time signatures follow their time.
    if (m_owner == measBlk && (m_status != kMeta || m_metaType == kMetaBeat)) return;
    std::uint32_t meas = m_meas.meas, beat = m_meas.beat, tick = m_meas.tick;
    if (wrk->GetEvntMeas(t, &meas, &beat, &tick) != 0) return;
    // The three-argument SetMeas is avoided here, as it would turn the position back into a time.
    SetMeasAt(meas, beat, tick);
}

void CArticWrkEvnt::SetMeas(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
{
    m_meas.Set(meas, beat, tick);
    ValuesChanged();
    if (IsBeatEvnt(this)) KindChanged();
    CArticWrk* wrk = GetWrk();
    CArticWrkBlk* measBlk = wrk ? wrk->GetMeasBlk() : nullptr;
    if (!measBlk) return;
    if (m_owner == measBlk) {
        qv::Position pos = measBlk->Find(this);
        // Moving an event of the measure block may shift what follows it, so times are
        // recalculated from here to the end of the block.
        if (pos) CalcEvntTime(pos);
        return;
    }
    const std::int64_t was = m_time;
    // m_time is replaced only if the conversion succeeds; the edit is reported either way, since
    // the position has changed.
    std::int64_t t = m_time;
    if (wrk->GetEvntTime(meas, beat, tick, &t) == 0) m_time = t;
    EditedFrom(was);
}

CArticWrkEvnt* CArticWrkEvnt::GetPrevBeatEvnt(qv::Position pos)
{
    // Returns the nearest earlier time signature, or null if there is none, in which case
    // CalcTimeFrom falls back to its defaults.
    CArticWrkBlk* measBlk = GetWrkMeasBlk();
    if (!measBlk || !pos) return nullptr;
    qv::Position p = pos;
    measBlk->GetPrev(p);  // step over the event at pos itself
    while (p) {
        CArticWrkEvnt* e = measBlk->GetPrev(p);
        if (e && (e->GetTimeSig(nullptr, nullptr) || IsBareBeat(e))) return e;
    }
    return nullptr;
}

// Without s, counting starts at measure 1, beat 1, time 0 in 4/4: measure 3, beat 2, tick 10 gives
// ((3 - 1) * 4 + 1) * 480 + 10 = 4330. A given s must hold a valid signature, because the result
// of GetTimeSig is not checked here; CalcEvntTime checks it beforehand.
void CArticWrkEvnt::CalcTimeFrom(CArticWrkEvnt* r, const CArticWrkEvnt* s)
{
    std::int64_t num = 4, beatLen = 480, anchor = 0;
    std::int64_t a = 1, b = 1, t = 0;
    if (s) {
        std::uint32_t n = 0, len = 0;
        s->GetTimeSig(&n, &len);
        num = n;
        beatLen = len;
        anchor = s->m_time;
        a = s->m_meas.meas;
        b = s->m_meas.beat;
        t = s->m_meas.tick;
    }
    const MeasPos& m = r->m_meas;
    // Widened to 64 bits before subtracting, so that a position ahead of s gives a negative offset
    // instead of wrapping.
    const std::int64_t offset = ((static_cast<std::int64_t>(m.meas) - a) * num +
                                 (static_cast<std::int64_t>(m.beat) - b)) * beatLen +
                                (static_cast<std::int64_t>(m.tick) - t);
    const std::int64_t time = WrkTime::Add(anchor, offset);
    // The nonzero recalc lets other meta events refresh their measure position from the new time,
    // while time signatures keep theirs.
    r->SetTime(time, 1);
}

int CArticWrkEvnt::CalcEvntTime(qv::Position& pos)
{
    CArticWrkBlk* measBlk = GetWrkMeasBlk();
    if (!measBlk) return 1;
    // A null pos starts at the head of the block, and the caller's variable is updated to it.
    if (!pos) pos = measBlk->GetHeadPos();
    if (!pos) return 1;
    // The governing time signature is carried along the walk instead of searched per event.
    CArticWrkEvnt* s = GetPrevBeatEvnt(pos);
    int result = 1;
    for (qv::Position p = pos; p;) {
        CArticWrkEvnt* r = measBlk->GetNext(p);
        if (!r) continue;
        // Behind a time signature without usable data, events keep their times until a usable one
        // has taken over. The returned value reflects the last event walked: 0 if it was
        // recalculated, 1 if not.
        bool changed = !s || s->GetTimeSig(nullptr, nullptr);
        if (changed) CalcTimeFrom(r, s);
        result = changed ? 0 : 1;
        // Switched after r is handled, so a time signature is itself placed by the one before it.
        if (r->GetTimeSig(nullptr, nullptr) || IsBareBeat(r)) s = r;
    }
    return result;
}

bool CArticWrkEvnt::GetTimeSig(std::uint32_t* numerator, std::uint32_t* beatLength) const
{
    // Needs four data bytes. On a false result, including a numerator of 0, the outputs stay
    // unwritten.
    if (!IsBeatEvnt(this) || m_dataLen < 4 || !m_data) return false;
    std::uint8_t n = 0;
    std::uint8_t d = 4;
    CArticUtil::GetBeat(m_data.get(), &n, &d, nullptr);
    if (n == 0) return false;
    if (numerator) *numerator = n;
    // Rounds in integers by doubling first: a denominator of 8 gives 3840 / 8 = 480, then (480 +
    // 1) / 2 = 240 ticks per beat.
    if (beatLength) *beatLength = (1920u * 2u / d + 1u) / 2u;  // floor(1920 / d + 0.5)
    return true;
}

// ---- Errors -------------------------------------------------------------------------------

void CArticWrkEvnt::DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                               const qv::ByteString& function, const qv::ByteString& detail)
{
    // One message per event: once m_errKind is set, further errors stay silent until it is 0
    // again, as after Init.
    if (m_errKind != 0) return;
    CArticErr::Set(text, StaticClassName(), function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    m_errKind = 3;
    SetErrMsgList();
}

void CArticWrkEvnt::SetErrMsgList()
{
    qv::StringList lines;
    // A result of 0 from GetStrList means success; of the lines it yields, the last one is
    // recorded as the message line.
    if (GetStrList(lines, 0x7FFFFFFF, 0) == 0 && !lines.IsEmpty())
        CArticErr::Set(CArticErr::kKindMsgLine, lines.GetTail(), "", "", "");
}
