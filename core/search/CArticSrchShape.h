// Argument shape of the search steps, written once for every step family.
//
// CArticSrchShape<Base, In, Out> derives from Base (CArticSrchEvnt or another shape) and owns In
// more input and Out more output elements behind the base's: its inputs are numbered after the
// base's inputs, its outputs after the base's outputs (CArticSrchValCmp adds I3 to the I1, I2,
// O1 of CArticSrchVal). Its constructor takes (rule set, step number, one element per argument
// in rule-line order: the base's inputs, its own inputs, the base's outputs, its own outputs),
// hands the base its elements, copies its own into new elements (null leaves one empty) and
// sets the counts to the totals. It gives the accessors GetRulElmI1..I8 / GetRulElmO1..O8
// (status form and element form) and SetRulElmI<k> / SetRulElmO<k> (copy the given element's
// contents) for the elements it has, the element lists and an assignment that copies the
// counts and every element's contents.
//
// The shape bases (CArticSrchCalc, CArticSrchVal, ...) derive from an instance and keep their
// names; a step class writes its constructor (usually inherited) and Search. A step that takes
// fewer arguments than its base narrows its counts in its constructor (SetInNum / SetOutNum):
// the element lists follow the counts, keeping the first inputs and the first outputs, so a
// copied rule set rebuilds the step from exactly its own arguments.
//
// RulElmI / RulElmO are not virtual: a member of a base shape sees only the base's elements,
// so a helper that derived steps share takes the values or elements it works on.
//
// The protected readers follow the step contract: a failing read is reported by the element's
// name and answered with false (or null), and the step goes on or stops as its family says.
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulPreTest.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticSrchEvnt.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

class CArticRul;
class CArticWrkEvnt;

namespace srchshape {

// Input and output totals of a base: those of a shape, 0 for CArticSrchEvnt itself.
template <class B>
constexpr int InTotal()
{
    if constexpr (requires { B::kInTotal; }) return B::kInTotal;
    else return 0;
}
template <class B>
constexpr int OutTotal()
{
    if constexpr (requires { B::kOutTotal; }) return B::kOutTotal;
    else return 0;
}

} // namespace srchshape

#define QV_SRCH_SHAPE_IN(k)                                                                          \
    int GetRulElmI##k(CArticRulElm** out) const requires(kInTotal >= k)                              \
    {                                                                                                \
        if (out) *out = RulElmI(k);                                                                  \
        return 1;                                                                                    \
    }                                                                                                \
    CArticRulElm* GetRulElmI##k() const requires(kInTotal >= k) { return RulElmI(k); }              \
    void SetRulElmI##k(const CArticRulElm* elm) requires(kInTotal >= k) { CopyElm(RulElmI(k), elm); }

#define QV_SRCH_SHAPE_OUT(k)                                                                         \
    int GetRulElmO##k(CArticRulElm** out) const requires(kOutTotal >= k)                             \
    {                                                                                                \
        if (out) *out = RulElmO(k);                                                                  \
        return 1;                                                                                    \
    }                                                                                                \
    CArticRulElm* GetRulElmO##k() const requires(kOutTotal >= k) { return RulElmO(k); }             \
    void SetRulElmO##k(const CArticRulElm* elm) requires(kOutTotal >= k) { CopyElm(RulElmO(k), elm); }

template <class Base, int In, int Out>
class CArticSrchShape : public Base {
    static_assert(std::is_base_of_v<CArticSrchEvnt, Base>);
    static_assert(In >= 0 && Out >= 0);

public:
    static constexpr int kBaseIn = srchshape::InTotal<Base>();
    static constexpr int kBaseOut = srchshape::OutTotal<Base>();
    static constexpr int kInTotal = kBaseIn + In;
    static constexpr int kOutTotal = kBaseOut + Out;
    static constexpr int kArgTotal = kInTotal + kOutTotal;
    static_assert(kInTotal <= 8 && kOutTotal <= 8);

    using RulElmPtrList = CArticSrchEvnt::RulElmPtrList;

    // (rule set, step number, one element per argument in rule-line order); each element is
    // copied into the step's own.
    template <class... Elms>
        requires(sizeof...(Elms) == kArgTotal && (std::is_convertible_v<Elms, const CArticRulElm*> && ...))
    CArticSrchShape(CArticRulSet* rulSet, std::uint32_t evntNo, Elms... elms)
        : CArticSrchShape(rulSet, evntNo, Args{static_cast<const CArticRulElm*>(elms)...},
                          std::make_index_sequence<kBaseIn + kBaseOut>{})
    {
    }
    CArticSrchShape(const CArticSrchShape&) = delete;
    // Counts and the contents of every element (set and step number stay).
    CArticSrchShape& operator=(const CArticSrchShape& src)
    {
        if (this == &src) return *this;
        Base::operator=(src);
        for (int i = 0; i < In; ++i) CopyElm(m_in[i].get(), src.m_in[i].get());
        for (int i = 0; i < Out; ++i) CopyElm(m_out[i].get(), src.m_out[i].get());
        return *this;
    }
    ~CArticSrchShape() override = default;

