// Turns from template phrase files.
//
// CArticExpFileSmfNoteTurn2 plays the template on each target note over Time ticks from the
// note, its keys 59, 60 and 62 standing for the lower diatonic neighbour, the note and the upper
// neighbour in the key in force (Temp, UpShift and DownShift as for the other note patterns), and
// replaces the notes it played on in stage 2. CArticExpFileSmfNoteTurn is not supported: stage 1
// only reports so and nothing changes; it keeps and prints its Type. Neither is used by the
// built-in scripts; the expression loader builds them from their descriptions.
#pragma once

#include "expr/CArticExpFileSmfNote.h"

#include <cstdint>

class CArticExpFileSmfNoteTurn : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTurn)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteTurn(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                             const char* fileName = nullptr, std::uint32_t time = 0, std::uint8_t type = 0,
                             std::int8_t temp = 0, std::int8_t upShift = 0, std::int8_t downShift = 0);
    CArticExpFileSmfNoteTurn& operator=(const CArticExpFileSmfNoteTurn& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

    // Reports that the turn cannot be added; 1.
    int ConvToWrk() override;
    // Deletes nothing; 0.
    int ConvToWrk2() override;

private:
    std::uint8_t m_type;
};

class CArticExpFileSmfNoteTurn2 : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTurn2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteTurn2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* fileName = nullptr, std::uint32_t time = 0, std::int8_t temp = 0,
                              std::int8_t upShift = 0, std::int8_t downShift = 0);
    CArticExpFileSmfNoteTurn2& operator=(const CArticExpFileSmfNoteTurn2& src) = default;

    // Finds and loads the template and plays it on every placed note-on target; the walk goes
    // on after a failure and returns the last target's result (1 when none was played).
    virtual int CreWrkSmfNoteTurn2();
    // One target's turn over the template's range; a template key other than 59, 60 and 62
    // fails before any note is made. A failure of the toolkit is reported with the turn text.
    virtual int InsertNoteTurn2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                                std::uint8_t velocity, std::int64_t start, std::int64_t length);
    int ConvToWrk() override;
};
