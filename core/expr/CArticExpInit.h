// Set-up expressions: the placed base and the pitch-bend range family.
//
// CArticExpInit is the base of the set-up expressions placed at one point in time, either a
// measure position (event type 1, converted against the intermediate model when the stage
// runs) or a tick (event type 2). CArticExpInitPbRange writes a packed RPN 0/0 (the pitch-bend
// range) at that time or 5 ticks before the nearest note-on, in the expression's own
// intermediate block; CArticExpInitPbRange2 in a numbered track and block of that model.
// CArticExpInitPbRange3 sets the range before each target note with single controllers, only
// where it is not already in force, and puts the previous parameter selection back. All act
// in stage 1; built by the expression loader, cloned by the class registry.
#pragma once

#include "expr/ArticExpDesc.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpEvnt.h"
#include "work/CArticMeas.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class CArticWrkBlk;
class CArticWrkEvnt;

namespace qv::init {
// A set-up message due at or after this tick is not written (it would meet the no-time value).
inline constexpr std::int64_t kLastTime = INT64_MAX - 5;
// Inserts e into blk after (before) the events at its time and marks it created; deletes e and
// gives false when it cannot be inserted.
bool Insert(CArticWrkBlk* blk, CArticWrkEvnt* e, bool before = false);
// The start of note plus offset, never below 0 (an overflow saturates).
std::int64_t NoteTime(const CArticWrkEvnt* note, std::int32_t offset);
} // namespace qv::init

class CArticExpInit : public CArticExpEvnt {
    QV_DECLARE_CLASS(CArticExpInit)

public:
    // Tick form (event type 2).
    explicit CArticExpInit(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::int64_t time = 0);
    // Position form (event type 1): keeps its own copy of *meas.
    CArticExpInit(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas);
    CArticExpInit(const CArticExpInit&) = delete;
    CArticExpInit& operator=(const CArticExpInit& src) = default;
    ~CArticExpInit() override;

