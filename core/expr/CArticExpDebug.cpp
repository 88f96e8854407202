#include "expr/CArticExpDebug.h"

// ---- CArticExpDebug -----------------------------------------------------------------------

CArticExpDebug::CArticExpDebug(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpEvnt(owner, evntNo), m_targets(targets)
{
}

CArticExpDebug& CArticExpDebug::operator=(const CArticExpDebug& src)
{
    if (this == &src) return *this;
    CArticExpEvnt::operator=(src);
    ClearEvntList();
    CopyEvntList(src.GetWrkEvntList());
    return *this;
}

CArticExpDebug::~CArticExpDebug() { DeleteEvntList(); }

int CArticExpDebug::ReLinkWrkEvntList(CArticWrk* wrk) { return ReLinkTargets(wrk, m_targets.Get()); }

int CArticExpDebug::GetWrkEvntList(EvntList** out) const
{
    if (out) *out = m_targets.Get();
    return 1;
}

CArticExpDebug::EvntList* CArticExpDebug::GetWrkEvntList() const { return m_targets.Get(); }
void CArticExpDebug::SetWrkEvntList(std::unique_ptr<EvntList> list) { m_targets.Set(std::move(list)); }
void CArticExpDebug::ClearEvntList() { m_targets.Clear(); }
void CArticExpDebug::CopyEvntList(const EvntList* list) { m_targets.Copy(list); }
void CArticExpDebug::DeleteEvntList() { m_targets.Delete(); }

// ---- Leaves -------------------------------------------------------------------------------

CArticExpDebug_i::CArticExpDebug_i(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::int32_t value)
    : CArticExpDebug(owner, evntNo, targets), m_value(value)
{
}

CArticExpDebug_i& CArticExpDebug_i::operator=(const CArticExpDebug_i& src)
{
    CArticExpDebug::operator=(src);
    m_value = src.m_value;
    return *this;
}

std::int32_t CArticExpDebug_i::GetValue() const { return m_value; }
void CArticExpDebug_i::SetValue(std::int32_t value) { m_value = value; }

CArticExpDebug_i2::CArticExpDebug_i2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     const char* info, std::int32_t value)
    : CArticExpDebug(owner, evntNo, targets), m_info(info ? info : ""), m_value(value)
{
}

CArticExpDebug_i2& CArticExpDebug_i2::operator=(const CArticExpDebug_i2& src)
{
    CArticExpDebug::operator=(src);
    m_info = src.m_info;
    m_value = src.m_value;
    return *this;
}

std::int32_t CArticExpDebug_i2::GetValue() const { return m_value; }
qv::ByteString CArticExpDebug_i2::GetInfo() const { return m_info; }
void CArticExpDebug_i2::SetValue(std::int32_t value) { m_value = value; }
void CArticExpDebug_i2::SetInfo(const qv::ByteString& info) { m_info = info; }
void CArticExpDebug_i2::SetInfo(const char* info) { m_info = info ? info : ""; }

CArticExpDebug_d::CArticExpDebug_d(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   double value)
    : CArticExpDebug(owner, evntNo, targets), m_value(value)
{
}

CArticExpDebug_d& CArticExpDebug_d::operator=(const CArticExpDebug_d& src)
{
    CArticExpDebug::operator=(src);
    m_value = src.m_value;
    return *this;
}

double CArticExpDebug_d::GetValue() const { return m_value; }
void CArticExpDebug_d::SetValue(double value) { m_value = value; }
