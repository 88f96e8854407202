// Searched marks set by rule steps: the per-set mark with which a rule set keeps itself or
// other sets away from notes already handled (the rule loop runs no set on a note-on that
// carries its mark, CArticWrkEvnt::GetSearch).
//
// Each step acts only when its condition is 1.0 or more (0.5 does nothing) and marks with
// SetSearch(set number, 1). The set number is read from the script, or in the "This" forms is
// the running set's own (inside a subroutine, the caller's). A set number that cannot be read,
// is negative or NaN, or lies above rul::kMaxNo (a mark no rule set could ever read) is
// reported by its argument, marks nothing and fails the step. The single-note forms mark the
// event they are given; the area forms mark every note-on whose event number lies between those
// of their two events (in either order, one alone when the other is absent), across blocks and
// tracks; the array forms mark every note-on of an array variable. An event input that does not
// resolve leaves no mark on the current note; a missing rule set or working model fails
// without message.
#pragma once

#include "search/CArticSrchPutArrayEvnt.h"

#include <cstdint>

class CArticRulDataAry;
class CArticWrkEvnt;

// (condition, event, set number).
class CArticSrchSetSearched : public CArticSrchShape<CArticSrchPutArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSetSearched)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    // The number of set: false without set or with a negative number.
    static bool OwnSetNo(const CArticRulSet* set, std::uint32_t* setNo);
    // Marks the note-ons of ary.
    static void MarkAry(CArticRulDataAry& ary, std::uint32_t setNo);

protected:
    // The set number of elm: false, after reporting elm, when it cannot be read, is negative
    // or NaN, or lies above rul::kMaxNo.
    bool ReadSetNo(const CArticRulElm* elm, std::uint32_t* setNo);
    // When act holds, marks the note-ons numbered from the lower to the higher event number of
    // first and second (the one present when the other is null) in the set's working model.
    // 1 without rule set or model, or when an event is missing; else 0.
    int MarkArea(const CArticWrkEvnt* first, const CArticWrkEvnt* second, std::uint32_t setNo, bool act) const;
};

// (condition, event).
class CArticSrchSetSearchedThis : public CArticSrchPutArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchSetSearchedThis)

public:
    using CArticSrchPutArrayEvnt::CArticSrchPutArrayEvnt;
    int Search() override;
};

// (condition, first event, second event, set number).
class CArticSrchSetSearchedArea : public CArticSrchShape<CArticSrchSetSearched, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSetSearchedArea)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (condition, first event, second event).
class CArticSrchSetSearchedAreaThis : public CArticSrchSetSearched {
    QV_DECLARE_CLASS(CArticSrchSetSearchedAreaThis)

public:
    using CArticSrchSetSearched::CArticSrchSetSearched;
    int Search() override;
};

// (condition, set number, array).
class CArticSrchSetSearchedAry : public CArticSrchSetSearched {
    QV_DECLARE_CLASS(CArticSrchSetSearchedAry)

public:
    using CArticSrchSetSearched::CArticSrchSetSearched;
    int Search() override;
};

// (condition, array). Two inputs: its counts and element lists are its own.
class CArticSrchSetSearchedAryThis : public CArticSrchSetSearched {
    QV_DECLARE_CLASS(CArticSrchSetSearchedAryThis)

public:
    CArticSrchSetSearchedAryThis(CArticRulSet* rulSet, std::uint32_t evntNo, const CArticRulElm* cond,
                                 const CArticRulElm* ary);
    int Search() override;
};
