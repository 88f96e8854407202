/*
 * Supplies the state and default behaviour that expression events share: their place in a block,
 * their number, their error state and their access to work blocks. The owner block and the
 * part-assignment data are plain pointers that the event doesn't delete. Through the owner an
 * event reaches the expression tree and the linked work model; through the part-assignment data it
 * reaches its part blocks and, one owner further up, the blocks shared between parts. A missing
 * link on these paths ends in null or in no action. Errors and warnings each have their own latch,
 * so a repeated failure doesn't open a dialog again.
 */
#include "expr/CArticExpEvnt.h"

#include "base/MessageSink.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/ArticExpRegistry.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticErr.h"
#include "work/CArticPasn.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

CArticExpEvnt::CArticExpEvnt() = default;

// Stores the block and number without registering the event in the tree, so an event may live and
// die with no record there.
CArticExpEvnt::CArticExpEvnt(CArticExpBlk* owner, std::uint32_t evntNo) : m_owner(owner), m_evntNo(evntNo) {}

// The part-assignment data is copied as a pointer, so both events work on the same object
// afterwards.
CArticExpEvnt& CArticExpEvnt::operator=(const CArticExpEvnt& src)
{
    m_evntType = src.m_evntType;
    m_tgNeed = src.m_tgNeed;
    m_pasnData = src.m_pasnData;
    return *this;
}

CArticExpEvnt::~CArticExpEvnt()
{
    CArticExp* exp = m_owner ? m_owner->GetExp() : nullptr;
    // Numbers are set without a check for duplicates, so the record under this number may belong
    // to another event. Comparing the registered event with this one keeps that record from being
    // deleted.
    if (exp && exp->GetRegisteredEvnt(m_evntNo) == this) exp->DeleteEvntPos(this);
}

qv::Position CArticExpEvnt::GetPosEvnt() const { return m_posEvnt; }

// The event's own position needs no block and is written first; without an owner the other two
// outputs keep what the caller put there.
void CArticExpEvnt::GetPos(qv::Position* trkPos, qv::Position* blkPos, qv::Position* evntPos) const
{
    if (evntPos) *evntPos = m_posEvnt;
    if (!m_owner) return;
    if (blkPos) *blkPos = m_owner->GetPosBlk();
    if (CArticExpTrk* trk = m_owner->GetOwner(); trk && trkPos) *trkPos = trk->GetPosTrk();
}
void CArticExpEvnt::SetPosEvnt(qv::Position pos) { m_posEvnt = pos; }

int CArticExpEvnt::ReLinkWrkEvntList(CArticWrk*) { return 0; }
int CArticExpEvnt::ReLinkWrkEvntList2(CArticWrk*) { return 0; }

int CArticExpEvnt::ReLinkTargets(CArticWrk* wrk, qv::PtrList<CArticWrkEvnt>* list)
{
    if (!wrk || !list) return 1;
    // The list is passed as both source and destination, so it is rewritten in place.
    CArticWrkUtil::ReLinkEvntList(wrk, list, list);
    return 0;
}

int CArticExpEvnt::ReLinkWrkBlk(CArticWrk* wrk)
{
    // Every link from block 0 up to its track's owner is checked before the call, so a detached
    // block returns 1 with the data unchanged.
    if (!m_pasnData || !wrk) return 1;
    CArticWrkBlk* base = m_pasnData->Get(0u);
    CArticWrkTrk* trk = base ? base->GetOwner() : nullptr;
    if (!trk || !trk->GetOwner()) return 1;
    return m_pasnData->ReLinkWrkBlk(wrk);
}

int CArticExpEvnt::GetStrList(qv::StringList& out)
{
    qv::StringList params;
    // The words are fetched before anything is added to the output, so a failure passes its code
    // on and leaves the caller's list as it was.
    if (int r = expr::GetEvntParam(this, params)) return r;
    qv::ByteString line = qv::Format("e%lu:", static_cast<unsigned long>(m_evntNo)) + GetClassName() + "( ";
    bool first = true;
    for (const qv::ByteString& word : params) {
        if (!first) line += ", ";
        line += word;
        first = false;
    }
    // Event 7 with the words a and b ends as "e7:", the class name and "( a, b )".
    out.AddTail(line + " )");
    return 0;
}

void CArticExpEvnt::SetErrMsgList()
{
    qv::StringList lines;
    // An override may return 0 without adding a line, so the list is also checked before its head
    // is read.
    if (GetStrList(lines) != 0 || lines.IsEmpty()) return;
    CArticErr::Set(CArticErr::kKindMsgLine, lines.GetHead(), "", "", "");
}

