/*
 * Moves one argument between a caller's rule element and the variable bound to an input or output
 * slot. SetData finds the kind of the bound variable and, depending on Direction, reads the
 * element into it or writes it out to the variable the element references. The read, write and
 * move helpers return 0 when done and 1 when an operand is missing or of the wrong kind, and a
 * target is changed only once its source has been read.
 */
#include "rules/CArticRulDataInOut.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

namespace {

// The element's sign as a factor: with GetPlus() 0, a value of 480 is read as -480.
double FactorOf(const CArticRulElm* elm) { return elm->GetPlus() != 0 ? 1.0 : -1.0; }

template <class T>
int ReadVariable(const CArticRulElm* elm, T** out)
{
    if (!elm || !out) return 1;
    T* var = CArticRulDataCast<T>(elm->GetRulData());
    if (!var) return 1;
    *out = var;
    return 0;
}

// ---- the caller's input argument

int ReadEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    if (!elm || !out) return 1;
    auto* var = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    const int code = elm->GetDataType();
    // The range is checked here because GetNavEvnt answers null both for an unknown code and for a
    // missing event, and only the first is an error.
    if (!var || code < rul::kNavSelf || code > rul::kNavAllPre) return 1;
    *out = var->GetNavEvnt(code, 1);  // no event still counts as read
    return 0;
}

int ReadNumber(const CArticRulElm* elm, double* out)
{
    if (!elm || !out) return 1;
    // Returns at once on success, so the sign factor below applies only to values read further
    // down.
    if (rulslot::ReadPlainNumber(*elm, out)) return 0;
    const double factor = FactorOf(elm);
    CArticRulData* data = elm->GetRulData();
    if (!data) {
        // A group or text is read by its number.
        if (elm->GetDataType() != 0) return 1;
        *out = elm->GetData() * factor;
        return 0;
    }
    double value = 0.0;
    if (auto* exv = CArticRulDataCast<CArticRulDataExv>(data)) {
        if (elm->GetDataType() != 0) return 1;
        value = exv->GetData();
    } else if (auto* evnt = CArticRulDataCast<CArticRulDataEvnt>(data)) {
        // Only a code that is no member code fails; a missing event reads as 0 and still counts as
        // a value. The element's number serves as the rule-set number for members that need one.
        if (evnt->GetMember(elm->GetDataType(), elm->GetData(), &value) != 0) return 1;
    } else {
        return 1;
    }
    *out = value * factor;
    return 0;
}

// ---- the caller's output variable

int WriteEvnt(const CArticRulElm* elm, CArticWrkEvnt* evnt)
{
    if (!elm) return 1;
    auto* target = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    if (!target) return 1;
    // Binding ends any following by the target. Null or an event that is not a note-on leaves it
    // unbound, and the write still succeeds.
    target->SetEvnt(evnt, 1);
    return 0;
}

int WriteText(const CArticRulElm* elm, const qv::ByteString& text)
{
    if (!elm || elm->GetDataType() != 0) return 1;
    auto* target = CArticRulDataCast<CArticRulDataStr>(elm->GetRulData());
    if (!target) return 1;
    target->SetData(&text);
    return 0;
}

int WriteNumber(const CArticRulElm* elm, double value)
{
    CArticRulDataVal* target = elm ? rulslot::NumberTarget(*elm) : nullptr;
    if (!target) return 1;
    target->Write(value);  // the exact class: SetData without the virtual call
    return 0;
}

// An array variable copied from (input) or into (output) the one the element references.
template <CArticRulDataKind Direction, class Ary>
int MoveArray(const CArticRulElm* elm, Ary& bound)
{
    Ary* other = nullptr;
    // The referenced array must be of the same class as the bound one; otherwise neither side is
    // touched.
    if (ReadVariable(elm, &other) != 0) return 1;
    if constexpr (Direction == CArticRulDataKind::kIn)
        bound = *other;
    else
        *other = bound;
    return 0;
}

} // namespace

template <CArticRulDataKind Direction>
int CArticRulDataSlot<Direction>::SetData(const CArticRulElm* elm)
{
    constexpr bool in = Direction == CArticRulDataKind::kIn;
    if (!elm || !m_data) return 1;
    if (auto* val = CArticRulDataCast<CArticRulDataVal>(m_data)) {
        if constexpr (in) {
            double value = 0.0;
            if (ReadNumber(elm, &value) != 0) return 1;
            val->Write(value);
            return 0;
        } else {
            return WriteNumber(elm, val->ReadAtTop());  // read by a step
        }
    }
    if (auto* str = CArticRulDataCast<CArticRulDataStr>(m_data)) {
        if constexpr (in) {
            qv::ByteString text;
            if (CArticRulDataStr::ReadArg(elm, &text, CArticRulDataStr::Untexted::kNumber) != 0) return 1;
            str->SetData(&text);
            return 0;
        } else {
            return WriteText(elm, str->GetData());
        }
    }
    if (auto* evntVar = CArticRulDataCast<CArticRulDataEvnt>(m_data)) {
        if constexpr (in) {
            CArticWrkEvnt* evnt = nullptr;
            if (ReadEvnt(elm, &evnt) != 0) return 1;
            // The event is resolved once, here, so an argument such as _thisEvnt.Pre stays on that
            // note even if the caller's current note changes later.
            evntVar->SetEvnt(evnt, 1);
            return 0;
        } else {
            // Read with the error flag set: a missing event marks the current note, and the
            // caller's variable is then unbound.
            return WriteEvnt(elm, evntVar->GetEvnt(1));
        }
    }
    if (auto* ary = CArticRulDataCast<CArticRulDataAry>(m_data)) return MoveArray<Direction>(elm, *ary);
    if (auto* vary = CArticRulDataCast<CArticRulDataVAry>(m_data)) return MoveArray<Direction>(elm, *vary);
    return 1;
}

// The body of SetData is in this source file, so other sources link to these two instantiations; a
// further direction would need its own line.
template class CArticRulDataSlot<CArticRulDataKind::kIn>;
template class CArticRulDataSlot<CArticRulDataKind::kOut>;
