// Test fixture for the search steps.
//
// SrchStepFixture holds a small work model (the measure block, part track 1 selected and part
// track 2 deselected, one block each), a rule container over it, and a fresh error store. A
// test adds notes (with or without fingering) and time signatures, loads rule sets from script
// lines ("#set:", "#val", "#str", "#evnt", "#func", "#prob"), runs a set on a note as the rule
// loop does, and reads the variables, the step reports (the argument each report names) and
// the notes' error marks. Texts reach steps only through "#str" variables; a "#val" line
// dividing by zero gives infinity or NaN. SetSharedArray fills the container's shared event
// array slot by slot (a null leaves a hole), SharedArray and Ary read it and an array variable
// back, and SrchTimeRange stands in for the time range a conversion gives the container.
//
// ExpectSignatures checks a table of step names against the signatures the binding registers.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Texts.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulTimeView.h"
#include "rules/CArticSrchEvnt.h"
#include "search/CArticSrchUtil.h"
#include "testing/RulTestKit.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace srchtest {

// Hostile numbers for the steps' number arguments, as "#val" expressions: NaN, both infinities,
// both signs far past 64 bits, 2^63, and both signs just past 32 and at 32 bits.
inline constexpr const char* kExtremeNumbers[] = {
    "0 / 0",      "1 / 0",       "-1 / 0",     "99999999999 * 99999999999", "-99999999999 * 99999999999",
    "2147483648", "-2147483649", "4294967296", "-4294967296",               "9223372036854775808",
};

// A fixed time range for CArticRul::SetTimeInfo.
class SrchTimeRange final : public CArticRulTimeView {
public:
    SrchTimeRange(std::int64_t start, std::int64_t end) : m_start(start), m_end(end) {}
    std::int64_t GetTimeS() const override { return m_start; }
    std::int64_t GetTimeE() const override { return m_end; }

private:
    std::int64_t m_start;
    std::int64_t m_end;
};