    virtual void GetMeas(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const;
    const CArticMeas* GetMeasPos() const { return m_meas ? &*m_meas : nullptr; }
    // Type 2: Time; type 1: the position's tick in the model of the owner block's work block;
    // otherwise 0.
    virtual std::int64_t GetTime() const;
    // The block numbered blkNo in the track numbered trkNo of the intermediate model.
    virtual int GetMidWrkTrkBlk(std::uint32_t trkNo, std::uint32_t blkNo, CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetMidWrkTrkBlk(std::uint32_t trkNo, std::uint32_t blkNo) const;
    virtual void SetMeas(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    virtual void SetTime(std::int64_t time);
    // The time argument of the line: the position for event type 1, else the tick (GetTime).
    virtual qv::desc::TimeValue GetTimeArg() const;
    // A position makes the event type 1 with its own copy of it, a tick type 2 with Time.
    virtual void SetTimeArg(const qv::desc::TimeValue& time);

protected:
    // The block written into: the expression's first intermediate block; the numbered classes
    // name theirs.
    virtual CArticWrkBlk* TargetBlk() const;
    virtual bool IsNumbered() const { return false; }
    // The time to write at in wrk: the exact position for type 1, else Time. 0 or the
    // conversion's failure.
    int PlacedTime(CArticWrk* wrk, std::int64_t* t) const;
    // Target block, its model and the time; false when any is missing.
    bool Placed(CArticWrkBlk** blk, CArticWrk** wrk, std::int64_t* t) const;
    // Detail of a report: the missing-output-block text first when a numbered block is missing
    // (with sep after it), then rest.
    qv::ByteString Detail(const char* sep, const qv::ByteString& rest) const;

private:
    std::optional<CArticMeas> m_meas;  // type 1 only
    std::int64_t m_time = 0;
};

// The "2" forms of the placed set-up expressions: Base writing into the block numbered BlkNo of
// the track numbered TrkNo of the intermediate model instead of its own block. Holds the two
// numbers, their accessors and the target block; the classes keep their names and
// constructors (owner and number first).
template <class Base>
class CArticExpInitNumbered : public Base {
public:
    // Base(baseArgs...) with the two numbers.
    template <class... BaseArgs>
    CArticExpInitNumbered(std::uint16_t trkNo, std::uint16_t blkNo, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), m_trkNo(trkNo), m_blkNo(blkNo)
    {
    }
    // Base's copy, then the two numbers.
    CArticExpInitNumbered& operator=(const CArticExpInitNumbered& src) = default;

    virtual std::uint16_t GetTrkNo() const { return m_trkNo; }
    virtual std::uint16_t GetBlkNo() const { return m_blkNo; }
    virtual void SetTrkNo(std::uint16_t trkNo) { m_trkNo = trkNo; }
    virtual void SetBlkNo(std::uint16_t blkNo) { m_blkNo = blkNo; }

    // The two numbers' arguments, each under the comma rule.
    static constexpr std::array<qv::desc::Arg, 2> NumberArgs()
    {
        using C = CArticExpInitNumbered;
        return {qv::desc::Field<&C::GetTrkNo, &C::SetTrkNo>(), qv::desc::Field<&C::GetBlkNo, &C::SetBlkNo>()};
    }

protected:
    CArticWrkBlk* TargetBlk() const override { return this->GetMidWrkTrkBlk(m_trkNo, m_blkNo); }
    bool IsNumbered() const override { return true; }

private:
    std::uint16_t m_trkNo;
    std::uint16_t m_blkNo;
};

class CArticExpInitPbRange : public CArticExpInit {
    QV_DECLARE_CLASS(CArticExpInitPbRange)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPbRange(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint8_t type = 0,
                                  std::int64_t time = 0, std::uint8_t range = 0);
    CArticExpInitPbRange(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas& meas,
                         std::uint8_t range);
    CArticExpInitPbRange& operator=(const CArticExpInitPbRange& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::uint8_t GetRange() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetRange(std::uint8_t range);
    // At the time itself / 5 ticks before the nearest note-on (at it below tick 5). 0, or
    // nonzero with nothing written.
    virtual int CreWrkPbRangeType0();
    virtual int CreWrkPbRangeType1();

    // Refuses a range above 12; runs the Type's creator and reports its failure.
    int ConvToWrk() override;

private:
    int CreWrkPbRange(bool nearNote);

    std::uint8_t m_type;
    std::uint8_t m_range;
};

class CArticExpInitPbRange2 : public CArticExpInitNumbered<CArticExpInitPbRange> {
    QV_DECLARE_CLASS(CArticExpInitPbRange2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPbRange2(CArticExpBlk* owner, std::uint32_t evntNo = 0, std::uint8_t type = 0,
                                   std::uint16_t trkNo = 0, std::uint16_t blkNo = 0, std::int64_t time = 0,
                                   std::uint8_t range = 0);
    CArticExpInitPbRange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::uint16_t trkNo,
                          std::uint16_t blkNo, const CArticMeas& meas, std::uint8_t range);
    CArticExpInitPbRange2& operator=(const CArticExpInitPbRange2& src) = default;
};

class CArticExpInitPbRange3 : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpInitPbRange3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    explicit CArticExpInitPbRange3(CArticExpBlk* owner, std::uint32_t evntNo = 0, const EvntList* targets = nullptr,
                                   std::int32_t time = 0, std::uint8_t range = 0);
    CArticExpInitPbRange3& operator=(const CArticExpInitPbRange3& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::uint8_t GetRange() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetRange(std::uint8_t range);
    // Selects RPN 0/0 and sets the range shortly before note + Time where needed, then puts
    // the previous selection back at that time. 0, or the first failure.
    virtual int CreInitPbRange(CArticWrkEvnt* note);

    int ConvToWrk() override;

private:
    std::int32_t m_time;
    std::uint8_t m_range;
};
