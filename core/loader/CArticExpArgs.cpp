#include "loader/CArticExpArgs.h"

#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"

namespace {

// A decimal whole number with nothing after it; the empty token reads as 0.
bool ReadWhole(const CExString& token, std::int32_t* value)
{
    qv::ByteString rest;
    *value = token.ToLong(rest, 10);
    return rest.empty();
}

template <class T, int (*Limit)(std::int32_t, T*)>
bool ReadLimited(const CExString& token, T* field)
{
    std::int32_t v = 0;
    return ReadWhole(token, &v) && Limit(v, field) == 0;
}

} // namespace

bool CArticExpArgs::ListHead(std::uint32_t* count)
{
    if (m_text.empty()) return false;
    if (!Convert(m_text.GetToken(m_text, kDelims), count)) return false;
    return !m_text.empty() && m_text[0] == '{';
}

bool CArticExpArgs::TargetList()
{
    std::uint32_t count = 0;
    if (!ListHead(&count)) return false;
    m_targets = std::make_unique<EvntList>();
    return m_mgr.LoadWrkEvntList(m_text, count, m_targets) == 0 && m_targets;
}

bool CArticExpArgs::NewEvntList()
{
    std::uint32_t count = 0;
    if (!ListHead(&count)) return false;
    m_newEvnts = std::make_unique<EvntList>();
    return m_mgr.LoadWrkEvntList2(m_text, count, m_newEvnts) == 0 && m_newEvnts;
}

bool CArticExpArgs::ReadEvntNo(const CExString& digits, std::uint32_t* no)
{
    std::uint32_t v = 0;
    if (digits.empty() || !Convert(digits, &v) || v > CArticWrk::kMaxEvntNo) return false;
    *no = v;
    return true;
}

bool CArticExpArgs::Text(qv::ByteString* field) { return CArticExpUtil::GetFileName(m_text, *field) == 0; }

bool CArticExpArgs::Time(TimeArg* field, bool last)
{
    if (m_text.empty()) return false;
    CExString token = m_text.GetToken(m_text, kDelims);
    if (!last) {
        if (m_text.empty()) return false;
        if (m_text[0] != ',') return true;
    }
    field->given = true;
    if (const auto slash = token.find('/'); slash != CExString::npos && slash > 0) {
        std::uint32_t meas = 0, beat = 0, tick = 0;
        if (m_mgr.GetMeas(token, &meas, &beat, &tick) != 0) return false;
        field->isMeas = true;
        field->meas.Set(meas, beat, tick);
        return true;
    }
    std::uint32_t tick = 0;
    if (!Convert(token, &tick)) return false;
    field->tick = tick;
    return true;
}

bool CArticExpArgs::Hex(qv::ByteString* field, std::size_t length, bool last)
{
    if (m_text.empty()) return false;
    const CExString token = m_text.GetToken(m_text, kDelims);
    if (!last) {
        if (m_text.empty()) return false;
        if (m_text[0] != ',') return true;
    }
    CExString inner = token;
    if (CArticUtil::EraseDQ(inner) != 0) return false;
    if (length ? inner.size() != length : (inner.size() < 2 || inner.size() % 2 != 0)) return false;
    *field = inner;
    return true;
}

int CArticExpArgs::Append(CArticExpBlk* blk, CArticExpEvnt* evnt)
{
    if (!evnt) return 1;
    if (!blk->AddTail(evnt)) {
        delete evnt;
        return 1;
    }
    return 0;
}

bool CArticExpArgs::Convert(const CExString& token, std::uint32_t* field)
{
    return ReadLimited<std::uint32_t, &CArticUtil::LimitULong>(token, field);
}

bool CArticExpArgs::Convert(const CExString& token, std::uint8_t* field)
{
    return ReadLimited<std::uint8_t, &CArticUtil::LimitByte>(token, field);
}

bool CArticExpArgs::Convert(const CExString& token, std::int8_t* field)
{
    return ReadLimited<std::int8_t, &CArticUtil::LimitChar>(token, field);
}

bool CArticExpArgs::Convert(const CExString& token, std::int16_t* field)
{
    return ReadLimited<std::int16_t, &CArticUtil::LimitShort>(token, field);
}

bool CArticExpArgs::Convert(const CExString& token, std::uint16_t* field)
{
    std::int32_t v = 0;
    std::uint16_t narrowed = 0;
    // LimitWord writes the low 16 bits even when it refuses: test on a copy.
    if (!ReadWhole(token, &v) || CArticUtil::LimitWord(v, &narrowed) != 0) return false;
    *field = narrowed;
    return true;
}

bool CArticExpArgs::Convert(const CExString& token, std::int32_t* field) { return ReadWhole(token, field); }

bool CArticExpArgs::Convert(const CExString& token, double* field)
{
    qv::ByteString rest;
    const double v = token.ToDouble(rest);
    if (!rest.empty()) return false;
    *field = v;
    return true;
}
