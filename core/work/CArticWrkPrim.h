// Primitives of the working model shared with the editing toolkit.
//
// The working model inserts events in time order, deletes them, names their status words and
// reads fingering texts through these operations; the editing toolkit (CArticWrkUtil) derives
// from this class, so callers reach them under the toolkit's names too. Failures of the
// validated deletion are reported through the current expression event (SetExpEvnt).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <unordered_set>

class CArticExpEvntReport;
class CArticWrk;
class CArticWrkEvnt;
struct _WRK_EVNT;

class CArticWrkPrim : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkPrim)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    CArticWrkPrim() = default;
    ~CArticWrkPrim() override = default;

    // ---- Event lists, event deletion, current expression event ----
    // Inserts e into a time-ordered list: after the events of its time, except that a note-on
    // goes before the same-time note-ons whose note number is not below its own.
    static qv::Position SortByTime(EvntList* list, CArticWrkEvnt* e);
    // Re-sorts a whole list by re-inserting every event in the old order; 1 for a null list.
    // Events of a block list keep their own positions current (also in SortByKey).
    static int SortByTime(EvntList* list);
    // Adds delta to Post3 of the packed events of that kind and parameter in [t1, t2] (0..127).
    static int ShiftPackedEvnt(EvntList* list, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
                               std::int64_t t1, std::int64_t t2, short delta);
    // Removes e from its block's list and destroys it; reports and returns 1 when it cannot.
    static int DelEvnt(CArticWrkEvnt* e);
    // The expression event whose stage operation is running (null outside a stage).
    static void SetExpEvnt(CArticExpEvntReport* evnt);
    static CArticExpEvntReport* GetExpEvnt();
    // For its life the toolkit reports through evnt (null: reports nothing), then through the
    // expression event current before.
    class ExpEvntScope {
    public:
        explicit ExpEvntScope(CArticExpEvntReport* evnt) : m_before(GetExpEvnt()) { SetExpEvnt(evnt); }
        ~ExpEvntScope() { SetExpEvnt(m_before); }
        ExpEvntScope(const ExpEvntScope&) = delete;
        ExpEvntScope& operator=(const ExpEvntScope&) = delete;

    private:
        CArticExpEvntReport* m_before;
    };
    // Reports through the current expression event when there is one that has not reported.
    static void DispExpEvntErr(const qv::ByteString& title, const qv::ByteString& message,
                               const qv::ByteString& function, const qv::ByteString& detail);
    // Warns through the current expression event when there is one.
    static void DispExpEvntWarn(const qv::ByteString& message, const qv::ByteString& function);

    // ---- Event names, parameter words, fingering texts and the fingering flag ----
    // Word of a status and meta type ("Note", "Beat", ...): 0; 1 for a pair without a word,
    // after recording the error in the error store.
    static int GetEvntStatus(std::uint8_t status, std::uint8_t metaType, qv::ByteString& word);
    // Status and meta type of a word (exact case): 0; 1 for an unknown word, recorded as above.
    static int GetEvntStatus(const qv::ByteString& word, std::uint8_t* status, std::uint8_t* metaType);
    // Appends the parameter words of e (nothing for a null e): 0; 1 when its status has no word.
    static int GetEvntParam(CArticWrkEvnt* e, qv::StringList& words);
    // The record's data between double quotes; text unchanged for a record without data.
    static void ConvMetaString(const _WRK_EVNT& rec, qv::ByteString& text);
    // "count{:wN,:wM}" of a list ("??" for an event the model does not know); 1 for a null
    // model or list.
    static int GetWrkEvntListParam(CArticWrk* wrk, EvntList* list, qv::ByteString& text);
    // Reads 'w12:0[ﾎﾟｼﾞｼｮﾝ:5,弦:2,指:1,ﾌﾚｯﾄ:7,ﾁｮｰｷﾝｸﾞ:0]': 0 when all was read, else 1 (the
    // outputs written so far stay written).
    static int GetFngrInfo(qv::ByteString text, std::uint32_t* evntNo, std::int32_t* pos, std::uint8_t* gen,
                           std::uint8_t* fng, std::int8_t* cho);
    // Reads the event-number token ("w" and a number of 0 or more) off the front of text.
    static int GetFngrEvntNo(qv::ByteString& text, std::int32_t* out);
    // Reads a token equal to word and a number of 0 or more off the front of text.
    static int GetFngrParam(qv::ByteString& text, const qv::ByteString& word, std::int32_t* out);
    // Process-wide flag: some copied event carries fingering with a string number.
    static int GetFng();
    static void SetFng(int fng);

protected:
    // Before a list operation empties list (which may be a block's own list): the events whose
    // own list position is a node of it, their positions cleared. The operation gives each the
    // node it is inserted at, so that no event keeps a freed position.
    static std::unordered_set<CArticWrkEvnt*> TakeOwnPositions(EvntList* list);
};
