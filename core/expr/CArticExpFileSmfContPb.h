// Pitch-bend curves from phrase files (bends, scoops, glides and vibrato), drawn in stage 1.
//
// CArticExpFileSmfContPb pastes a template file's pitch-bend curve over a window of positions
// in the expression's intermediate block 0 (Type in the toolkit's paste layout; bit 0 fits the
// window to the notes, bit 2 clear puts the bend in force back after it). The others paste it
// once per target note over two tick offsets from the note's start, with Type in the target
// layout (bit 0 replace, 1 no insertion point, 2 no restore, 3 stretch, 4 repeat):
// CArticExpFileSmfContPb2 plainly, CArticExpFileSmfContPb3 then thinned to a minimum spacing,
// CArticExpFileSmfContPb4 with a time scale (the guitar scripts' pitch glides),
// CArticExpFileSmfContPbEg with an attack and release envelope and CArticExpFileSmfContPbEg2
// with a random value scale (the guitar scripts' vibrato). Built by the expression loader from
// their descriptions.
#pragma once

#include "expr/CArticExpFile.h"

#include <cstdint>

class CArticExpFileSmfContPb : public CArticExpFileSmfCont {
    QV_DECLARE_CLASS(CArticExpFileSmfContPb)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                           const char* fileName = nullptr, std::uint8_t type = 0, const CArticMeas* meas = nullptr,
                           const CArticMeas* endMeas = nullptr, std::uint16_t mag = 0);
    CArticExpFileSmfContPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, const char* fileName,
                           std::uint8_t type, const CArticMeas* meas, std::uint32_t timeW, std::uint16_t mag);
    CArticExpFileSmfContPb& operator=(const CArticExpFileSmfContPb& src) = default;

    virtual std::uint16_t GetMag() const;
    virtual void SetMag(std::uint16_t mag);

    virtual int CreWrkSmfContPb();
    int ConvToWrk() override;

private:
    std::uint16_t m_mag;
};

// The fields and the per-target paste of the note-anchored pitch-bend classes.
class CArticExpFileSmfContPbNote : public CArticExpFileSmfCont {
    QV_DECLARE_CLASS(CArticExpFileSmfContPbNote)

public:
    CArticExpFileSmfContPbNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                               const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                               std::int32_t end = 0, std::uint16_t mag = 0);
    CArticExpFileSmfContPbNote& operator=(const CArticExpFileSmfContPbNote& src) = default;

    virtual std::int32_t GetStart() const;
    virtual std::int32_t GetEnd() const;
    virtual std::uint16_t GetMag() const;
    virtual void SetStart(std::int32_t start);
    virtual void SetEnd(std::int32_t end);
    virtual void SetMag(std::uint16_t mag);

protected:
    // How a class pastes: thinned to reso (withReso), time-scaled, with an envelope, with a
    // random spread.
    struct Shape {
        bool withReso = false;
        std::uint16_t reso = 0;
        std::uint16_t timeMag = 100;
        bool envelope = false;
        std::int64_t attack = 0;
        std::int64_t release = 0;
        bool spread = false;
        std::uint16_t randMag = 0;
    };
    // One target's paste with its restore.
    int PasteTarget(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                    std::uint8_t insertion, const Shape& shape);
    // Every target through paste(blk, from, to, note time).
    template <class Paste>
    int EachTarget(Paste paste)
    {
        return ForTargets(m_start, m_end, paste);
    }

private:
    std::int32_t m_start;
    std::int32_t m_end;
    std::uint16_t m_mag;
};

class CArticExpFileSmfContPb2 : public CArticExpFileSmfContPbNote {
    QV_DECLARE_CLASS(CArticExpFileSmfContPb2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    using CArticExpFileSmfContPbNote::CArticExpFileSmfContPbNote;
    CArticExpFileSmfContPb2& operator=(const CArticExpFileSmfContPb2& src) = default;

    virtual int CreWrkSmfContPb2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                 std::uint8_t insertion);
    virtual int CreWrkSmfContPb2(std::uint8_t insertion);
    int ConvToWrk() override;
};

