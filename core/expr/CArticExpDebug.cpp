/*
 * Holds a traced value, and for one class a text, next to a target list. The constructors pass the
 * targets up to the base and store the rest; no stage method is overridden here, so the data only
 * travels between the expression line and the object. The descriptions at the end do that through
 * the getters and setters, which makes argument order and accessor types the part to change with
 * care.
 */
#include "expr/CArticExpDebug.h"

// ---- CArticExpDebug -----------------------------------------------------------------------

CArticExpDebug::CArticExpDebug(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

// ---- Leaves -------------------------------------------------------------------------------

CArticExpDebug_i::CArticExpDebug_i(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::int32_t value)
    : CArticExpDebug(owner, evntNo, targets), m_value(value)
{
}

std::int32_t CArticExpDebug_i::GetValue() const { return m_value; }
void CArticExpDebug_i::SetValue(std::int32_t value) { m_value = value; }

// The null test runs before m_info is built, so the ByteString constructor always receives a valid
// C string.
CArticExpDebug_i2::CArticExpDebug_i2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     const char* info, std::int32_t value)
    : CArticExpDebug(owner, evntNo, targets), m_info(info ? info : ""), m_value(value)
{
}

std::int32_t CArticExpDebug_i2::GetValue() const { return m_value; }
// Returned by value, so a caller cannot change the stored text through the result; SetInfo is the
// way in.
qv::ByteString CArticExpDebug_i2::GetInfo() const { return m_info; }
void CArticExpDebug_i2::SetValue(std::int32_t value) { m_value = value; }
void CArticExpDebug_i2::SetInfo(const qv::ByteString& info) { m_info = info; }
// Takes the same null precaution as the constructor; the ByteString overload needs none because a
// reference cannot be null.
void CArticExpDebug_i2::SetInfo(const char* info) { m_info = info ? info : ""; }

CArticExpDebug_d::CArticExpDebug_d(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   double value)
    : CArticExpDebug(owner, evntNo, targets), m_value(value)
{
}

double CArticExpDebug_d::GetValue() const { return m_value; }
void CArticExpDebug_d::SetValue(double value) { m_value = value; }

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descDebug_i {
using C = CArticExpDebug_i;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), Field<&C::GetValue, &C::SetValue>(Read::Last));
} // namespace descDebug_i
const qv::desc::ExpDesc CArticExpDebug_i::kDesc = qv::desc::Describe<CArticExpDebug_i>(descDebug_i::kArgs);

namespace descDebug_i2 {
using C = CArticExpDebug_i2;
using namespace qv::desc;
// SetInfo is overloaded, so its bare address would be ambiguous as a template argument; the cast
// selects the ByteString version, which matches what GetInfo returns. Info stands before Value on
// the line, in the same order as the constructor parameters.
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetInfo, static_cast<void (C::*)(const qv::ByteString&)>(&C::SetInfo)>(),
                            Field<&C::GetValue, &C::SetValue>(Read::Last));
} // namespace descDebug_i2
const qv::desc::ExpDesc CArticExpDebug_i2::kDesc = qv::desc::Describe<CArticExpDebug_i2>(descDebug_i2::kArgs);

namespace descDebug_d {
using C = CArticExpDebug_d;
using namespace qv::desc;
// Has the same shape as the description of CArticExpDebug_i, but these accessors carry a double,
// so fractions are not forced into an integer.
constexpr auto kArgs = Args(Targets(), Field<&C::GetValue, &C::SetValue>(Read::Last));
} // namespace descDebug_d
const qv::desc::ExpDesc CArticExpDebug_d::kDesc = qv::desc::Describe<CArticExpDebug_d>(descDebug_d::kArgs);
