// Note creation: for every target note a new note at a signed offset from the target's start,
// with a fixed gate, key and velocity, marked created.
//
// CArticExpCre is the family base (target list and Type, which no stage reads); it is not
// created from text. CArticExpCreNote writes the new note into the target's own block,
// CArticExpCreNote2 into the first block of the track at list position Gen + 1 of the same
// model (or of its last track). Both act in stage 1 through the per-target frame.
#pragma once

#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTargetList.h"

#include <cstdint>
#include <memory>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpCre : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpCre)

public:
    // The target list takes every non-null entry of targets (none for null).
    CArticExpCre(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr, std::uint8_t type = 0);
    CArticExpCre& operator=(const CArticExpCre& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

private:
    std::uint8_t m_type;
};

class CArticExpCreNote : public CArticExpCre {
    QV_DECLARE_CLASS(CArticExpCreNote)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpCreNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     std::uint8_t type = 0, std::int32_t time = 0, std::uint32_t dur = 0, std::uint8_t key = 0,
                     std::uint8_t velo = 0);
    CArticExpCreNote& operator=(const CArticExpCreNote& src) = default;

    virtual std::int32_t GetTime() const;
    virtual std::uint32_t GetDur() const;
    virtual std::uint8_t GetKey() const;
    virtual std::uint8_t GetVelo() const;
    virtual void SetTime(std::int32_t time);
    virtual void SetDur(std::uint32_t dur);
    virtual void SetKey(std::uint8_t key);
    virtual void SetVelo(std::uint8_t velo);

    // Stage 1: CreWrkNote for every target.
    int ConvToWrk() override;

protected:
    // The new note for one target in the target's block; 0, or the failure.
    virtual int CreWrkNote(CArticWrkEvnt* target);
    // Creates the note for target in blk of target's model (Dur 0 creates nothing).
    int CreNoteIn(CArticWrkEvnt* target, CArticWrkBlk* blk) const;

private:
    std::int32_t m_time;
    std::uint32_t m_dur;
    std::uint8_t m_key;
    std::uint8_t m_velo;
};

class CArticExpCreNote2 : public CArticExpCreNote {
    QV_DECLARE_CLASS(CArticExpCreNote2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpCreNote2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                      std::uint8_t type = 0, std::int32_t time = 0, std::uint32_t dur = 0, std::uint8_t key = 0,
                      std::uint8_t velo = 0, std::uint8_t gen = 0);
    CArticExpCreNote2& operator=(const CArticExpCreNote2& src) = default;

    virtual std::uint8_t GetGen() const;
    virtual void SetGen(std::uint8_t gen);

protected:
    // The new note in the first block of the track at list position Gen + 1 (the last track
    // when the list is shorter).
    int CreWrkNote(CArticWrkEvnt* target) override;

private:
    std::uint8_t m_gen;
};