    // Input k / output k, counted from 1 over the whole shape; null outside it.
    CArticRulElm* RulElmI(int k) const
    {
        if (k > kBaseIn && k <= kInTotal) return m_in[static_cast<std::size_t>(k - kBaseIn - 1)].get();
        if constexpr (kBaseIn > 0) return Base::RulElmI(k);
        return nullptr;
    }
    CArticRulElm* RulElmO(int k) const
    {
        if (k > kBaseOut && k <= kOutTotal) return m_out[static_cast<std::size_t>(k - kBaseOut - 1)].get();
        if constexpr (kBaseOut > 0) return Base::RulElmO(k);
        return nullptr;
    }

    QV_SRCH_SHAPE_IN(1)
    QV_SRCH_SHAPE_IN(2)
    QV_SRCH_SHAPE_IN(3)
    QV_SRCH_SHAPE_IN(4)
    QV_SRCH_SHAPE_IN(5)
    QV_SRCH_SHAPE_IN(6)
    QV_SRCH_SHAPE_IN(7)
    QV_SRCH_SHAPE_IN(8)
    QV_SRCH_SHAPE_OUT(1)
    QV_SRCH_SHAPE_OUT(2)
    QV_SRCH_SHAPE_OUT(3)
    QV_SRCH_SHAPE_OUT(4)
    QV_SRCH_SHAPE_OUT(5)
    QV_SRCH_SHAPE_OUT(6)
    QV_SRCH_SHAPE_OUT(7)
    QV_SRCH_SHAPE_OUT(8)

    // The first GetInNum() inputs / GetOutNum() outputs, in argument order.
    void GetInRulElmList(RulElmPtrList* list) override
    {
        if (!list) return;
        const int n = std::min(kInTotal, this->GetInNum());
        for (int k = 1; k <= n; ++k) list->AddTail(RulElmI(k));
    }
    void GetOutRulElmList(RulElmPtrList* list) override
    {
        if (!list) return;
        const int n = std::min(kOutTotal, this->GetOutNum());
        for (int k = 1; k <= n; ++k) list->AddTail(RulElmO(k));
    }
    // As the two lists give them, without building a list.
    int GetRulElms(std::span<CArticRulElm*> out) override
    {
        const int in = std::max(0, std::min(kInTotal, this->GetInNum()));
        const int outs = std::max(0, std::min(kOutTotal, this->GetOutNum()));
        for (int k = 1; k <= in + outs; ++k)
            if (static_cast<std::size_t>(k) <= out.size()) out[static_cast<std::size_t>(k - 1)] = k <= in ? RulElmI(k) : RulElmO(k - in);
        return in + outs;
    }

protected:
    // Input k as a number / a text; a failing read is reported and gives false.
    bool ReadNumI(int k, double* out)
    {
        if (this->GetData(RulElmI(k), out) == 0) return true;
        this->SetErrInfo(RulElmI(k));
        return false;
    }
    // A number input that must pass valid: a value that fails it is reported like a failing read.
    struct NumIn {
        double* out;
        bool (*valid)(double);
    };
    // Inputs first, first + 1, ... in argument order into the given numbers (double* or NumIn)
    // and events (CArticWrkEvnt**, read keeping the mark, as ReadEvntI(k, out, true)); false when
    // any failed. NumRun::All reads and reports every failing input; NumRun::ToFail stops at the
    // first failing one (the inputs behind it stay unread and unreported).
    enum class NumRun { All, ToFail };
    template <NumRun Run = NumRun::All, class... A>
        requires(sizeof...(A) > 0 &&
                 ((std::is_same_v<A, double*> || std::is_same_v<A, CArticWrkEvnt**> || std::is_same_v<A, NumIn>) && ...))
    bool ReadInsI(int first, A... outs)
    {
        bool ok = true;
        int k = first;
        const auto one = [&](auto out) {
            if constexpr (Run == NumRun::ToFail) {
                if (!ok) return;
            }
            ok = ReadInI(k++, out) && ok;
        };
        (one(outs), ...);
        return ok;
    }
    // Number inputs first .. first + nums.size() - 1 into nums; every failing input is reported.
    bool ReadNumsI(int first, std::span<double> nums)
    {
        bool ok = true;
        for (std::size_t i = 0; i < nums.size(); ++i) ok = ReadNumI(first + static_cast<int>(i), &nums[i]) && ok;
        return ok;
    }
    bool ReadTextI(int k, qv::ByteString* out)
    {
        if (this->GetData(RulElmI(k), out) == 0) return true;
        this->SetErrInfo(RulElmI(k));
        return false;
    }
    // Input k as an event. With keepMark set, an absent event does not leave the current
    // note's Err cell set (it is put back when the read set it). False when there is none.
    bool ReadEvntI(int k, CArticWrkEvnt** out, bool keepMark)
    {
        CArticRulElm* elm = RulElmI(k);
        // Every mark a read can set is the one cell GetErrInfo(elm) reads, and marks are 0 or 1,
        // so reading without marking leaves what setting and putting back would leave.
        const bool found = this->ReadWrkEvnt(elm, out, keepMark ? 0 : 1) == 0;
        if (!found) this->SetErrInfo(elm);
        return found;
    }
    // The variable of output k; a missing one is reported and gives null. Read in place: every
    // step writes its value outputs through here (GetRulDataVal finds the same variable).
    CArticRulDataVal* FindValO(int k)
    {
        CArticRulElm* elm = RulElmO(k);
        if (CArticRulDataVal* var = elm ? CArticRulDataCast<CArticRulDataVal>(elm->GetRulData()) : nullptr) return var;
        this->SetErrInfo(elm);
        return nullptr;
    }
    CArticRulDataStr* FindStrO(int k)
    {
        CArticRulDataStr* var = nullptr;
        if (this->GetRulDataStr(RulElmO(k), &var) == 0 && var) return var;
        this->SetErrInfo(RulElmO(k));
        return nullptr;
    }
    CArticRulDataEvnt* FindEvntO(int k)
    {
        CArticRulDataEvnt* var = nullptr;
        if (this->GetRulDataEvnt(RulElmO(k), &var) == 0 && var) return var;
        this->SetErrInfo(RulElmO(k));
        return nullptr;
    }

