// Helpers for the rule-engine tests: hand-built element lists and loose notes.
#pragma once

#include "base/List.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace rultest {

// Operators written as in scripts.
inline std::uint8_t Op(char c)
{
    switch (c) {
    case '+': return CArticRulElm::kSignAdd;
    case '-': return CArticRulElm::kSignSub;
    case '*': return CArticRulElm::kSignMul;
    case '/': return CArticRulElm::kSignDiv;
    default: return CArticRulElm::kSignNone;
    }
}

// A constant operand followed by the operator op ('\0' for none); negated when plus is 0.
inline CArticRulElm* Num(double value, char op = '\0', int plus = 1)
{
    auto* elm = new CArticRulElm();
    elm->SetData(value);
    elm->SetSign(Op(op));
    elm->SetPlus(plus);
    return elm;
}

// A text operand (quotes as written).
inline CArticRulElm* Text(const char* text)
{
    auto* elm = new CArticRulElm();
    elm->SetStrData(text);
    return elm;
}

// A reference to a variable, with a member or navigation code in dataType; data is the
// rule-set number of the Prob and Cre members.
inline CArticRulElm* Ref(CArticRulData* var, std::uint8_t dataType = 0, char op = '\0', int plus = 1,
                         double data = 0.0)
{
    auto* elm = new CArticRulElm();
    elm->SetRulData(var);
    elm->SetDataType(dataType);
    elm->SetSign(Op(op));
    elm->SetPlus(plus);
    elm->SetData(data);
    return elm;
}

inline std::unique_ptr<CArticRulElmList> List(std::initializer_list<CArticRulElm*> elms)
{
    auto list = std::make_unique<CArticRulElmList>();
    for (CArticRulElm* elm : elms) list->AddTail(elm);
    return list;
}

// A bracketed group holding elms.
inline CArticRulElm* Group(std::initializer_list<CArticRulElm*> elms, char op = '\0', int plus = 1)
{
    auto* elm = new CArticRulElm();
    elm->SetRulElmList(List(elms));
    elm->SetSign(Op(op));
    elm->SetPlus(plus);
    return elm;
}

// Script lines as a loader takes them.
inline qv::StringList Lines(std::initializer_list<const char*> lines)
{
    qv::StringList list;
    for (const char* line : lines) list.AddTail(line);
    return list;
}

// A rule set over wrk loaded from lines (expected to load) and handed to rul.
inline CArticRulSet* AddLoadedSet(CArticRul& rul, CArticWrk* wrk, std::initializer_list<const char*> lines)
{
    auto set = std::make_unique<CArticRulSet>(&rul, wrk);
    int dup = 0;
    EXPECT_EQ(set->Load(Lines(lines), &dup), 0);
    CArticRulSet* raw = set.get();
    rul.AddTail(std::move(set));
    return raw;
}

// Loose events (no block) owned by the test.
struct Notes {
    std::vector<std::unique_ptr<CArticWrkEvnt>> owned;

    CArticWrkEvnt* Make(std::uint32_t evntNo, std::int64_t time, std::uint8_t key = 60,
                        std::uint8_t status = 0x90, std::uint8_t velo = 100)
    {
        owned.push_back(std::make_unique<CArticWrkEvnt>());
        CArticWrkEvnt* e = owned.back().get();
        e->SetEvntNo(evntNo);
        e->SetStatus(status);
        e->SetTime(time, 0);
        e->SetGateTime(240);
        e->SetPost1(key);
        e->SetPost2(velo);
        return e;
    }
};

// A work model: track 0 with the measure block (no time signature: 4/4, 1920 ticks a
// measure) and a selected track 1 with one block for notes.
struct Model {
    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* meas = nullptr;
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkBlk* blk = nullptr;

    Model()
    {
        trk0 = wrk.NewTrk(0);
        meas = trk0->NewBlk();
        wrk.SetMeasBlk(meas);
        trk1 = wrk.NewTrk(0);
        trk1->SetSelTrk(1);
        blk = trk1->NewBlk();
    }

    // A note appended to the block (events must be added in time order); gen > 0 gives it
    // fingering on that string.
    CArticWrkEvnt* Note(std::uint32_t no, std::int64_t t, std::uint8_t key = 60, int gen = 0,
                        std::uint8_t status = 0x90)
    {
        auto* e = new CArticWrkEvnt(blk, no);
        e->SetStatus(status);
        e->SetPost1(key);
        e->SetPost2(100);
        e->SetGateTime(240);
        e->SetTime(t, 1);
        if (gen > 0) e->SetFngrInfo(0, static_cast<std::uint8_t>(gen), 1, 0);
        blk->AddTail(e, 1);
        return e;
    }
};

} // namespace rultest
