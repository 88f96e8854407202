// Event words, parameter words and fingering texts.
#include "work/CArticWrkPrim.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// One row pairs a word with the two bytes that identify an event; metaType is 0 in the rows whose
// status is not 0xFF.
struct EvntWord {
    const char* word;
    std::uint8_t status;
    std::uint8_t metaType;
};

// Word -> status order: the first match decides ("SysEx" reads as the meta type 0x7F).
constexpr EvntWord kWords[] = {
    {"Beat", 0xFF, 0x58},      {"Meter", 0xFF, 0x59},     {"Tempo", 0xFF, 0x51},
    {"End", 0xFF, 0x2F},       {"Text", 0xFF, 0x01},      {"Copyright", 0xFF, 0x02},
    {"SeqName", 0xFF, 0x03},   {"InstName", 0xFF, 0x04},  {"Lyric", 0xFF, 0x05},
    {"Maker", 0xFF, 0x06},     {"CuePoint", 0xFF, 0x07},  {"SMPTEOffset", 0xFF, 0x54},
    {"SysEx", 0xFF, 0x7F},     {"ChPref", 0xFF, 0x20},    {"Note", 0x90, 0},
    {"Cc", 0xB0, 0},           {"Pb", 0xE0, 0},           {"NRPN", 0x10, 0},
    {"RPN", 0x20, 0},          {"VCE", 0x30, 0},          {"PolyAfter", 0xA0, 0},
    {"PrgChng", 0xC0, 0},      {"AfterTouch", 0xD0, 0},
};

const char* const kFngrDelims = ":[],";

// Both GetEvntStatus overloads report through here, so a failed lookup names the same class and
// function whichever direction it ran in.
void RecordStatusError(const qv::ByteString& detail)
{
    CArticErr::Set(qv::txt::kWrkUtilUnknownStatus, "CArticWrkUtil", "GetEvntStatus", detail);
}

qv::ByteString Number(std::int32_t v)
{
    CExString s;
    s.SetLong(v, 10);
    return s;
}

// The event's data padded with zeros to four bytes; false when it has none.
bool ReadBody(const CArticWrkEvnt* e, std::uint8_t (&body)[4])
{
    std::uint8_t* data = nullptr;
    std::uint32_t len = e->GetSys(&data);
    // Zeroed ahead of the test, so a two-byte body such as 07 A1 decodes as 07 A1 00 00 and the
    // array is defined even when false is returned.
    std::fill(std::begin(body), std::end(body), std::uint8_t{0});
    if (!data || len == 0) return false;
    // Longer data is cut to its first four bytes.
    std::memcpy(body, data, std::min<std::uint32_t>(len, sizeof body));
    return true;
}