// Returns 1 even when the owner is null, unlike the block and model getters below, whose result
// tells whether something was found. Callers must test the pointer.
int CArticExpEvnt::GetOwner(CArticExpBlk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticExpBlk* CArticExpEvnt::GetOwner() const { return m_owner; }
void CArticExpEvnt::SetOwner(CArticExpBlk* owner) { m_owner = owner; }
std::uint32_t CArticExpEvnt::GetEvntNo() const { return m_evntNo; }
// Changes the field alone and leaves the tree's record where it is; the destructor looks under the
// number held at that time.
void CArticExpEvnt::SetEvntNo(std::uint32_t no) { m_evntNo = no; }
std::uint8_t CArticExpEvnt::GetEvntType() const { return m_evntType; }
void CArticExpEvnt::SetEvntType(std::uint8_t type) { m_evntType = type; }
std::uint8_t CArticExpEvnt::GetErrKind() const { return m_errKind; }
void CArticExpEvnt::SetErrKind(std::uint8_t kind) { m_errKind = kind; }
std::int32_t CArticExpEvnt::GetError() const { return m_error; }
void CArticExpEvnt::SetError(std::int32_t error) { m_error = error; }
std::uint16_t CArticExpEvnt::GetTgNeed() const { return m_tgNeed; }
void CArticExpEvnt::SetTgNeed(std::uint16_t need) { m_tgNeed = need; }

int CArticExpEvnt::GetPasnData(CArticPasnData** out) const
{
    if (out) *out = m_pasnData;
    return 1;
}

CArticPasnData* CArticExpEvnt::GetPasnData() const { return m_pasnData; }
void CArticExpEvnt::SetPasnData(CArticPasnData* data) { m_pasnData = data; }

CArticWrkBlk* CArticExpEvnt::NewPartBlk(std::uint8_t blkType, CArticWrkBlk* src)
{
    // The new track goes into the model that src belongs to, so a src without a model gives null
    // before anything is created.
    CArticWrk* wrk = src ? src->GetWrk() : nullptr;
    CArticWrkTrk* trk = wrk ? wrk->NewTrk(blkType) : nullptr;
    return trk ? trk->NewBlk() : nullptr;
}

CArticWrkBlk* CArticExpEvnt::NewMidWrkBlk(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* src)
{
    CArticWrkBlk* blk = NewPartBlk(blkType, src);
    // The block already exists in the model at this point. Without part-assignment data the setter
    // does nothing, so the caller still receives the block but finds nothing at the index.
    if (blk) SetMidWrkBlk(index, blk);
    return blk;
}

CArticWrkBlk* CArticExpEvnt::NewMidCommonWrkBlk(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* src)
{
    CArticWrkBlk* blk = NewPartBlk(blkType, src);
    // src is handed on as well, because a shared block is stored together with the part block that
    // uses it.
    if (blk) SetMidCommonWrkBlk(index, blk, src);
    return blk;
}

int CArticExpEvnt::GetMidWrkBlk(std::uint32_t index, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = GetMidWrkBlk(index);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticExpEvnt::GetMidWrkBlk(std::uint32_t index) const
{
    return m_pasnData ? m_pasnData->Get(index) : nullptr;
}

void CArticExpEvnt::SetMidWrkBlk(std::uint32_t index, CArticWrkBlk* blk)
{
    if (m_pasnData) m_pasnData->Set(index, blk);
}

// Shared blocks hang on the owner of the part-assignment data, not on the data itself, so this
// takes one more step than the part blocks do.
CArticPasnCommon* CArticExpEvnt::GetCommon() const
{
    CArticPasn* pasn = m_pasnData ? m_pasnData->GetOwner() : nullptr;
    return pasn ? pasn->GetCommon() : nullptr;
}

int CArticExpEvnt::GetMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = GetMidCommonWrkBlk(index);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticExpEvnt::GetMidCommonWrkBlk(std::uint32_t index) const
{
    CArticPasnCommon* common = GetCommon();
    return common ? common->Get(index) : nullptr;
}

void CArticExpEvnt::SetMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk* blk, CArticWrkBlk* src)
{
    if (CArticPasnCommon* common = GetCommon()) common->Set(index, blk, src);
}

void CArticExpEvnt::EntryMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk* src)
{
    if (CArticPasnCommon* common = GetCommon()) common->Entry(index, src);
}

int CArticExpEvnt::GetMidWrk(CArticWrk** out) const
{
    CArticWrk* wrk = GetMidWrk();
    if (out) *out = wrk;
    return wrk ? 1 : 0;
}

CArticWrk* CArticExpEvnt::GetMidWrk() const
{
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    return blk ? blk->GetWrk() : nullptr;
}

int CArticExpEvnt::GetWrk(CArticWrk** out) const
{
    CArticWrk* wrk = GetWrk();
    if (out) *out = wrk;
    return wrk ? 1 : 0;
}

// Goes through the expression block's linked work block, whereas GetMidWrk goes through part block
// 0; the two may therefore return different models.
CArticWrk* CArticExpEvnt::GetWrk() const
{
    CArticWrkBlk* blk = m_owner ? m_owner->GetWrkBlk() : nullptr;
    return blk ? blk->GetWrk() : nullptr;
}

int CArticExpEvnt::ConvToWrk() { return 0; }
int CArticExpEvnt::ConvToWrkCombine() { return 0; }
int CArticExpEvnt::ConvToWrk2() { return 0; }
int CArticExpEvnt::ConvToWrk3() { return 0; }

void CArticExpEvnt::GetClassName(qv::ByteString& out) const
{
    out = GetRuntimeClassName();
}

qv::ByteString CArticExpEvnt::GetClassName() const
{
    return GetRuntimeClassName();
}

void CArticExpEvnt::DispErrMsg(qv::ByteString title, qv::ByteString message, qv::ByteString function,
                               qv::ByteString detail)
{
    // Any non-zero kind silences the report, including one set from outside through SetErrKind;
    // setting it back to 0 allows the next report.
    if (GetErrKind() != 0) return;
    // The dialog call receives no message text, so the error must be recorded before it. The
    // expression line follows after the dialog, so that it isn't the latest entry when the dialog
    // opens.
    CArticErr::Set(message, GetClassName(), function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    SetErrKind(3);
    SetErrMsgList();
}

void CArticExpEvnt::DispWarnMsg(qv::ByteString message, qv::ByteString function)
{
    // Nothing clears this flag, so an event warns at most once in its lifetime. It is separate
    // from the error kind, so an error can still be reported after a warning.
    if (m_warned) return;
    m_warned = true;
    CExString number;
    number.SetLong(static_cast<std::int32_t>(m_evntNo));
    CArticErr::Set(CArticErr::kKindWarning, message, GetClassName(), function, qv::txt::kEvntNoLabel + number);
    CArticErr::DoModalErrDlgWithLast(qv::ByteString(), qv::MessageSink::kIconWarning);
}
