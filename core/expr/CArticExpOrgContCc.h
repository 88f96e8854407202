// The original controller curve: an existing controller curve rescaled around each target note.
//
// For each target note, the changes of controller ContNo from Start to End ticks after its
// note-on become Offset + value x Mag / 100 (Offset read as a signed 16-bit number), with
// boundary changes carrying the song's values added at both ends, so the changed value holds
// after the range. Stage 1 only. The built-in scripts raise the volume around a note with it.
// Built by the expression loader (from its description), cloned by the class registry; the
// target list and its re-link are those of every target-list family.
#pragma once

#include "expr/CArticExpTargetList.h"

#include <cstdint>

class CArticExpOrgContCc : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpOrgContCc)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpOrgContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::int32_t start = 0, std::int32_t end = 0, std::uint8_t contNo = 0,
                       std::uint16_t offset = 0, std::uint16_t mag = 0);
    CArticExpOrgContCc& operator=(const CArticExpOrgContCc& src) = default;

    // Type is kept, printed and copied; the stage does not read it.
    virtual std::uint8_t GetType() const;
    virtual std::int32_t GetStart() const;
    virtual std::int32_t GetEnd() const;
    virtual std::uint8_t GetContNo() const;
    virtual std::uint16_t GetMag() const;
    virtual std::uint16_t GetOffset() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetStart(std::int32_t start);
    virtual void SetEnd(std::int32_t end);
    virtual void SetContNo(std::uint8_t contNo);
    virtual void SetMag(std::uint16_t mag);
    virtual void SetOffset(std::uint16_t offset);

    // Every usable target in order: the range (low 32 bits of its note-on plus Start and End,
    // wrapping, each at least 0) rescaled; a range of no length or a failure stops the walk.
    // A failure, or no target processed, is reported once.
    int ConvToWrk() override;

private:
    std::uint8_t m_type;
    std::int32_t m_start;
    std::int32_t m_end;
    std::uint8_t m_contNo;
    std::uint16_t m_offset;
    std::uint16_t m_mag;
};
