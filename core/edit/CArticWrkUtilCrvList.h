// Curve-list transforms: value and time transforms of controller and pitch-bend lists.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrkEvnt;
struct _WRK_EVNT;

class CArticWrkUtilCrvList : public virtual CArticWrkUtilBase {
public:
    static short GetPitchBend(const _WRK_EVNT& rec);
    static void SetPitchBend(_WRK_EVNT& rec, short value);
    static short GetEvntLevel(const _WRK_EVNT& rec);
    static void SetEvntLevel(_WRK_EVNT& rec, short level);
    static void ClearEvntLevel(_WRK_EVNT& rec);
    static int ResetCcType(std::uint8_t type);
    static int ResetPbType(std::uint8_t type);

    // Scale (and offset) controller and pitch-bend values; mode 1 centres controllers on 64.
    static void MagEvntList(EvntList* list, std::uint16_t percent, std::uint8_t mode);
    static void MagEvntList(EvntList* list, std::uint16_t percent, std::uint16_t spread, std::uint8_t mode);
    static void MagEvnt(CArticWrkEvnt* e, double factor, std::uint8_t mode);
    static void MagAddEvntList(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint16_t percent, short add,
                               std::uint8_t mode);
    static int MagAddEvntList(EvntList* list, std::uint8_t controller, std::int8_t add);
    static void TimeMagEvntList(EvntList* list, std::uint16_t percent, std::int64_t t1, std::int64_t t2);

    // Last event at or before 0: times stay as they are.
    static void ExpsEvntList(EvntList* list, std::int64_t t1, std::int64_t t2);
    static void ShiftTimeEvntList(EvntList* list, std::int64_t offset);
    static void DupLastEvntList(EvntList* list, std::int64_t t, int reset, int centre);
    static void AddInitEvntList(EvntList* list, std::int64_t t);

    // Stops at kMaxStepEvnt events; *cut (when given) tells whether that bound cut it short.
    static void RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t1,
                            std::int64_t t2, bool* cut = nullptr);
    static void RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::uint8_t mode,
                            std::uint16_t percent, std::uint16_t spread, std::int64_t t1, std::int64_t t2,
                            bool* cut = nullptr);

    // Inserts a point at t carrying the value in force there (nothing when one exists).
    static int CreateWrkEvnt(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t);
};
