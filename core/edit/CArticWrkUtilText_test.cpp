/*
 * Checks how the editing toolkit turns events into text and reads text back: status words,
 * parameter words, quoted meta strings, event list descriptions and fingering notes. Most cases
 * are table driven and compare both the return code and the output, including what a failing call
 * leaves in its output arguments. The status tests also read the message list of CArticErr, which
 * is shared static state, so they clear it before use and delete it at the end.
 */
#include "edit/CArticWrkUtil.h"

#include "base/Texts.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Collects the words of one event into a plain vector so that a row can be compared with ==. The
// list is new on each call, so words of an earlier row can't leak in, and a failing return code is
// reported without ending the test.
std::vector<std::string> Params(CArticWrkEvnt& e)
{
    qv::StringList words;
    EXPECT_EQ(CArticWrkUtil::GetEvntParam(&e, words), 0);
    return std::vector<std::string>(words.begin(), words.end());
}

} // namespace

TEST(CArticWrkUtilText, StatusWordsBothWays)
{
    struct Case {
        std::uint8_t status, metaType;
        const char* word;
    };
    // The meta type counts only beside status 0xFF; the channel and parameter statuses are paired
    // with type 0, and that 0 is also what reading the word back must deliver.
    const Case cases[] = {
        {0xFF, 0x58, "Beat"},        {0xFF, 0x59, "Meter"},    {0xFF, 0x51, "Tempo"},
        {0xFF, 0x2F, "End"},         {0xFF, 0x01, "Text"},     {0xFF, 0x02, "Copyright"},
        {0xFF, 0x03, "SeqName"},     {0xFF, 0x04, "InstName"}, {0xFF, 0x05, "Lyric"},
        {0xFF, 0x06, "Maker"},       {0xFF, 0x07, "CuePoint"}, {0xFF, 0x54, "SMPTEOffset"},
        {0xFF, 0x7F, "SysEx"},       {0xFF, 0x20, "ChPref"},   {0x90, 0, "Note"},
        {0xA0, 0, "PolyAfter"},      {0xB0, 0, "Cc"},          {0xC0, 0, "PrgChng"},
        {0xD0, 0, "AfterTouch"},     {0xE0, 0, "Pb"},          {0x10, 0, "NRPN"},
        {0x20, 0, "RPN"},            {0x30, 0, "VCE"},
    };
    CArticErr::Clear();
    for (const Case& c : cases) {
        qv::ByteString word;
        EXPECT_EQ(CArticWrkUtil::GetEvntStatus(c.status, c.metaType, word), 0) << c.word;
        EXPECT_EQ(word, c.word);
        // The start values differ from what the rows expect, so an output left unwritten shows up.
        // 0xEE matters for "Note" and the like, where the reader must store 0 as the meta type and
        // not merely skip it.
        std::uint8_t status = 0, meta = 0xEE;
        EXPECT_EQ(CArticWrkUtil::GetEvntStatus(qv::ByteString(c.word), &status, &meta), 0) << c.word;
        EXPECT_EQ(status, c.status) << c.word;
        EXPECT_EQ(meta, c.metaType) << c.word;
    }
    qv::ByteString word;
    // A meta type without a word of its own still succeeds with the general word "META". The type
    // is lost there, and the next test shows that "META" can't be read back.
    EXPECT_EQ(CArticWrkUtil::GetEvntStatus(0xFF, 0x21, word), 0);
    EXPECT_EQ(word, "META");
    EXPECT_EQ(CArticWrkUtil::GetEvntStatus(0xF0, 0, word), 0);
    EXPECT_EQ(word, "SysEx");  // and "SysEx" reads back as the meta event (above)
    // The fallback to "META" counts as normal too: nothing up to here may have recorded a message.
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    CArticErr::Delete();
}

