// What the engine asks of the conversion driver while a conversion runs.
//
// The driver (in the song host) publishes itself as the editor bridge's running procedure;
// the bridge reaches this interface from that view by a checked cast (CArticEditorUtil::
// GetDriver), so the engine never includes the driver. Beside the view's progress hook, time
// and measure conversions and the rule loop's expression lines, the engine calls back for the
// host time base and the preferences, and reads the run's flags, the multi-part parameter
// lists the selection scan collected, the processing settings and the request record.
// Tests implement it with a double.
#pragma once

#include "rules/CArticRulProc.h"

#include <cstdint>

class CArticPref;
class CArticPrefSetting;
class CArticProc;
class CPgBsel;
class CQVConvPrm;
class CVeloSens;

class CArticDriver : public CArticRulProc {
public:
    // Host ticks per quarter note: 1 and the value, 0 without host or when the host fails.
    virtual int GetTimeBase(int* out) = 0;
    // The rule-driven front's preferences and their setting part; null when missing.
    virtual CArticPref* GetArticPref() = 0;
    virtual CArticPrefSetting* GetPrefSetting() = 0;

    // Non-zero until a preparation or a run succeeded; the write-back refuses to run then.
    virtual int GetNotPrepared() const = 0;
    // Non-zero from the request of a run until its preparation began.
    virtual int GetConvPending() const = 0;
    // 1 when the selection holds a pitch bend off the centre.
    virtual int GetPbInUse() const = 0;
    // The velocity-sense and program/bank changes the selection scan found.
    virtual CVeloSens* GetVeloSens() = 0;
    virtual CPgBsel* GetPgBsel() = 0;
    virtual int GetProcKind() const = 0;
    virtual int GetProcMode() const = 0;
    virtual std::uint8_t GetProcFlag() const = 0;
    // Beat resolution, engine ticks.
    virtual int GetResolution() const = 0;
    virtual CQVConvPrm& GetConvPrm() = 0;
    // The rule-driven front the driver runs (its first-write flag decides whether the
    // write-back removes the selected source material); null before the first attach.
    virtual CArticProc* GetArticProc() const = 0;

protected:
    CArticDriver() = default;
};
