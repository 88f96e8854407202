// Reads the arguments of one expression line, one after the other, off the front of its
// argument text.
//
// The class loaders of CArticLoadMgr combine these readers in the order of their class's text
// form: the target list, arguments under the comma rule (converted only when a "," follows,
// otherwise passed over with the field left as it was), arguments read whatever follows, the
// last argument and text arguments. Each reader returns false to refuse the line. Numbers are
// decimal with nothing after them (an empty token reads as 0) and range-tested by the field's
// type: uint32 0..2147483647, uint8 0..255, int8 -128..127, int16, uint16 0..65535; int32 takes
// any 32-bit value and double a real number. The reader owns the temporary target lists and
// frees them whatever the outcome; Build appends the expression to its block.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "work/CArticMeas.h"
#include "work/CExString.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

class CArticExpBlk;
class CArticLoadMgr;
class CArticWrkEvnt;

class CArticExpArgs {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    // The six standard delimiters.
    static constexpr const char* kDelims = ":,(){}";

    CArticExpArgs(CArticLoadMgr& mgr, CExString& text) : m_mgr(mgr), m_text(text) {}
    CArticExpArgs(const CArticExpArgs&) = delete;
    CArticExpArgs& operator=(const CArticExpArgs&) = delete;

    // The element count, "{" directly after it, and the items (CArticLoadMgr::LoadWrkEvntList).
    bool TargetList();
    // A new-event list: the element count, "{" directly after it, and the items, each a new
    // event registered in the model (CArticLoadMgr::LoadWrkEvntList2).
    bool NewEvntList();
    // An argument other than the last: text must remain after its token. With commaRule it is
    // converted only when a "," follows it.
    template <class T>
    bool Next(T* field, bool commaRule = true)
    {
        if (m_text.empty()) return false;
        const CExString token = m_text.GetToken(m_text, kDelims);
        if (m_text.empty()) return false;
        if (commaRule && m_text[0] != ',') return true;
        return Convert(token, field);
    }
    // The last argument, converted whatever follows it.
    template <class T>
    bool Last(T* field)
    {
        if (m_text.empty()) return false;
        return Convert(m_text.GetToken(m_text, kDelims), field);
    }
    // A text argument (text delimiters, double quotes removed) that a "," must follow.
    bool Text(qv::ByteString* field);

    // A time argument: a position (measure/beat/tick) when a "/" follows its first character,
    // else a tick 0..2147483647. Under the comma rule given stays false when no "," follows.
    struct TimeArg {
        bool given = false;
        bool isMeas = false;
        CArticMeas meas;
        std::int64_t tick = 0;
    };
    bool Time(TimeArg* field, bool last = false);

    // A hex-text argument: a token in double quotes whose inner text has exactly length
    // characters (0: an even number, at least 2); the inner text is kept. Unless last, a ","
    // must follow for it to be converted (else passed over, field unchanged).
    bool Hex(qv::ByteString* field, std::size_t length, bool last = false);

    // Creates C(blk, evntNo, values...) (no target list) and appends it to blk. 0, or 1
    // (nothing built) without block.
    template <class C, class... Values>
    int BuildPlain(CArticExpBlk* blk, std::uint32_t evntNo, const Values&... values)
    {
        if (!blk) return 1;
        auto* evnt = new (std::nothrow) C(blk, evntNo, values...);
        return Append(blk, evnt);
    }

    // Creates C(blk, evntNo, targets, values...) and appends it to blk. 0, or 1 (nothing
    // built) without block or target list.
    template <class C, class... Values>
    int Build(CArticExpBlk* blk, std::uint32_t evntNo, Values... values)
    {
        if (!blk || !m_targets) return 1;
        auto* evnt = new (std::nothrow) C(blk, evntNo, m_targets.get(), values...);
        return Append(blk, evnt);
    }

    EvntList* Targets() const { return m_targets.get(); }
    EvntList* NewEvnts() const { return m_newEvnts.get(); }

    // An event number: decimal digits only, 0..CArticWrk::kMaxEvntNo (higher numbers would
    // make the position arrays claim gigabytes).
    static bool ReadEvntNo(const CExString& digits, std::uint32_t* no);

    // Number conversions of a whole token; false when it is not a number or out of range.
    static bool Convert(const CExString& token, std::uint32_t* field);
    static bool Convert(const CExString& token, std::uint8_t* field);
    static bool Convert(const CExString& token, std::int8_t* field);
    static bool Convert(const CExString& token, std::int16_t* field);
    static bool Convert(const CExString& token, std::uint16_t* field);
    static bool Convert(const CExString& token, std::int32_t* field);
    static bool Convert(const CExString& token, double* field);

private:
    // The element count of a list and the "{" directly after it (left at the front).
    bool ListHead(std::uint32_t* count);
    // Appends evnt (taken over) to blk; 1 when it cannot be.
    static int Append(CArticExpBlk* blk, class CArticExpEvnt* evnt);

    CArticLoadMgr& m_mgr;
    CExString& m_text;
    std::unique_ptr<EvntList> m_targets;
    std::unique_ptr<EvntList> m_newEvnts;
};
