// Template-file curves: a template phrase file's events pasted onto a block.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticFileIO;
class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilFileSmf : public virtual CArticWrkUtilBase {
public:
    // A template phrase file's events pasted onto [t1, t2] of blk. Type bits (paste layout):
    // 0x01 fit the range to the nearest notes (0x02: end at a note end), 0x04 hold the last
    // value only to the end (else to the next note-on, or the next expression condition for
    // controller 11, where the pasted offset goes back to neutral; open otherwise), 0x08
    // replace instead of adding, 0x10 stretch to the range, 0x20 repeat (after the time
    // scale), 0x40 centred controller values. Mag and spread are percentages. The pasted events
    // are created; a failure is reported through the current expression event.
    // The file's events: the reader loads name when *list is null (0 when it has a list, 1
    // otherwise); a list already given must hold an event. Failures report the file name.
    static int LoadFileSmf(CArticFileIO* io, const qv::ByteString& name, EvntList** list);

    // The range fitting of the entry points (see Type): the start, the end (at least 0) and the
    // hold end (kNoTime when open).
    static std::int64_t GetExpandTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type);
    static std::int64_t GetExpandEndTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type);
    static std::int64_t GetExpandAddEndTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t type,
                                            std::uint8_t status, std::uint8_t controller);

    // The pasted list (*pasted, replaced; the caller deletes it and its events): the template's
    // events of status (and controller) scaled, stretched or time-scaled and repeated, from
    // start on, with a neutral copy of the last at hold (when later than end and not open).
    // The spread forms draw random scale factors; the "I" forms put a copy of the first event
    // at t0. 1 for a missing or empty template.
    static int CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                               std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                               std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                               std::int64_t hold, EvntList* tmpl, EvntList** pasted, std::uint8_t type,
                               std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                               std::uint8_t controller);
    static int CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                std::uint8_t controller);
    static int CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                std::int64_t end, std::int64_t hold, EvntList* tmpl, EvntList** pasted,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                std::uint8_t status, std::uint8_t controller);

    // The existing pitch bends of blk from t1 to t2 in plain values, boundary events added (as
    // CreOrigWrkCcEvntList). 1 for a null argument or a status other than 0xE0.
    static int CreOrigWrkPbEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t status);

    // Merges the pasted list into the existing one (sums clamped) and moves the rest of it into
    // blk; with type 0x40 a pasted controller value counts from 64.
    static int AddPbEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted);
    static int AddCcEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* pasted, std::uint8_t type);

    // The envelope: the pasted deviation grows from neutral over attack ticks from start and
    // falls back to neutral over the last release ticks before end; a release reaching start
    // neutralises the list.
    static int EgSmfEvntList(EvntList* list, std::int64_t start, std::int64_t end, std::int64_t hold,
                             std::int64_t attack, std::int64_t release, std::uint8_t status, std::uint8_t controller);
    static int AttackEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t start,
                              std::int64_t attackEnd, std::int64_t limit);
    static int ReleaseEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t from,
                               std::int64_t end, double level);
    static int Calc0SmgEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller);

    // Thins blk's pitch bends (changes of controller) in [t1, t2]: the first and the last stay,
    // another only at least gap ticks after the one kept before it.
    static int ResoContPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint16_t gap);
    static int ResoContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t controller, std::int64_t t1,
                          std::int64_t t2, std::uint16_t gap);

    // The entry points (t0: the lead-in time of the "I" forms). The Cc2 forms take the type in
    // the expressions' target layout (ResetCcType) and fit nothing.
    static int CreFileSmfContPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* tmpl,
                                std::uint8_t type, std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                 std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                 std::uint16_t timeMag);
    static int CreFileSmfContPbEg(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                  EvntList* tmpl, std::uint8_t type, std::int64_t attack, std::int64_t release,
                                  std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbEgI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                   std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                   std::int64_t release, std::uint16_t mag, std::uint16_t timeMag);
    static int CreFileSmfContPbEg2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                   EvntList* tmpl, std::uint8_t type, std::int64_t attack, std::int64_t release,
                                   std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag);
    static int CreFileSmfContPbEg2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                    std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                    std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                    std::uint16_t timeMag);
    static int CreFileSmfContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* tmpl,
                                std::uint8_t type, std::uint8_t controller, std::uint16_t mag);
    static int CreFileSmfContCc2(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                 EvntList* tmpl, std::uint8_t type, std::uint8_t controller, std::uint16_t mag);
    static int CreFileSmfContCc2I(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t t1,
                                  std::int64_t t2, EvntList* tmpl, std::uint8_t type, std::uint8_t controller,
                                  std::uint16_t mag);

    // The paste forms: the existing events from the first time (start, or t0) to hold, the
    // pasted list (with the envelope in the Eg forms) merged into them; the replace forms first
    // set the boundary values to neutral (pitch bend) or 0 (the controller's events between
    // them removed). An open hold keeps the pasted offset on every later event.
    static int CreFileSmfContPbForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                      std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                      std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                       std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                       std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                       std::uint8_t controller);
    static int CreFileSmfContPbForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                          std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                           std::uint16_t mag, std::uint16_t timeMag, std::uint8_t status,
                                           std::uint8_t controller);
    static int CreFileSmfContPbEgForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                        std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                        std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                        std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                         std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                         std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                         std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                            std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                            std::int64_t release, std::uint16_t mag, std::uint16_t timeMag,
                                            std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEgForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                             std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                             std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                             std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEg2ForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                         std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::int64_t attack,
                                         std::int64_t release, std::uint16_t mag, std::uint16_t spread,
                                         std::uint16_t timeMag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContPbEg2ForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                          std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                          std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                          std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                                          std::uint8_t controller);
    static int CreFileSmfContPbEg2ForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                             std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                             std::int64_t attack, std::int64_t release, std::uint16_t mag,
                                             std::uint16_t spread, std::uint16_t timeMag, std::uint8_t status,
                                             std::uint8_t controller);
    static int CreFileSmfContPbEg2ForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0,
                                              std::int64_t start, std::int64_t end, std::int64_t hold, EvntList* tmpl,
                                              std::uint8_t type, std::int64_t attack, std::int64_t release,
                                              std::uint16_t mag, std::uint16_t spread, std::uint16_t timeMag,
                                              std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                      std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                      std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                       std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                       std::uint16_t mag, std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                          std::int64_t hold, EvntList* tmpl, std::uint8_t type, std::uint16_t mag,
                                          std::uint8_t status, std::uint8_t controller);
    static int CreFileSmfContCcForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t0, std::int64_t start,
                                           std::int64_t end, std::int64_t hold, EvntList* tmpl, std::uint8_t type,
                                           std::uint16_t mag, std::uint8_t status, std::uint8_t controller);
};