    // The array variable of input k / output k; a missing one is reported and gives null.
    // Finding a whole variable resolves no event, so no note is marked.
    CArticRulDataAry* ReadAryI(int k)
    {
        CArticRulDataAry* var = nullptr;
        if (this->GetRulDataAry(RulElmI(k), &var) == 0 && var) return var;
        this->SetErrInfo(RulElmI(k));
        return nullptr;
    }
    CArticRulDataAry* FindAryO(int k)
    {
        CArticRulDataAry* var = nullptr;
        if (this->GetRulDataAry(RulElmO(k), &var) == 0 && var) return var;
        this->SetErrInfo(RulElmO(k));
        return nullptr;
    }
    // The rule container of the step's rule set (it holds the shared event array); null
    // without either.
    CArticRul* Container() const
    {
        CArticRulSet* set = this->GetRulSet();
        return set ? set->GetRul() : nullptr;
    }

    // The pre-test's readings of the arguments (GetProbe). Input k reads the set's current note
    // itself (_thisEvnt, no navigation).
    bool ProbeNoteI(int k) const
    {
        const CArticRulElm* elm = RulElmI(k);
        const CArticRulSet* set = this->GetRulSet();
        const CArticRulData* self = set ? set->GetDataEvnt() : nullptr;
        return elm && self && elm->GetRulData() == self && elm->GetDataType() == rul::kNavSelf;
    }
    // Input k as probe input i: a number constant, or (with vars) a value variable read as
    // itself or a member of the current note that every note has (CArticRulProbe::NoteMember);
    // false for any other operand, which a read could fail on or the probe cannot follow.
    bool ProbeNumI(int k, CArticRulProbe* probe, int i, bool vars) const
    {
        const CArticRulElm* elm = RulElmI(k);
        if (!elm || i < 0 || i >= CArticRulProbe::kMaxIn) return false;
        const auto at = static_cast<std::size_t>(i);
        switch (elm->GetOperand()) {
        case CArticRulElm::Operand::kNumber: probe->in[at] = elm->GetFactor() * elm->GetData(); return true;
        case CArticRulElm::Operand::kVal:
            if (!vars) return false;
            probe->in[at] = elm->GetFactor();
            probe->inVar[at] = elm->GetRulData();
            return true;
        default: {
            const CArticRulSet* set = this->GetRulSet();
            if (!vars || !set || !elm->GetRulData() || elm->GetRulData() != set->GetDataEvnt()) return false;
            if (!CArticRulProbe::IsNoteMember(elm->GetDataType())) return false;
            probe->in[at] = elm->GetFactor();
            probe->inMember[at] = elm->GetDataType();
            probe->inMemberArg[at] = elm->GetData();
            return true;
        }
        }
    }
    // Value output 1 as the probe's output; false when it is no value variable.
    bool ProbeValO(CArticRulProbe* probe) const
    {
        const CArticRulElm* elm = RulElmO(1);
        CArticRulData* data = elm ? elm->GetRulData() : nullptr;
        if (!CArticRulDataCast<CArticRulDataVal>(data)) return false;
        probe->out = data;
        return true;
    }
    // The probe of a step that writes Of(inputs) to value output 1 and reads nothing else: every
    // input a number constant or a value variable (reads that cannot fail).
    template <double (*Of)(const double*)>
    bool ProbeValues(CArticRulProbe* probe) const
    {
        if (kInTotal > CArticRulProbe::kMaxIn) return false;
        for (int k = 1; k <= kInTotal; ++k)
            if (!ProbeNumI(k, probe, k - 1, true)) return false;
        probe->inCount = kInTotal;
        probe->fn = [](const CArticWrkEvnt& /*note*/, const double* in) { return Of(in); };
        probe->reads = CArticRulProbe::Reads::kNone;
        return ProbeValO(probe);
    }