class SrchStepFixture : public ::testing::Test {
protected:
    SrchStepFixture()
        : trk1(model.AddTrk(1, 1)),
          blk1(qvtest::WrkModelBuilder::Blk(trk1)),
          trk2(model.AddTrk(2, 0)),
          blk2(qvtest::WrkModelBuilder::Blk(trk2))
    {
    }

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        CArticUtil::SetRandState(1);
    }
    void TearDown() override { CArticErr::Delete(); }

    // ---- the model ----

    // A note in blk (track 1's block by default); notes go in time order within a block.
    CArticWrkEvnt* Note(std::int64_t t, std::uint8_t key, std::int64_t gate = 240, std::uint8_t velo = 100,
                        CArticWrkBlk* blk = nullptr)
    {
        return model.Note(blk ? blk : blk1, t, key, gate, velo);
    }
    // A note with fingering on string gen.
    CArticWrkEvnt* FngNote(std::int64_t t, std::uint8_t key, std::uint8_t gen, std::int64_t gate = 240,
                           std::uint8_t velo = 100, CArticWrkBlk* blk = nullptr)
    {
        return model.Note(blk ? blk : blk1, t, key, gate, velo, gen);
    }
    // A time signature in the measure block (before the notes it governs; without one the
    // model is in 4/4).
    CArticWrkEvnt* TimeSig(std::int64_t t, std::uint8_t numerator, std::uint8_t denominator)
    {
        return model.TimeSig(t, numerator, denominator);
    }

    // ---- the shared event array ----

    // Empties the container's array and stores notes[i] at slot i; a null leaves slot i empty.
    void SetSharedArray(const std::vector<CArticWrkEvnt*>& notes)
    {
        rul.ClearRulDataEvntArray();
        std::uint32_t i = 0;
        for (CArticWrkEvnt* note : notes) {
            if (note) {
                EXPECT_EQ(rul.SetRulDataEvnt(i, note), 1);
            }
            ++i;
        }
    }
    // Slots 0 to the last index: the event each holds, null for a hole or an entry without one.
    std::vector<CArticWrkEvnt*> SharedArray() const
    {
        std::vector<CArticWrkEvnt*> out;
        for (int i = 0; i <= rul.GetTailElmNoRulDataEvnt(); ++i) {
            CArticRulDataEvnt* entry = rul.GetRulDataEvnt(i);
            out.push_back(entry ? entry->GetEvnt(0) : nullptr);
        }
        return out;
    }

    // ---- rule sets ----

    // A set loaded from lines (expected to load) and added to the container.
    CArticRulSet* Load(std::initializer_list<const char*> lines)
    {
        return rultest::AddLoadedSet(rul, &model.Wrk(), lines);
    }
    CArticRulSet* Load(const std::vector<std::string>& lines)
    {
        auto set = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
        qv::StringList list;
        for (const std::string& line : lines) list.AddTail(line);
        int dup = 0;
        EXPECT_EQ(set->Load(list, &dup), 0);
        CArticRulSet* raw = set.get();
        rul.AddTail(std::move(set));
        return raw;
    }
    // The load result of lines (0 when every line passed); the set is dropped.
    int TryLoad(std::initializer_list<const char*> lines)
    {
        CArticRulSet set(&rul, &model.Wrk());
        int dup = 0;
        return set.Load(rultest::Lines(lines), &dup);
    }
    // Binds the note and runs the set's steps, as the rule loop does; the set's result.
    static double Run(CArticRulSet* set, CArticWrkEvnt* note)
    {
        EXPECT_EQ(set->SetWrkEvnt(note), 0);
        set->ClearOnlyEvntOfDataAryArray();
        EXPECT_EQ(set->Search(), 0);
        double result = -1.0;
        EXPECT_EQ(set->GetDataVal(&result), 0);
        return result;
    }

    // ---- readers ----

    static double Val(const CArticRulSet* set, int no)
    {
        CArticRulDataVal* var = set->GetDataVal(no);
        EXPECT_NE(var, nullptr) << "no _val" << no;
        return var ? var->GetData() : -12345.0;
    }
    static qv::ByteString Str(const CArticRulSet* set, int no)
    {
        CArticRulDataStr* var = set->GetDataStr(no);
        EXPECT_NE(var, nullptr) << "no _str" << no;
        return var ? var->GetData() : qv::ByteString("<none>");
    }
    // The event _evnt<no> designates (null when none); reading marks nothing.
    static CArticWrkEvnt* Evnt(const CArticRulSet* set, int no)
    {
        CArticRulDataEvnt* var = set->GetDataEvnt(no);
        EXPECT_NE(var, nullptr) << "no _evnt" << no;
        return var ? var->GetEvnt(0) : nullptr;
    }
    // The indexes of _ary<no> up to the last that holds an event: the event held at each, null
    // for a hole.
    static std::vector<CArticWrkEvnt*> Ary(const CArticRulSet* set, int no)
    {
        CArticRulDataAry* var = set->GetDataAry(no);
        EXPECT_NE(var, nullptr) << "no _ary" << no;
        std::vector<CArticWrkEvnt*> out;
        for (int i = 0; var && i < var->GetSize(); ++i) {
            CArticRulDataEvnt* entry = var->GetDataEvnt(static_cast<std::uint32_t>(i));
            out.push_back(entry ? entry->GetEvnt(0) : nullptr);
        }
        while (!out.empty() && !out.back()) out.pop_back();
        return out;
    }
    // The note's error mark for the set.
    static int Err(const CArticWrkEvnt* note, const CArticRulSet* set)
    {
        return note->GetErr(static_cast<std::uint32_t>(set->GetSetNo()));
    }

    // The step reports so far, in order: the argument each names ("val3", "str1", a
    // constant's integer; empty when a report names none).
    static std::vector<std::string> Reports() { return ReportParts(true); }
    // The class names of the reporting steps, in order.
    static std::vector<std::string> ReportSteps() { return ReportParts(false); }
    // Forgets the reports so far.
    static void ClearReports() { CArticErr::ClearMsgList(); }

    qvtest::WrkModelBuilder model;
    CArticWrkTrk* trk1;
    CArticWrkBlk* blk1;
    CArticWrkTrk* trk2;
    CArticWrkBlk* blk2;
    CArticRul rul{&model.Wrk(), nullptr};

