// A scope in which a work model's measure arithmetic (CArticWrk::GetEvntMeas) keeps the time
// signature it found for one time and answers the later times it still governs without asking
// the measure block's tempo map again. Opened by the editing toolkit's curve pastes, which give
// many new events their measure positions in time order, and by the rule loop, whose steps ask
// the measure of each note and the start time of that measure.
//
// Invariant: the kept signature (with its numerator, beat length, time and measure position)
// is the one CArticWrkBlk::GetSigAtOrBefore answers for every time from the one it was found
// for up to, not including, the first later time at which another signature could govern, as
// long as the measure block is the same block and its signature count
// (CArticWrkBlk::GetSigChanges: raised by every link and unlink and by a change of a listed
// event's kind, data bytes, time or measure position) is the one it was found at.
//
// The kept signature of a measure position is the one GetSigAtOrBefore answers for that
// position, under the same conditions.
//
// Who notifies it: nobody; it checks the block and its count at each answer. The model forgets
// both answers when its measure block is set (a new block may take a freed one's address and
// count). A scope opened while another one is open on the model leaves the model to the outer
// one.
#pragma once

#include "base/CacheAudit.h"
#include "work/CArticWrkBlk.h"
#include "work/WrkTime.h"

#include <cstdint>

class CArticWrk;
class CArticWrkEvnt;

class CArticWrkMeasRun {
public:
    // The signature in force at a time, as the measure arithmetic reads it (evnt null: none).
    struct Sig {
        const CArticWrkEvnt* evnt = nullptr;
        std::int64_t time = 0;
        std::uint32_t num = 4;
        std::uint32_t len = 480;
        std::uint32_t meas = 1;
        std::uint32_t beat = 1;
        std::uint32_t tick = 0;
        bool operator==(const Sig&) const = default;
    };

    explicit CArticWrkMeasRun(CArticWrk* wrk);
    CArticWrkMeasRun(const CArticWrkMeasRun&) = delete;
    CArticWrkMeasRun& operator=(const CArticWrkMeasRun&) = delete;
    ~CArticWrkMeasRun();

    // The signature of measBlk in force at t (GetSigAtOrBefore), kept for the later times it
    // answers; without a run, Read(measBlk->GetSigAtOrBefore(t)).
    const Sig& At(CArticWrkBlk* measBlk, std::int64_t t)
    {
        if (measBlk == m_blk && m_from <= t && t < m_until && measBlk->GetSigChanges() == m_changes) {
            if constexpr (qv::audit::kOn) Audit(measBlk, t);
            return m_sig;
        }
        return Find(measBlk, t);
    }
    // The same for a measure position, kept for that position asked again.
    const Sig& At(CArticWrkBlk* measBlk, std::uint32_t meas, std::uint32_t beat, std::uint32_t tick);
    static Sig Read(const CArticWrkEvnt* sig);
    // The cache audit's check of the kept signature for t against the block's list walk.
    void Audit(CArticWrkBlk* measBlk, std::int64_t t) const;
    // The measure position of t under sig (the one in force at t; none: 4/4 from time 0), as the
    // model's measure arithmetic (CArticWrk::GetEvntMeas) answers it.
    static void Position(const Sig& sig, std::int64_t t, std::uint32_t* meas, std::uint32_t* beat,
                         std::uint32_t* tick)
    {
        if (!sig.evnt) {
            const auto u = static_cast<std::uint32_t>(t);
            *meas = u / 1920 + 1;
            *beat = u % 1920 / 480 + 1;
            *tick = u % 480;
            return;
        }
        const std::uint32_t num = sig.num;
        const std::uint32_t len = sig.len;
        const auto d = static_cast<std::uint32_t>(WrkTime::Sub(t, sig.time));
        const std::uint32_t measLen = num * len;
        const std::uint32_t r = d % measLen;
        const std::uint32_t tick2 = sig.tick + r % len;
        const std::uint32_t b2 = (sig.beat - 1) + r / len + tick2 / len;
        *meas = sig.meas + d / measLen + b2 / num;
        *beat = b2 % num + 1;
        *tick = tick2 % len;
    }
    // Keeps nothing.
    void Forget();

private:
    // At(measBlk, t) when the kept signature does not answer: looked up and kept.
    const Sig& Find(CArticWrkBlk* measBlk, std::int64_t t);

    CArticWrk* m_wrk = nullptr;  // null when another scope holds the model
    Sig m_sig;
    const CArticWrkBlk* m_blk = nullptr;
    std::uint64_t m_changes = 0;
    std::int64_t m_from = 0;
    std::int64_t m_until = 0;  // m_from == m_until: nothing kept
    // The signature of a measure position (m_posBlk null: nothing kept).
    Sig m_posSig;
    const CArticWrkBlk* m_posBlk = nullptr;
    std::uint64_t m_posChanges = 0;
    std::uint32_t m_pos[3] = {};
};