    // The search of a step that writes Of(inputs) to value output 1: every input is read (each
    // failing one reported) and a failed read writes 0.0; 1 when a read failed or the output is
    // missing.
    template <double (*Of)(const double*)>
    int SearchValues()
    {
        std::array<double, static_cast<std::size_t>(kInTotal)> in{};
        const bool ok = [&]<std::size_t... i>(std::index_sequence<i...>) {
            return ReadInsI(1, &in[i]...);
        }(std::make_index_sequence<static_cast<std::size_t>(kInTotal)>{});
        CArticRulDataVal* out = FindValO(1);
        if (!out) return 1;
        out->Write(ok ? Of(in.data()) : 0.0);
        return ok ? 0 : 1;
    }

    // Copies src's contents into dst when both exist.
    static void CopyElm(CArticRulElm* dst, const CArticRulElm* src)
    {
        if (dst && src && dst != src) *dst = *src;
    }

private:
    bool ReadInI(int k, double* out) { return ReadNumI(k, out); }
    bool ReadInI(int k, CArticWrkEvnt** out) { return ReadEvntI(k, out, true); }
    bool ReadInI(int k, NumIn in)
    {
        if (!ReadNumI(k, in.out)) return false;
        if (in.valid(*in.out)) return true;
        this->SetErrInfo(RulElmI(k));
        return false;
    }

    using Args = std::array<const CArticRulElm*, static_cast<std::size_t>(kArgTotal)>;

    // A new element with src's contents (an empty one without src). Made as a copy, not filled
    // in afterwards: making an element is no change (CArticRulElm::GetChangeStamp).
    static std::unique_ptr<CArticRulElm> MadeElm(const CArticRulElm* src)
    {
        return src ? std::make_unique<CArticRulElm>(*src) : std::make_unique<CArticRulElm>();
    }

    // Position in the argument list of the base's i-th argument (its inputs, then its outputs).
    static constexpr std::size_t BaseArg(std::size_t i)
    {
        return i < static_cast<std::size_t>(kBaseIn) ? i : i + static_cast<std::size_t>(In);
    }

    template <std::size_t... I>
    CArticSrchShape(CArticRulSet* rulSet, std::uint32_t evntNo, const Args& args, std::index_sequence<I...>)
        : Base(rulSet, evntNo, args[BaseArg(I)]...)
    {
        for (int i = 0; i < In; ++i) m_in[static_cast<std::size_t>(i)] = MadeElm(args[static_cast<std::size_t>(kBaseIn + i)]);
        for (int i = 0; i < Out; ++i)
            m_out[static_cast<std::size_t>(i)] = MadeElm(args[static_cast<std::size_t>(kInTotal + kBaseOut + i)]);
        this->SetInNum(kInTotal);
        this->SetOutNum(kOutTotal);
    }

    std::array<std::unique_ptr<CArticRulElm>, static_cast<std::size_t>(In)> m_in;
    std::array<std::unique_ptr<CArticRulElm>, static_cast<std::size_t>(Out)> m_out;
};

#undef QV_SRCH_SHAPE_IN
#undef QV_SRCH_SHAPE_OUT
