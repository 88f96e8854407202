// Tremolos from template phrase files, written in stage 1 and replacing their target notes in
// stage 2.
//
// CArticExpFileSmfNoteTrml1 plays the template's rhythm and velocity contour on each target
// note's key over Time ticks from the note (Num template notes, looping from the second; random
// jitter of up to RandTime ticks and RandVelo steps after the first). CArticExpFileSmfNoteTrml2
// alternates two chords: the template's 60/67 note pairs stand for the notes of the target list
// and of its second list (WrkEvntList2, re-linked with the first when cloned), the chord's
// lowest note shifted by LowVelo and its inner notes by MidVelo. Neither is used by the built-in
// scripts; the expression loader builds them from their descriptions.
#pragma once

#include "expr/CArticExpFileSmfNote.h"

#include <cstdint>
#include <memory>

class CArticExpFileSmfNoteTrml1 : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTrml1)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteTrml1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* fileName = nullptr, std::uint32_t time = 0, std::uint8_t num = 0,
                              std::uint8_t randTime = 0, std::uint8_t randVelo = 0);
    CArticExpFileSmfNoteTrml1& operator=(const CArticExpFileSmfNoteTrml1& src) = default;

    virtual std::uint8_t GetNum() const;
    virtual std::uint8_t GetRandTime() const;
    virtual std::uint8_t GetRandVelo() const;
    virtual void SetNum(std::uint8_t num);
    virtual void SetRandTime(std::uint8_t randTime);
    virtual void SetRandVelo(std::uint8_t randVelo);

    // Finds and loads the template and plays it on every placed note-on target; the walk goes
    // on after a failure and returns the last target's result (1 when none was played).
    virtual int CreWrkSmfNoteTrml1();
    // One target's tremolo; a failure of the toolkit is reported with the tremolo text.
    virtual int InsertNoteTrml1(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                                std::uint8_t velocity, std::int64_t start, std::int64_t length);
    int ConvToWrk() override;

private:
    std::uint8_t m_num;
    std::uint8_t m_randTime;
    std::uint8_t m_randVelo;
};

class CArticExpFileSmfNoteTrml2 : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTrml2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // Both lists take every non-null entry of theirs.
    CArticExpFileSmfNoteTrml2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const EvntList* targets2 = nullptr, const char* fileName = nullptr,
                              std::uint32_t time = 0, std::uint8_t num = 0, std::uint8_t randTime = 0,
                              std::uint8_t randVelo = 0, std::int8_t lowVelo = 0, std::int8_t midVelo = 0);
    CArticExpFileSmfNoteTrml2& operator=(const CArticExpFileSmfNoteTrml2& src) = default;
    ~CArticExpFileSmfNoteTrml2() override;

    virtual int GetWrkEvntList2(EvntList** out) const;  // always 1
    virtual EvntList* GetWrkEvntList2() const;
    virtual std::uint8_t GetNum() const;
    virtual std::uint8_t GetRandTime() const;
    virtual std::uint8_t GetRandVelo() const;
    virtual std::int8_t GetLowVelo() const;
    virtual std::int8_t GetMidVelo() const;
    // Takes list over as the second list.
    virtual void SetWrkEvntList2(std::unique_ptr<EvntList> list);
    virtual void SetNum(std::uint8_t num);
    virtual void SetRandTime(std::uint8_t randTime);
    virtual void SetRandVelo(std::uint8_t randVelo);
    virtual void SetLowVelo(std::int8_t lowVelo);
    virtual void SetMidVelo(std::int8_t midVelo);
    virtual void ClearEvntList2();
    // Appends every non-null entry of list.
    virtual void CopyEvntList2(const EvntList* list);
    virtual void DeleteEvntList2();

    // The second list re-pointed to wrk's events by number; events wrk lacks are dropped.
    int ReLinkWrkEvntList2(CArticWrk* wrk) override;

    // Finds and loads the template and plays the two chords from the first target's block and
    // start (1 when that target is missing, unplaced or not a note-on).
    virtual int CreWrkSmfNoteTrml2();
    // The chords' tremolo; a failure of the toolkit is reported with the tremolo text.
    virtual int InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::int64_t start,
                                std::int64_t length);
    int ConvToWrk() override;
    // As the base, over the target list and then the second list; both are deleted only when
    // the chords were played.
    int ConvToWrk2() override;

private:
    CArticExpTargetList m_targets2;
    bool m_played = false;  // the last stage 1 played the chords
    std::uint8_t m_num;
    std::uint8_t m_randTime;
    std::uint8_t m_randVelo;
    std::int8_t m_lowVelo;
    std::int8_t m_midVelo;
};
