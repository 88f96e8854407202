#include "expr/CArticExpEvnt.h"

#include "work/CArticErr.h"

CArticExpEvnt::CArticExpEvnt() = default;

CArticExpEvnt::CArticExpEvnt(CArticExpBlk* owner, std::uint32_t evntNo) : m_owner(owner), m_evntNo(evntNo) {}

CArticExpEvnt& CArticExpEvnt::operator=(const CArticExpEvnt& src)
{
    m_evntType = src.m_evntType;
    m_tgNeed = src.m_tgNeed;
    m_pasnData = src.m_pasnData;
    return *this;
}

CArticExpEvnt::~CArticExpEvnt() = default;

qv::Position CArticExpEvnt::GetPosEvnt() const { return m_posEvnt; }
void CArticExpEvnt::SetPosEvnt(qv::Position pos) { m_posEvnt = pos; }

int CArticExpEvnt::GetStrList(qv::StringList&)
{
    // The parameter words come from the writer of the expression classes; without it no line.
    return 1;
}

void CArticExpEvnt::SetErrMsgList()
{
    qv::StringList lines;
    if (GetStrList(lines) != 0 || lines.IsEmpty()) return;
    CArticErr::Set(CArticErr::kKindMsgLine, lines.GetHead(), "", "", "");
}

int CArticExpEvnt::GetOwner(CArticExpBlk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticExpBlk* CArticExpEvnt::GetOwner() const { return m_owner; }
void CArticExpEvnt::SetOwner(CArticExpBlk* owner) { m_owner = owner; }
std::uint32_t CArticExpEvnt::GetEvntNo() const { return m_evntNo; }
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
    if (GetErrKind() != 0) return;
    CArticErr::Set(message, GetClassName(), function, detail);
    qv::ByteString record;
    CArticErr::Get(record);
    CArticErr::DoModalErrDlg(title + "\r" + record, 0x10);
    SetErrKind(3);
    SetErrMsgList();
}
