// Turns: the first target note replaced by four or five notes that circle it through its upper
// and lower neighbours, dividing its length into fixed shares. Stage 1 writes the notes into
// part-assignment block 0; stage 2 deletes the target (CArticExpArrayOrnament).
//
// CArticExpArrayTurn holds the arguments and the patterns (as data, by group and Type):
// classes 1 and 4 offer Types 0, 1, 2 and 4, classes 2 and 5 Types 0 to 2, classes 3 and 6
// Types 0 and 1. Classes 1 to 3 take the neighbours UpNote and DownNote semitones away,
// classes 4 to 6 the diatonic neighbours in the key in force (CArticWrkUtil::GetDia1Note with
// Temp, UpShift, DownShift). Notes of no length are passed over. Built by the expression loader
// from their descriptions, cloned by the class registry.
#pragma once

#include "expr/CArticExpArrayOrnament.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpArrayTurn : public CArticExpArrayOrnament {
    QV_DECLARE_CLASS(CArticExpArrayTurn)

public:
    CArticExpArrayTurn(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::int8_t upNote = 0, std::int8_t downNote = 0, std::int8_t temp = 0,
                       std::int8_t upShift = 0, std::int8_t downShift = 0);
    CArticExpArrayTurn& operator=(const CArticExpArrayTurn& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::int8_t GetUpNote() const;
    virtual std::int8_t GetDownNote() const;
    virtual std::int8_t GetTemp() const;
    virtual std::int8_t GetUpShift() const;
    virtual std::int8_t GetDownShift() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetUpNote(std::int8_t upNote);
    virtual void SetDownNote(std::int8_t downNote);
    virtual void SetTemp(std::int8_t temp);
    virtual void SetUpShift(std::int8_t upShift);
    virtual void SetDownShift(std::int8_t downShift);
    // 1 unless evnt is a note-on; else its start and gate (each as an unsigned 32-bit value),
    // note number and velocity.
    virtual int CreWrkEvntInfo(CArticWrkEvnt* evnt, std::int64_t* time, std::int64_t* gate, std::uint8_t* note,
                               std::uint8_t* velocity);
    // The pattern of Type for evnt into blk; 1 without model or block, for a Type the class
    // does not offer or a note that is not a note-on; else the first failure of a note.
    virtual int CreWrkTurnType(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt);

    // Stage 1: 1 unreported without the frame; an unsupported Type or a failing pattern
    // reported.
    int ConvToWrk() override;

protected:
    // The pattern group (1, 2 or 3) and whether the neighbours are diatonic.
    virtual int Group() const = 0;
    virtual bool Diatonic() const = 0;

private:
    std::uint8_t m_type;
    std::int8_t m_upNote;
    std::int8_t m_downNote;
    std::int8_t m_temp;
    std::int8_t m_upShift;
    std::int8_t m_downShift;
};

// The six turn classes: group 1 to 3 by semitones (UpNote, DownNote) or by the key (Temp,
// UpShift, DownShift).
#define QV_TURN_CLASS(Name, group, diatonic)                                                              \
    class Name : public CArticExpArrayTurn {                                                               \
        QV_DECLARE_CLASS(Name)                                                                             \
    public:                                                                                                \
        static const qv::desc::ExpDesc kDesc;                                                              \
        /* after Type: UpNote, DownNote (by semitones) or Temp, UpShift, DownShift (by the key,  */ \
        /* UpNote and DownNote then 1)                                                            */ \
        Name(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,           \
             std::uint8_t type = 0, std::int8_t a = 0, std::int8_t b = 0, std::int8_t c = 0)             \
            : CArticExpArrayTurn(owner, evntNo, targets, type, diatonic ? 1 : a, diatonic ? 1 : b,          \
                                 diatonic ? a : 0, diatonic ? b : 0, diatonic ? c : 0)                   \
        {                                                                                                \
        }                                                                                                \
        Name& operator=(const Name& src) = default;                                                        \
                                                                                                           \
    protected:                                                                                             \
        int Group() const override { return group; }                                                       \
        bool Diatonic() const override { return diatonic; }                                                \
    };

QV_TURN_CLASS(CArticExpArrayTurn1, 1, false)
QV_TURN_CLASS(CArticExpArrayTurn2, 2, false)
QV_TURN_CLASS(CArticExpArrayTurn3, 3, false)
QV_TURN_CLASS(CArticExpArrayTurn4, 1, true)
QV_TURN_CLASS(CArticExpArrayTurn5, 2, true)
QV_TURN_CLASS(CArticExpArrayTurn6, 3, true)

#undef QV_TURN_CLASS