TEST(CArticWrkUtilText, StatusWithoutWordIsRecorded)
{
    struct Case {
        std::uint8_t status, metaType;
        std::string detail;
    };
    const std::string label = qv::txt::kWrkUtilStatusLabel;
    const std::string meta = qv::txt::kWrkUtilMetaTypeLabel;
    // Each row misses for its own reason: meta type 0 gets no "META" fallback, 0x91 shows that the
    // whole byte is compared and not just its upper half, 0x80 has no word, and the last two pair
    // a known status with a meta type other than 0. The detail text carries both bytes as two
    // lower-case hex digits, with "0x" before the status alone.
    const Case cases[] = {
        {0xFF, 0x00, label + "0xff" + meta + "00"},
        {0x91, 0x00, label + "0x91" + meta + "00"},
        {0x80, 0x00, label + "0x80" + meta + "00"},
        {0xB0, 0x01, label + "0xb0" + meta + "01"},
        {0xF0, 0x7F, label + "0xf0" + meta + "7f"},
    };
    CArticErr::Clear();
    for (const Case& c : cases) {
        // A refused status must leave the caller's word as it was.
        qv::ByteString word = "keep";
        EXPECT_EQ(CArticWrkUtil::GetEvntStatus(c.status, c.metaType, word), 1);
        EXPECT_EQ(word, "keep");
        std::uint8_t kind = 0;
        qv::ByteString text, cls, func, detail;
        // The list is not cleared between rows, so what is read here has to be the message that
        // this row's call has just recorded.
        CArticErr::Get(kind, text, cls, func, detail);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(text, qv::txt::kWrkUtilUnknownStatus);
        EXPECT_EQ(cls, "CArticWrkUtil");
        EXPECT_EQ(func, "GetEvntStatus");
        EXPECT_EQ(detail, c.detail);
    }
    // Reading a word is case sensitive, and "META" is a word for output only. A miss leaves the
    // status at its start value, accepts a null meta type pointer and records the word itself
    // after the label.
    for (const char* w : {"sysex", "META", ""}) {
        std::uint8_t status = 1;
        EXPECT_EQ(CArticWrkUtil::GetEvntStatus(qv::ByteString(w), &status, nullptr), 1) << w;
        EXPECT_EQ(status, 1);
        qv::ByteString text, cls, func, detail;
        CArticErr::Get(text, cls, func, detail);
        EXPECT_EQ(detail, label + w);
    }
    CArticErr::Delete();
}