private:
    // From each step report's detail line: the named argument, or the step's class name.
    static std::vector<std::string> ReportParts(bool argument)
    {
        qv::StringList lines;
        CArticErr::GetMsgStrList(lines);
        const std::string step = qv::txt::kRulStepNoLabel;
        const std::string data = qv::txt::kRulDataLabel;
        const std::string note = qv::txt::kRulNoteNoLabel;
        std::vector<std::string> out;
        for (const qv::ByteString& line : lines) {
            const std::size_t at = line.find(step);
            if (at == std::string::npos) continue;  // not a step report
            if (!argument) {
                const std::size_t open = line.find(" ( ", at);
                const std::size_t close = line.find(" )", open == std::string::npos ? at : open);
                out.push_back(open == std::string::npos || close == std::string::npos
                                  ? std::string()
                                  : line.substr(open + 3, close - open - 3));
                continue;
            }
            const std::size_t from = line.find(data, at);
            if (from == std::string::npos) {
                out.emplace_back();
                continue;
            }
            const std::size_t begin = from + data.size();
            const std::size_t end = line.rfind(note);
            out.push_back(line.substr(begin, end == std::string::npos || end < begin ? std::string::npos : end - begin));
        }
        return out;
    }
};

// A step name and the type masks of its inputs and outputs, in order.
struct SignatureRow {
    const char* name;
    std::vector<int> in;
    std::vector<int> out;
};

enum class BuildSteps { kNo, kYes };

// Each row's name registers exactly its masks; each refused name registers nothing. With
// BuildSteps::kYes each row is also built from as many constants as its signature has: the step
// is of the row's own class, has its counts and lists exactly those constants.
inline void ExpectSignatures(const std::vector<SignatureRow>& rows, std::initializer_list<const char*> refused,
                             BuildSteps build = BuildSteps::kNo)
{
    for (const SignatureRow& r : rows) {
        SCOPED_TRACE(r.name);
        int in = -1, out = -1, inMasks[CArticSrchUtil::kMaxArg] = {}, outMasks[CArticSrchUtil::kMaxArg] = {};
        const int found = CArticSrchUtil::GetArgmentInfo(r.name, &in, inMasks, &out, outMasks);
        EXPECT_EQ(found, 0);
        if (found != 0) continue;
        EXPECT_EQ(std::vector<int>(inMasks, inMasks + in), r.in);
        EXPECT_EQ(std::vector<int>(outMasks, outMasks + out), r.out);
        if (build == BuildSteps::kNo) continue;

        CArticSrchUtil::ElmPtrList elms;
        std::vector<std::unique_ptr<CArticRulElm>> owned;
        std::vector<double> expected;
        for (int i = 0; i < in + out; ++i) {
            owned.push_back(std::make_unique<CArticRulElm>());
            owned.back()->SetData(i + 1.0);
            elms.AddTail(owned.back().get());
            expected.push_back(i + 1.0);
        }
        std::unique_ptr<CArticSrchEvnt> step;
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(nullptr, r.name, 1, &elms, &step), 0);
        if (!step) {
            ADD_FAILURE() << "no step built";
            continue;
        }
        EXPECT_EQ(std::string(step->GetRuntimeClassName()), r.name);
        EXPECT_EQ(step->GetInNum(), in);
        EXPECT_EQ(step->GetOutNum(), out);
        CArticSrchEvnt::RulElmPtrList list;
        step->GetRulElmList(&list);
        std::vector<double> constants;
        for (CArticRulElm* elm : list) constants.push_back(elm->GetData());
        EXPECT_EQ(constants, expected);
    }
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        int in = 0, out = 0, masks[CArticSrchUtil::kMaxArg] = {};
        EXPECT_EQ(CArticSrchUtil::GetArgmentInfo(name, &in, masks, &out, masks), 1);
    }
}

} // namespace srchtest
