// The engine's collection of static services.
//
// Random numbers for the rules and ornaments, range-limited narrowing of parsed numbers,
// white-key and black-key stepping, diatonic neighbours in a key, the byte layouts of the
// time-signature ("Beat"), key-signature ("Meter") and tempo meta bodies, default controller
// and packed-parameter values, parameter-change system-exclusive messages, note names,
// measure-position texts, the library folder of the phrase files, text-file loading and the
// document registry. Used by the work model, the text readers and writers, the editing toolkit
// and the rule engine. Never instantiated: every operation is static.
//
// Process-wide state: the library folder and the document registry. The random generator's
// state belongs to the calling thread (1 on a thread never seeded).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/MessageSink.h"
#include "base/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CExString;
struct tagMPEVENT;

class CArticUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticUtil)

public:
    CArticUtil() = delete;

    // Random numbers: s = s * 214013 + 2531011, r = (s >> 16) & 0x7FFF.
    static void InitRand();                       // seeds the thread with the time in seconds
    static double Rand1();                        // [-1, 1]
    static double Rand2();                        // r / 32768
    // The state n draws of any of them leave (a number each), without drawing.
    static void SkipRand(std::uint64_t n);
    static double Rand3(double low, double high);  // [low, high]; low without a draw when high <= low
    // The calling thread's generator state (tests use these to repeat a sequence).
    static void SetRandState(std::uint32_t state);
    static std::uint32_t GetRandState();

    // Narrowing: 0 and the value stored when it fits, else 1 and the target untouched
    // (LimitWord stores the low 16 bits also when it returns 1).
    static int LimitULong(std::int32_t value, std::uint32_t* target);  // 0 and above
    static int LimitDWORD(std::int32_t value, std::uint32_t* target);  // 0 and above
    static int LimitShort(std::int32_t value, std::int16_t* target);   // -32768..32767
    static int LimitWord(std::int32_t value, std::uint16_t* target);   // 0..65535
    static int LimitChar(std::int32_t value, std::int8_t* target);     // -128..127
    static int LimitByte(std::int32_t value, std::uint8_t* target);    // 0..255

    // Keys: 1 and the note written, or 0 and the output untouched.
    static int IsWhiteNote(std::uint8_t note);
    static int GetNextWhiteNote(std::uint8_t whiteNote, std::uint8_t* out);
    static int GetPrevWhiteNote(std::uint8_t whiteNote, std::uint8_t* out);
    static int GetNextBlackNote(std::uint8_t blackNote, std::uint8_t* out);
    static int GetPrevBlackNote(std::uint8_t blackNote, std::uint8_t* out);
    static int GetNextWhiteNoteByBlackNote(std::uint8_t note, std::uint8_t* out);
    static int GetPrevWhiteNoteByBlackNote(std::uint8_t note, std::uint8_t* out);
    static int GetNextBlackNoteByWhiteNote(std::uint8_t note, std::uint8_t* out);
    static int GetPrevBlackNoteByWhiteNote(std::uint8_t note, std::uint8_t* out);
    // Scale neighbours of a note in the major scale of a key signature (sharps positive):
    // the alteration (-2..2) is taken off first; each neighbour plus its offset, clamped to
    // 0..127, is written. 0 (nothing written) when the note is not a scale degree.
    static int GetDia1Note(std::uint8_t note, std::int8_t key, std::int8_t temp, std::int8_t upShift,
                           std::int8_t downShift, std::uint8_t* up, std::uint8_t* down);
    // Pitch class of a chord-root byte (letter in the low four bits, accidental in bits 4-6);
    // 0 for an invalid byte.
    static int GetNoteFromChord(std::uint8_t root);

    // Time-signature body: numerator, denominator as a power of two, beat length / 20, 8.
    static std::uint32_t SetBeat(std::uint8_t* data, std::uint8_t numerator, std::uint8_t denominator,
                                 std::uint32_t beatLength);  // -> 4
    static void GetBeat(const std::uint8_t* body, std::uint8_t* numerator, std::uint8_t* denominator,
                        std::uint32_t* beatLength);
    // Denominator of a beat length (the body is not read): 60 -> 32, 120 -> 16, 240 -> 8,
    // 960 -> 2, any other -> 4.
    static std::uint8_t GetBunbo(const std::uint8_t* body, std::uint32_t beatLength);

    // Key-signature body: signed sharps (flats negative), mode (0 major, 1 minor).
    static std::uint32_t SetMeter(std::uint8_t* data, std::int8_t sharpsFlats, std::uint8_t mode);  // -> 2
    static void GetMeter(const std::uint8_t* body, std::int8_t* sharpsFlats, std::uint8_t* mode);
    static void GetDefaultMeter(std::int8_t* sharpsFlats, std::uint8_t* mode);  // 0, 0

    // Tempo body: microseconds per quarter note, 3 bytes big-endian, limited to 1..0xFFFFFF.
    static std::uint32_t SetTempo(std::uint8_t* data, std::uint32_t microseconds);  // -> 3
    static void GetTempo(const std::uint8_t* body, std::uint32_t* microseconds);
    static std::uint32_t GetDefaultTempo();  // 500000
    // The same in beats per minute of a beat of beatLength ticks (480 = quarter note).
    // A zero beat length or bpm writes the default tempo; reading a zero body or with a zero
    // beat length gives 120.
    static std::uint32_t SetTempo(std::uint8_t* data, std::uint16_t beatLength, std::uint16_t bpm);  // -> 3
    static void GetTempo(const std::uint8_t* body, std::uint16_t beatLength, std::uint16_t* bpm);
    static void GetDefaultTempo(std::uint16_t* beatLength, std::uint16_t* bpm);  // 480, 120

    // A task-memory copy of the data becomes the record's data block (the record owns it);
    // the second form puts the meta type byte first. 0 on success; 1, doing nothing, for a
    // null record or data, a zero length or a failed allocation.
    static int SetMeta(tagMPEVENT* event, std::uint32_t length, const std::uint8_t* data);
    static int SetMeta(tagMPEVENT* event, std::uint8_t type, std::uint32_t length, const std::uint8_t* data);

    // Value of a controller before any control change.
    static std::uint8_t GetDefaultContVal(std::uint8_t controller);
    // Value of a packed parameter (kind 16: NRPN) before any change.
    static std::uint8_t GetDefaultPackedVal(std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb);

    // System-parameter change message 43 10 4C 00 00 low data F7 (status F0 apart). Returns
    // its length, or 0 (nothing allocated, outputs untouched) for an address not accepted.
    static std::uint32_t SetSysExParam(std::unique_ptr<std::uint8_t[]>* body, std::uint8_t* status,
                                       std::uint8_t adrsHigh, std::uint8_t adrsMid, std::uint8_t adrsLow,
                                       std::int32_t value);
    // Parameter-change message 43 10 model a1 a2 a3 data F7 from hex texts (2, 6 and an even
    // number of at least 2 digits). Returns its length, or 0 for a malformed text.
    static std::uint32_t SetSysExParam(std::unique_ptr<std::uint8_t[]>* body, std::uint8_t* status,
                                       const qv::ByteString& model, const qv::ByteString& adrs,
                                       const qv::ByteString& data);
    // Address and value of a system-parameter message body (after F0). Nothing without value.
    static void GetSysExParam(const std::uint8_t* message, std::uint32_t length, std::uint8_t* adrsHigh,
                              std::uint8_t* adrsMid, std::uint8_t* adrsLow, std::int32_t* value);

    // Note name: 60 -> "C3" (flag set) or "C3(060)" (flag 0); "" outside 0..127.
    static qv::ByteString ConvValueToNote(int note, int flag);
    // A number (strtol radix 0) clamped into lower..upper, or a note name (not clamped).
    // 1 when a value was written.
    static int ConvNoteToValue(const qv::ByteString& text, int* value, int upper, int lower);

    // "measure/beat/tick": 0 when all three were read (each non-negative), else 1.
    static int GetMeas(const CExString& text, std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick);

    // Double quotes around a text: EraseDQ 0 when removed, 1 when the text was not quoted.
    static int EraseDQ(CExString& text);
    static int AddDQ(CExString& text);

    // Appends copies of the source lines to the target (emptied first when flag != 0); 0.
    static int AddTailStr(const qv::StringList& source, qv::StringList& target, int flag);
    // Reads a text file's lines into list (emptied first): 0 when the file exists, 1 when not.
    static int LoadStrFile(const qv::ByteString& path, qv::StringList& list);

    // The process-wide library folder of the phrase files.
    static void SetLibPath(const char* folder);
    static qv::ByteString GetLibPath();
    // A name with a drive ("c:x.mid") or beginning with "/" unchanged; otherwise folder + "\"
    // (when needed) + name.
    static qv::ByteString GetLibFullPath(const qv::ByteString& name);
    // The existing file a path names, whatever the letter case of its library part: the path
    // itself, else its part below the library folder matched without regard to case, else its
    // file name matched so in its own folder. 0 with found set, 1 when there is none.
    static int FindLibFile(const qv::ByteString& path, qv::ByteString* found);

    // Wide text to CP932, at most kMultiByteMax bytes, never cutting a two-byte character;
    // "" for null.
    static constexpr std::size_t kMultiByteMax = 260;
    static qv::ByteString GetMultiByteString(const wchar_t* text);
    // CP932 to wide text into buffer: at most capacity - 1 characters, always terminated.
    static void SetMultiByteString(const qv::ByteString& text, wchar_t* buffer,
                                   std::size_t capacity = kMultiByteMax + 1);

    // Hands one pending window message to the platform (there are none here). In line: the
    // rule loop calls it for every note and set.
    static void YieldMessage() { qv::MessageSink::PumpMessage(); }

    // Document registry: (document, window) pairs.
    static void AddDocument(void* document, void* window);
    static void RemoveDocument(void* document);
    static int IsDocument(void* document);
    static void* GetProc(void* document, void** window);
    static int GetDocumentCount();
};