class CArticExpFileSmfContPb3 : public CArticExpFileSmfContPbNote {
    QV_DECLARE_CLASS(CArticExpFileSmfContPb3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContPb3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                            const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                            std::int32_t end = 0, std::uint16_t mag = 0, std::uint16_t reso = 0);
    CArticExpFileSmfContPb3& operator=(const CArticExpFileSmfContPb3& src) = default;

    virtual std::uint16_t GetReso() const;
    virtual void SetReso(std::uint16_t reso);

    virtual int CreWrkSmfContPb3(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                 std::uint8_t insertion);
    virtual int CreWrkSmfContPb3(std::uint8_t insertion);
    int ConvToWrk() override;

private:
    std::uint16_t m_reso;
};

class CArticExpFileSmfContPb4 : public CArticExpFileSmfContPbNote {
    QV_DECLARE_CLASS(CArticExpFileSmfContPb4)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContPb4(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                            const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                            std::int32_t end = 0, std::uint16_t mag = 0, std::uint16_t timeMag = 0,
                            std::uint16_t reso = 0);
    CArticExpFileSmfContPb4& operator=(const CArticExpFileSmfContPb4& src) = default;

    virtual std::uint16_t GetTimeMag() const;
    virtual std::uint16_t GetReso() const;
    virtual void SetTimeMag(std::uint16_t timeMag);
    virtual void SetReso(std::uint16_t reso);

    virtual int CreWrkSmfContPb4(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                 std::uint8_t insertion);
    virtual int CreWrkSmfContPb4(std::uint8_t insertion);
    int ConvToWrk() override;

protected:
    Shape Pb4Shape() const;

private:
    std::uint16_t m_timeMag;
    std::uint16_t m_reso;
};

class CArticExpFileSmfContPbEg : public CArticExpFileSmfContPb4 {
    QV_DECLARE_CLASS(CArticExpFileSmfContPbEg)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContPbEg(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                             const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                             std::int32_t end = 0, std::uint16_t mag = 0, std::uint32_t atkTime = 0,
                             std::uint32_t rlsTime = 0, std::uint16_t timeMag = 0, std::uint16_t reso = 0);
    CArticExpFileSmfContPbEg& operator=(const CArticExpFileSmfContPbEg& src) = default;

    virtual std::uint32_t GetAtkTime() const;
    virtual std::uint32_t GetRlsTime() const;
    virtual void SetAtkTime(std::uint32_t atkTime);
    virtual void SetRlsTime(std::uint32_t rlsTime);

    virtual int CreWrkSmfContPbEg(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                  std::uint8_t insertion);
    virtual int CreWrkSmfContPbEg(std::uint8_t insertion);
    int ConvToWrk() override;

protected:
    Shape EgShape() const;

private:
    std::uint32_t m_atkTime;
    std::uint32_t m_rlsTime;
};

class CArticExpFileSmfContPbEg2 : public CArticExpFileSmfContPbEg {
    QV_DECLARE_CLASS(CArticExpFileSmfContPbEg2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfContPbEg2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* fileName = nullptr, std::uint8_t type = 0, std::int32_t start = 0,
                              std::int32_t end = 0, std::uint16_t mag = 0, std::uint32_t atkTime = 0,
                              std::uint32_t rlsTime = 0, std::uint16_t timeMag = 0, std::uint16_t randMag = 0,
                              std::uint16_t reso = 0);
    CArticExpFileSmfContPbEg2& operator=(const CArticExpFileSmfContPbEg2& src) = default;

    virtual std::uint16_t GetRandMag() const;
    virtual void SetRandMag(std::uint16_t randMag);

    virtual int CreWrkSmfContPbEg2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end, std::int64_t noteTime,
                                   std::uint8_t insertion);
    virtual int CreWrkSmfContPbEg2(std::uint8_t insertion);
    int ConvToWrk() override;

private:
    std::uint16_t m_randMag;
};