// A whole token read as strtol (radix 0) does: a number of 0 or more.
bool ReadWhole(const qv::ByteString& text, std::int32_t* out)
{
    const char* end = nullptr;
    std::int32_t v = qv::Numbers::StrToL(text.c_str(), &end, 0);
    // Anything left after the digits refuses the token, and *out then keeps its old value. With
    // radix 0, "0x10" gives 16 and "010" gives 8. An empty text would read as 0, which is why
    // GetFngrParam tests for emptiness itself.
    if (*end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

qv::ByteString NextToken(qv::ByteString& text)
{
    // The copy is what gets split, because GetToken is also handed text itself to update; repeated
    // calls thus move through the fields.
    CExString src(text);
    return src.GetToken(text, kFngrDelims);
}

} // namespace

// Looks the word up from the two bytes; returns 1 with an error recorded, and word untouched, when
// they name nothing. A 0xFF status needs a nonzero meta type, any other status needs a zero one.
// Statuses are compared whole, so 0x90 is "Note" but 0x91 is unknown.
int CArticWrkPrim::GetEvntStatus(std::uint8_t status, std::uint8_t metaType, qv::ByteString& word)
{
    const char* found = nullptr;
    if (status == 0xFF) {
        if (metaType != 0) {
            // Stands for a nonzero meta type that has no row; a matching row replaces it.
            found = "META";
            for (const EvntWord& w : kWords)
                if (w.status == 0xFF && w.metaType == metaType) found = w.word;
        }
    } else if (metaType == 0) {
        if (status == 0xF0) {
            // Handled apart from the table, whose "SysEx" row is 0xFF/0x7F. The two directions
            // therefore differ: 0xF0 gives "SysEx", but "SysEx" gives 0xFF with 0x7F.
            found = "SysEx";
        } else {
            for (const EvntWord& w : kWords)
                if (w.status == status && w.status != 0xFF) found = w.word;
        }
    }
    if (!found) {
        RecordStatusError(qv::ByteString(qv::txt::kWrkUtilStatusLabel) + qv::Format("0x%02x", status) +
                          qv::txt::kWrkUtilMetaTypeLabel + qv::Format("%02x", metaType));
        return 1;
    }
    word = found;
    return 0;
}

// The comparison is exact, and "META" has no row, so that word cannot be turned back into bytes.
// Either output may be null; on failure neither is written.
int CArticWrkPrim::GetEvntStatus(const qv::ByteString& word, std::uint8_t* status, std::uint8_t* metaType)
{
    for (const EvntWord& w : kWords) {
        if (word == w.word) {
            if (status) *status = w.status;
            if (metaType) *metaType = w.metaType;
            return 0;
        }
    }
    RecordStatusError(qv::txt::kWrkUtilStatusLabel + word);
    return 1;
}

// Appends to words without clearing it, in an order fixed for each kind of event. A null event
// adds nothing and counts as success; an event without a word returns the lookup's error before
// anything is added.
int CArticWrkPrim::GetEvntParam(CArticWrkEvnt* e, qv::StringList& words)
{
    if (!e) return 0;
    qv::ByteString word;
    if (int r = GetEvntStatus(e->GetStatus(), e->GetMetaType(), word)) return r;
    const int d1 = e->GetPost1(), d2 = e->GetPost2(), d3 = e->GetPost3(), d4 = e->GetPost4();
    std::uint8_t body[4];
    const bool hasData = ReadBody(e, body);

    if (word == "Beat") {
        // Without a body there is nothing to spell.
        if (hasData) {
            std::uint8_t num = 0, den = 4;
            std::uint32_t beatLen = 0;
            CArticUtil::GetBeat(body, &num, &den, &beatLen);
            // Turns the denominator into a beat length at 1920 ticks per whole note: 4 gives 480
            // and 8 gives 240. The 0.5 rounds, as the cast cuts off the fraction.
            words.AddTail(Number(static_cast<std::int32_t>(1920.0 / den + 0.5)));
            words.AddTail(Number(num));
        }
    } else if (word == "Meter") {
        if (hasData) {
            std::int8_t sf = 0;
            std::uint8_t mode = 0;
            CArticUtil::GetMeter(body, &sf, &mode);
            // The mode is decoded too, but only the signed sf value becomes a word.
            words.AddTail(Number(sf));
        }
    } else if (word == "Tempo") {
        if (hasData) {
            std::uint32_t us = 0;
            CArticUtil::GetTempo(body, &us);
            words.AddTail(Number(static_cast<std::int32_t>(us)));
        }
    } else if (word == "Text" || word == "Copyright" || word == "SeqName" || word == "InstName" ||
               word == "Lyric" || word == "Maker" || word == "ChPref") {
        if (hasData) {
            _WRK_EVNT rec;
            e->Get(rec);
            qv::ByteString text;
            ConvMetaString(rec, text);
            words.AddTail(text);
        }
    } else if (word == "Note") {
        words.AddTail(CArticUtil::ConvValueToNote(d1, 1));
        // The gate time goes between the note name and d2, so a reader of the words must not
        // expect d1 and d2 side by side.
        words.AddTail(Number(static_cast<std::int32_t>(e->GetGateTime())));
        words.AddTail(Number(d2));
    } else if (word == "PolyAfter") {
        words.AddTail(CArticUtil::ConvValueToNote(d1, 1));
        words.AddTail(Number(d2));
    } else if (word == "Cc") {
        words.AddTail(Number(d1));
        words.AddTail(Number(d2));
    } else if (word == "PrgChng" || word == "AfterTouch") {
        words.AddTail(Number(d1));
    } else if (word == "Pb") {
        // Joins two 7-bit halves, d2 the upper one, and shifts the centre to 0: d2 = 64, d1 = 0
        // gives 0, both 0 gives -8192 and both 127 gives 8191.
        words.AddTail(Number((d2 - 64) * 128 + (d1 & 0x7F)));
    } else if (word == "NRPN" || word == "RPN") {
        for (int d : {d1, d2, d3, d4}) words.AddTail(Number(d));
    } else if (word == "VCE") {
        for (int d : {d1, d2, d3}) words.AddTail(Number(d));
    }
    // "End", "CuePoint", "SMPTEOffset", "SysEx" and "META" have no parameter words.
    return 0;
}

void CArticWrkPrim::ConvMetaString(const _WRK_EVNT& rec, qv::ByteString& text)
{
    // An empty record leaves text as the caller had it, not as a pair of quotes.
    if (!rec.Data || rec.Length == 0) return;
    text = "\"";
    // Appended by length, since the data need not end in a zero byte and may contain one.
    text.append(reinterpret_cast<const char*>(rec.Data), rec.Length);
    text += "\"";
}

int CArticWrkPrim::GetWrkEvntListParam(CArticWrk* wrk, EvntList* list, qv::ByteString& text)
{
    if (!wrk || !list) return 1;
    qv::ByteString items;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (!items.empty()) items += ",";
        items += wrk->IsEvntPos(e) ? qv::Format(":w%u", e->GetEvntNo()) : qv::ByteString(":w??");
    }
    text = qv::Format("%d{", list->GetCount()) + items + "}";
    return 0;
}