TEST(CArticWrkUtilText, ParameterWords)
{
    struct Case {
        std::uint8_t status, metaType, d1, d2, d3, d4;
        std::int64_t gate;
        std::vector<std::uint8_t> data;
        std::vector<std::string> words;
    };
    // Key names count octaves from -2, so 0 is C-2 and 60 is C3. Pitch bend is d1 + 128 * d2 -
    // 8192: 0 and 64 give 0, 127 and 127 give 8191. A meter gives the ticks of one beat before the
    // beat count: {6, 3} is 6/8, and 1920 / 2^3 = 240. The key signature byte is signed, so 0xFD
    // is -3, and the tempo bytes run from high to low. Quotes inside a text are not escaped, and
    // an empty text gives no word at all, not a pair of quotes.
    const Case cases[] = {
        {0x90, 0, 60, 100, 0, 0, 480, {}, {"C3", "480", "100"}},
        {0x90, 0, 61, 1, 0, 0, -5, {}, {"C#3", "-5", "1"}},
        {0xA0, 0, 0, 30, 0, 0, 0, {}, {"C-2", "30"}},
        {0xB0, 0, 11, 127, 0, 0, 0, {}, {"11", "127"}},
        {0xC0, 0, 5, 0, 0, 0, 0, {}, {"5"}},
        {0xD0, 0, 64, 0, 0, 0, 0, {}, {"64"}},
        {0xE0, 0, 0, 64, 0, 0, 0, {}, {"0"}},
        {0xE0, 0, 0, 0, 0, 0, 0, {}, {"-8192"}},
        {0xE0, 0, 127, 127, 0, 0, 0, {}, {"8191"}},
        {0x20, 0, 0, 0, 12, 0, 0, {}, {"0", "0", "12", "0"}},
        {0x10, 0, 1, 8, 64, 3, 0, {}, {"1", "8", "64", "3"}},
        {0x30, 0, 1, 2, 3, 4, 0, {}, {"1", "2", "3"}},
        {0xFF, 0x58, 0, 0, 0, 0, 0, {6, 3, 12, 8}, {"240", "6"}},
        {0xFF, 0x58, 0, 0, 0, 0, 0, {3, 2, 24, 8}, {"480", "3"}},
        {0xFF, 0x59, 0, 0, 0, 0, 0, {0xFD, 0}, {"-3"}},
        {0xFF, 0x51, 0, 0, 0, 0, 0, {0x07, 0xA1, 0x20}, {"500000"}},
        {0xFF, 0x01, 0, 0, 0, 0, 0, {'E', 'O', 'D'}, {"\"EOD\""}},
        {0xFF, 0x05, 0, 0, 0, 0, 0, {'a', '"', 'b'}, {"\"a\"b\""}},
        {0xFF, 0x01, 0, 0, 0, 0, 0, {}, {}},
        {0xFF, 0x2F, 0, 0, 0, 0, 0, {}, {}},
        {0xFF, 0x7F, 0, 0, 0, 0, 0, {1, 2}, {}},
        {0xFF, 0x33, 0, 0, 0, 0, 0, {1}, {}},
        {0xF0, 0, 0, 0, 0, 0, 0, {0x43, 0x10}, {}},
    };
    for (const Case& c : cases) {
        CArticWrkEvnt e;
        e.SetStatus(c.status);
        e.SetPost1(c.d1);
        e.SetPost2(c.d2);
        e.SetPost3(c.d3);
        e.SetPost4(c.d4);
        e.SetGateTime(c.gate);
        // Rows without data leave the event with no data set, which is the state the empty text
        // row is meant to reach.
        if (!c.data.empty()) e.SetSys(c.data.data(), static_cast<std::uint32_t>(c.data.size()));
        e.SetMetaType(c.metaType);
        EXPECT_EQ(Params(e), c.words) << std::hex << int(c.status) << "/" << int(c.metaType);
    }

    qv::StringList words;
    // A null event counts as success without words, unlike the note-off below, whose status has no
    // word and gives 1.
    EXPECT_EQ(CArticWrkUtil::GetEvntParam(nullptr, words), 0);
    EXPECT_TRUE(words.IsEmpty());
    CArticErr::Clear();
    CArticWrkEvnt off;
    off.SetStatus(0x80);
    EXPECT_EQ(CArticWrkUtil::GetEvntParam(&off, words), 1);
    EXPECT_TRUE(words.IsEmpty());
    CArticErr::Delete();
}

TEST(CArticWrkUtilText, MetaStringAndEventLists)
{
    // A fresh record carries no data, and the conversion then leaves the target alone instead of
    // writing empty quotes.
    _WRK_EVNT rec;
    qv::ByteString text = "unchanged";
    CArticWrkUtil::ConvMetaString(rec, text);
    EXPECT_EQ(text, "unchanged");
    std::uint8_t bytes[] = {'h', 'i'};
    // The record points into a local array, so it must neither free the bytes nor outlive them.
    rec.Data = bytes;
    rec.Length = 2;
    CArticWrkUtil::ConvMetaString(rec, text);
    EXPECT_EQ(text, "\"hi\"");

    CArticWrk wrk;
    CArticWrkTrk* trk = wrk.NewTrk(0);
    CArticWrkBlk* blk = trk->NewBlk();
    // The numbers 12 and 15 differ from the events' positions in the block, so the text below
    // proves that it prints event numbers.
    auto* a = new CArticWrkEvnt(blk, 12);
    auto* b = new CArticWrkEvnt(blk, 15);
    blk->AddTail(a, 1);
    blk->AddTail(b, 1);
    // Belongs to no block of the song, so no number can be found for it.
    CArticWrkEvnt stranger;

    CArticWrkUtil::EvntList list;
    // The text is replaced on each call, not appended to: "hi" from above is gone.
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, &list, text), 0);
    EXPECT_EQ(text, "0{}");
    list.AddTail(a);
    list.AddTail(b);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, &list, text), 0);
    EXPECT_EQ(text, "2{:w12,:w15}");
    list.RemoveAll();
    list.AddTail(&stranger);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, &list, text), 0);
    EXPECT_EQ(text, "1{:w??}");
    // The list now holds a null, the stranger and a. The leading count includes the null, but the
    // null gets no entry, hence 3 with two entries.
    list.AddHead(nullptr);
    list.AddTail(a);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, &list, text), 0);
    EXPECT_EQ(text, "3{:w??,:w12}");
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(nullptr, &list, text), 1);
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, nullptr, text), 1);
}

TEST(CArticWrkUtilText, FingeringTexts)
{
    const std::string pos = qv::txt::kFngrPosWord, gen = qv::txt::kFngrGenWord, fng = qv::txt::kFngrFngWord,
                      fret = qv::txt::kFngrFretWord, cho = qv::txt::kFngrChoWord;
    struct Case {
        std::string text;
        int result;
        std::uint32_t no;
        std::int32_t pos;
        int gen, fng, cho;  // values left at their start (99) were not written
    };
    // The fret has to be present and readable although no output argument receives it.
    const std::string full = "w12:0[" + pos + ":5," + gen + ":2," + fng + ":1," + fret + ":7," + cho + ":0]";
    // Fields are read in a fixed order and stored as soon as they are read, so a failure keeps the
    // values before it: without a fret, position 5, 2 and 1 are delivered but the last value stays
    // 99. Numbers may be hexadecimal, so 0x1F is 31. Values are cut to the width of their output:
    // 258 becomes 2 in eight unsigned bits, and 255 becomes -1 in eight signed bits. Text after
    // the closing bracket is ignored.
    const Case cases[] = {
        {full, 0, 12, 5, 2, 1, 0},
        {full + "trailing", 0, 12, 5, 2, 1, 0},
        {"w0x1F::9[[" + pos + ":300," + gen + ":258," + fng + ":3," + fret + ":0," + cho + ":255]", 0, 31, 300, 2, 3,
         -1},
        {"", 1, 99, 99, 99, 99, 99},
        {"x12:0[" + pos + ":5]", 1, 99, 99, 99, 99, 99},
        {"w-1:0[" + pos + ":5]", 1, 99, 99, 99, 99, 99},
        {"w1a:0[" + pos + ":5]", 1, 99, 99, 99, 99, 99},
        {"w7:0[" + gen + ":5]", 1, 7, 99, 99, 99, 99},
        {"w7:0[" + pos + ":-5]", 1, 7, 99, 99, 99, 99},
        {"w7:0[" + pos + ":5," + gen + ":2," + fng + ":1," + cho + ":0]", 1, 7, 5, 2, 1, 99},
        {"w7:0[" + pos + ":5," + gen + ":2," + fng + ":1," + fret + ":x," + cho + ":0]", 1, 7, 5, 2, 1, 99},
        {"w7:0[" + pos + ":5," + gen, 1, 7, 5, 99, 99, 99},
    };
    for (const Case& c : cases) {
        std::uint32_t no = 99;
        std::int32_t p = 99;
        std::uint8_t g = 99, f = 99;
        std::int8_t ch = 99;
        EXPECT_EQ(CArticWrkUtil::GetFngrInfo(c.text, &no, &p, &g, &f, &ch), c.result) << c.text;
        EXPECT_EQ(no, c.no) << c.text;
        EXPECT_EQ(p, c.pos) << c.text;
        EXPECT_EQ(g, c.gen) << c.text;
        EXPECT_EQ(f, c.fng) << c.text;
        EXPECT_EQ(ch, c.cho) << c.text;
    }

    // Both helpers remove what they have read from the front of the text, which lets calls follow
    // one another along one string.
    qv::ByteString text = "w5:rest";
    std::int32_t v = 0;
    EXPECT_EQ(CArticWrkUtil::GetFngrEvntNo(text, &v), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(text, ":rest");
    // The leading comma is skipped, while the one after the value stays for the next read.
    text = "," + pos + ":8,next";
    EXPECT_EQ(CArticWrkUtil::GetFngrParam(text, pos, &v), 0);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(text, ",next");
}

TEST(CArticWrkUtilText, FingeringFlag)
{
    // The flag is static and outlives the test, so 0 is set last and later tests in the same
    // process find it off.
    CArticWrkUtil::SetFng(1);
    EXPECT_EQ(CArticWrkUtil::GetFng(), 1);
    CArticWrkUtil::SetFng(0);
    EXPECT_EQ(CArticWrkUtil::GetFng(), 0);
}