// Reads a token such as "w12" as 12. The token is consumed from text even when it is refused.
int CArticWrkPrim::GetFngrEvntNo(qv::ByteString& text, std::int32_t* out)
{
    qv::ByteString token = NextToken(text);
    if (token.empty() || token[0] != 'w') return 1;
    std::int32_t v = 0;
    if (!ReadWhole(token.substr(1), &v)) return 1;
    if (out) *out = v;
    return 0;
}

// Takes two tokens, the expected word and its value; a wrong word fails after only the first has
// been consumed.
int CArticWrkPrim::GetFngrParam(qv::ByteString& text, const qv::ByteString& word, std::int32_t* out)
{
    if (NextToken(text) != word) return 1;
    qv::ByteString value = NextToken(text);
    std::int32_t v = 0;
    if (value.empty() || !ReadWhole(value, &v)) return 1;
    if (out) *out = v;
    return 0;
}

// Reads the fields in one fixed order, so a missing or swapped field fails the whole text. The
// text is taken by value, because the helpers eat it token by token. Outputs may be null and are
// written as they are read: after a return of 1, those before the failing field are already
// changed.
int CArticWrkPrim::GetFngrInfo(qv::ByteString text, std::uint32_t* evntNo, std::int32_t* pos, std::uint8_t* gen,
                               std::uint8_t* fng, std::int8_t* cho)
{
    if (text.empty()) return 1;
    std::int32_t v = 0;
    if (GetFngrEvntNo(text, &v)) return 1;
    if (evntNo) *evntNo = static_cast<std::uint32_t>(v);
    NextToken(text);  // the field after the event number is not read
    if (GetFngrParam(text, qv::txt::kFngrPosWord, &v)) return 1;
    if (pos) *pos = v;
    if (GetFngrParam(text, qv::txt::kFngrGenWord, &v)) return 1;
    if (gen) *gen = static_cast<std::uint8_t>(v & 0xFF);
    if (GetFngrParam(text, qv::txt::kFngrFngWord, &v)) return 1;
    if (fng) *fng = static_cast<std::uint8_t>(v & 0xFF);
    // This field must be present and valid, but its number is dropped: the next call overwrites v.
    if (GetFngrParam(text, qv::txt::kFngrFretWord, &v)) return 1;
    if (GetFngrParam(text, qv::txt::kFngrChoWord, &v)) return 1;
    // ReadWhole refuses negative numbers, so a negative value can only arrive as its byte: 255
    // becomes -1.
    if (cho) *cho = static_cast<std::int8_t>(v & 0xFF);
    return 0;
}
