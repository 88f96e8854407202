/*
 * Static helpers for MIDI editing: random numbers, narrowing of integers, key and scale
 * arithmetic, packing and unpacking of meta and system exclusive bodies, text conversion, library
 * file lookup and a registry of open documents. Most calls depend on their arguments alone. The
 * random functions advance one generator state per thread, while the library folder and the
 * document registry are shared by all threads, each behind its own mutex. Set and Get pairs use
 * the same byte layout, so what one writes the other reads back. Return codes differ by group:
 * narrowing, SetMeta, GetMeas and FindLibFile return 0 for success, whereas the key functions and
 * ConvNoteToValue return 1.
 */
#include "work/CArticUtil.h"

#include "base/Cp932.h"
#include "base/MessageSink.h"
#include "base/Numbers.h"
#include "base/Path.h"
#include "base/TaskMemory.h"
#include "base/TextFile.h"
#include "work/CExString.h"
#include "work/MpRecords.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// ---- random generator ----

thread_local std::uint32_t tRandState = 1;

// Linear congruential step; the unsigned arithmetic wraps modulo 2^32 on purpose. Bits 16 to 30
// form the result, 0 to 32767. From the starting state 1 the next state is 2745024 and the result
// 41. A thread that never seeds starts from that same state 1.
int NextRand()
{
    tRandState = tRandState * 214013u + 2531011u;
    return static_cast<int>((tRandState >> 16) & 0x7FFF);
}

// ---- fixed tables ----

const char* const kPitchNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Indexed by note / 12, so the eleven names cover 0 to 127: note 60 has index 5 and is therefore
// C3.
const char* const kOctaveNames[11] = {"-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8"};

// Pitch classes of the major scale for the key signatures -6 (row 0) to +6 (row 12).
const int kMajorScale[13][7] = {
    {1, 3, 5, 6, 8, 10, 11},
    {0, 1, 3, 5, 6, 8, 10},
    {0, 1, 3, 5, 7, 8, 10},
    {0, 2, 3, 5, 7, 8, 10},
    {0, 2, 3, 5, 7, 9, 10},
    {0, 2, 4, 5, 7, 9, 10},
    {0, 2, 4, 5, 7, 9, 11},
    {0, 2, 4, 6, 7, 9, 11},
    {1, 2, 4, 6, 7, 9, 11},
    {1, 2, 4, 6, 8, 9, 11},
    {1, 3, 4, 6, 8, 9, 11},
    {1, 3, 4, 6, 8, 10, 11},
    {1, 3, 5, 6, 8, 10, 11},
};

bool IsBlackPitch(int pc)
{
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

int ClampNote(int n)
{
    return n < 0 ? 0 : (n > 127 ? 127 : n);
}

// ---- tempo ----

constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::uint32_t kMaxTempo = 0xFFFFFF;

// Stores the tempo in three bytes, high byte first, after forcing it into 1 to 0xFFFFFF so that it
// fits and is never zero. 500000 becomes 07 A1 20.
void WriteTempo(std::uint8_t* data, std::uint32_t us)
{
    if (us < 1) us = 1;
    if (us > kMaxTempo) us = kMaxTempo;
    data[0] = static_cast<std::uint8_t>(us >> 16);
    data[1] = static_cast<std::uint8_t>(us >> 8);
    data[2] = static_cast<std::uint8_t>(us);
}

// ---- hex texts ----

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the text as bytes of two hex digits each; false for an odd count or a bad digit.
bool ReadHexBytes(const qv::ByteString& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        // A bad digit leaves the bytes read so far in out, so callers must drop the vector when
        // the result is false.
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// ---- library folder and document registry ----

std::mutex& LibMutex()
{
    static std::mutex m;
    return m;
}

// The reference is to shared data: use it only while LibMutex is held, and copy the text before
// letting go.
qv::ByteString& LibPath()
{
    static qv::ByteString path;
    return path;
}

// One registered document and its window. Both are opaque here: the document pointer is only
// compared and the window pointer only handed back, neither is followed.
struct DocEntry {
    void* document;
    void* window;
};

std::mutex& DocMutex()
{
    static std::mutex m;
    return m;
}

// Null stands for no documents: AddDocument creates the list on first use and RemoveDocument drops
// it with the last entry. Access it only with DocMutex held.
std::unique_ptr<qv::List<DocEntry>>& Documents()
{
    static std::unique_ptr<qv::List<DocEntry>> docs;
    return docs;
}

// True when the text ends with a "\" or "/" that is not the second byte of a two-byte character.
bool EndsWithSeparator(const qv::ByteString& text)
{
    bool last = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In code page 932 a second byte may equal the backslash, as in 95 5C, so the last byte
        // alone can't be judged. Scanning from the front tells the two cases apart. A lead byte
        // with nothing after it is treated as a single byte.
        if (qv::Cp932::IsLeadByte(text[i]) && i + 1 < text.size()) {
            ++i;
            last = false;
            continue;
        }
        last = text[i] == '\\' || text[i] == '/';
    }
    return last;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Random numbers

void CArticUtil::InitRand()
{
    // Seeds the calling thread only. The clock counts whole seconds, so two seedings within one
    // second give the same sequence.
    tRandState = static_cast<std::uint32_t>(std::time(nullptr));
}

double CArticUtil::Rand1()
{
    // Shifts the draw to -16384 to 16383. The negative side has one step more than the positive,
    // so each side gets its own divisor and both ends are reached exactly: a draw of 0 gives -1,
    // 16384 gives 0 and 32767 gives 1.
    int d = NextRand() - 16384;
    if (d == -16384) return -1.0;
    if (d == 16383) return 1.0;
    if (d == 0) return 0.0;
    return d > 0 ? d / 16383.0 : d / 16384.0;
}

double CArticUtil::Rand2()
{
    // Includes 0 but stays below 1; the largest result is 32767 / 32768.
    return NextRand() / 32768.0;
}

double CArticUtil::Rand3(double low, double high)
{
    // Written as a negation so that a NaN bound is caught too. This path draws nothing, so the
    // generator state stays where it was.
    if (!(high > low)) return low;
    int r = NextRand();
    if (r == 0) return low;
    // Without this case the formula would stop 1/32768 of the range short of high.
    if (r == 32767) return high;
    return low + (high - low) * r / 32768.0;
}

void CArticUtil::SkipRand(std::uint64_t n)
{
    // n steps of s -> a s + c as one: (a, c) composed with itself by squaring.
    std::uint32_t mul = 214013u;
    std::uint32_t add = 2531011u;
    std::uint32_t accMul = 1u;
    std::uint32_t accAdd = 0u;
    // Each round handles one bit of n, with (mul, add) standing for 1, 2, 4 and so on steps, so
    // even a huge n needs at most 64 rounds. For n = 2 the first round only squares, and the
    // second takes over mul = a * a and add = c * (a + 1).
    for (; n > 0; n >>= 1) {
        if (n & 1) {
            accMul *= mul;
            accAdd = accAdd * mul + add;
        }
        // Must come before the squaring below, because it needs the multiplier of the current
        // round.
        add *= mul + 1u;
        mul *= mul;
    }
    tRandState = tRandState * accMul + accAdd;
}

void CArticUtil::SetRandState(std::uint32_t state)
{
    // Together with GetRandState this lets a caller replay a sequence, but only within the thread
    // that sets it.
    tRandState = state;
}

std::uint32_t CArticUtil::GetRandState()
{
    return tRandState;
}

// ---------------------------------------------------------------------------------------------
// Narrowing

int CArticUtil::LimitULong(std::int32_t value, std::uint32_t* target)
{
    // A refused value leaves the target as it was; the signed, char, byte and DWORD variants below
    // follow the same rule, LimitWord doesn't.
    if (!target || value < 0) return 1;
    *target = static_cast<std::uint32_t>(value);
    return 0;
}

int CArticUtil::LimitDWORD(std::int32_t value, std::uint32_t* target)
{
    if (!target || value < 0) return 1;
    *target = static_cast<std::uint32_t>(value);
    return 0;
}

int CArticUtil::LimitShort(std::int32_t value, std::int16_t* target)
{
    if (!target || value < -32768 || value > 32767) return 1;
    *target = static_cast<std::int16_t>(value);
    return 0;
}

int CArticUtil::LimitWord(std::int32_t value, std::uint16_t* target)
{
    if (!target) return 1;
    *target = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    // The low 16 bits have been stored by now even when the value is out of range, and the 1
    // merely reports the loss: 70000 stores 4464 and -1 stores 65535.
    return (value < 0 || value > 65535) ? 1 : 0;
}

int CArticUtil::LimitChar(std::int32_t value, std::int8_t* target)
{
    if (!target || value < -128 || value > 127) return 1;
    *target = static_cast<std::int8_t>(value);
    return 0;
}

int CArticUtil::LimitByte(std::int32_t value, std::uint8_t* target)
{
    if (!target || value < 0 || value > 255) return 1;
    *target = static_cast<std::uint8_t>(value);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Keys

int CArticUtil::IsWhiteNote(std::uint8_t note)
{
    return IsBlackPitch(note % 12) ? 0 : 1;
}

namespace {
// Common exit of the neighbour searches: a result outside 0 to 127 or a null out yields 0 and
// writes nothing, so callers needn't check the ends of the keyboard.
int StoreNote(int n, std::uint8_t* out)
{
    if (n < 0 || n > 127 || !out) return 0;
    *out = static_cast<std::uint8_t>(n);
    return 1;
}
} // namespace

int CArticUtil::GetNextWhiteNote(std::uint8_t whiteNote, std::uint8_t* out)
{
    int pc = whiteNote % 12;
    if (IsBlackPitch(pc)) return 0;
    // E and B have no black key above them, so the next white key is one semitone up, otherwise
    // two: 64 gives 65 and 60 gives 62. From 127 the sum is 129, which StoreNote refuses.
    return StoreNote(whiteNote + ((pc == 4 || pc == 11) ? 1 : 2), out);
}

int CArticUtil::GetPrevWhiteNote(std::uint8_t whiteNote, std::uint8_t* out)
{
    int pc = whiteNote % 12;
    if (IsBlackPitch(pc)) return 0;
    // C and F are the white keys with no black key directly below. From note 0 the result is -1
    // and is refused.
    return StoreNote(whiteNote - ((pc == 0 || pc == 5) ? 1 : 2), out);
}

int CArticUtil::GetNextBlackNote(std::uint8_t blackNote, std::uint8_t* out)
{
    int pc = blackNote % 12;
    if (!IsBlackPitch(pc)) return 0;
    // The gaps between D# and F# and between A# and C# hold two white keys, hence three semitones:
    // 63 gives 66.
    return StoreNote(blackNote + ((pc == 3 || pc == 10) ? 3 : 2), out);
}

int CArticUtil::GetPrevBlackNote(std::uint8_t blackNote, std::uint8_t* out)
{
    int pc = blackNote % 12;
    if (!IsBlackPitch(pc)) return 0;
    return StoreNote(blackNote - ((pc == 1 || pc == 6) ? 3 : 2), out);
}

int CArticUtil::GetNextWhiteNoteByBlackNote(std::uint8_t note, std::uint8_t* out)
{
    // Searches upward from any key, so unlike GetNextWhiteNote it accepts a black or a white
    // start.
    for (int n = note + 1; n <= 127; ++n) {
        if (!IsBlackPitch(n % 12)) return StoreNote(n, out);
    }
    return 0;
}

int CArticUtil::GetPrevWhiteNoteByBlackNote(std::uint8_t note, std::uint8_t* out)
{
    for (int n = static_cast<int>(note) - 1; n >= 0; --n) {
        // A note byte may be as high as 255; the check skips numbers above 127 until the search
        // enters the valid range.
        if (n <= 127 && !IsBlackPitch(n % 12)) return StoreNote(n, out);
    }
    return 0;
}

int CArticUtil::GetNextBlackNoteByWhiteNote(std::uint8_t note, std::uint8_t* out)
{
    for (int n = note + 1; n <= 127; ++n) {
        if (IsBlackPitch(n % 12)) return StoreNote(n, out);
    }
    return 0;
}

int CArticUtil::GetPrevBlackNoteByWhiteNote(std::uint8_t note, std::uint8_t* out)
{
    for (int n = static_cast<int>(note) - 1; n >= 0; --n) {
        if (n <= 127 && IsBlackPitch(n % 12)) return StoreNote(n, out);
    }
    return 0;
}

// Finds the scale neighbours above and below a note. temp is taken off the note first, the
// remainder must be a degree of the major scale of key, and upShift and downShift are added to the
// neighbours at the end. Returns 0 and writes nothing if temp, key or note doesn't fit.
int CArticUtil::GetDia1Note(std::uint8_t note, std::int8_t key, std::int8_t temp, std::int8_t upShift,
                            std::int8_t downShift, std::uint8_t* up, std::uint8_t* down)
{
    if (temp < -2 || temp > 2) return 0;
    int u = note - temp;

    int row;
    if (key > 6)
        row = (key + 6) % 12;
    else if (key < -6)
        row = (key + 18) % 12;  // C remainder: far below gives a negative row
    else
        row = key + 6;
    // Keys beyond six accidentals were folded onto their enharmonic row: 7 gives row 1, the same
    // as -5, and -7 gives row 11, the same as 5. What remains negative, such as -1 for key -19,
    // must not index the table.
    if (row < 0 || row > 12) return 0;
    const int* scale = kMajorScale[row];

    int pc = u % 12;  // a negative note matches no degree
    int i = 0;
    while (i < 7 && scale[i] != pc) ++i;
    if (i == 7) return 0;

    // Rows are sorted by pitch class and don't start on the tonic, so leaving a row at either end
    // crosses an octave and needs the 12. In row 6, note 71 is the last entry and gives 0 - 11 +
    // 71 + 12 = 72; note 60 is the first and gives 59 below.
    int upper = (i == 6) ? scale[0] - scale[6] + u + 12 : scale[i + 1] - scale[i] + u;
    int lower = (i == 0) ? scale[6] - scale[0] + u - 12 : scale[i - 1] - scale[i] + u;
    if (up) *up = static_cast<std::uint8_t>(ClampNote(upper + upShift));
    if (down) *down = static_cast<std::uint8_t>(ClampNote(lower + downShift));
    return 1;
}

int CArticUtil::GetNoteFromChord(std::uint8_t root)
{
    static const int kLetterPitch[8] = {0, 0, 2, 4, 5, 7, 9, 11};
    int letter = root & 0x0F;
    if (root >= 0x70 || letter == 0 || letter > 7) return 0;
    // The low four bits select the letter, 1 to 7 for C to B, and the next three hold the
    // accidental with 3 as natural: 0x31 is C, 0x41 is C# and 0x21 is 11. The doubled remainder
    // below keeps negative sums within 0 to 11. Rejected values also return 0, the same as C.
    int accidental = (root >> 4) & 0x07;
    return ((kLetterPitch[letter] + accidental - 3) % 12 + 12) % 12;
}

// ---------------------------------------------------------------------------------------------
// Meta bodies

std::uint32_t CArticUtil::SetBeat(std::uint8_t* data, std::uint8_t numerator, std::uint8_t denominator,
                                  std::uint32_t beatLength)
{
    std::uint8_t power;
    // The body holds the denominator as a power of two: 8 becomes 3. Denominators not listed, and
    // 4 itself, become 2.
    switch (denominator) {
    case 1: power = 0; break;
    case 2: power = 1; break;
    case 8: power = 3; break;
    case 16: power = 4; break;
    case 32: power = 5; break;
    case 64: power = 6; break;
    case 128: power = 7; break;
    default: power = 2; break;
    }
    data[0] = numerator;
    data[1] = power;
    // The beat length is kept in units of 20, so 480 is stored as 24. Remainders are lost, and the
    // byte holds lengths below 5120 only.
    data[2] = static_cast<std::uint8_t>(beatLength / 20);
    data[3] = 8;
    return 4;
}

void CArticUtil::GetBeat(const std::uint8_t* body, std::uint8_t* numerator, std::uint8_t* denominator,
                         std::uint32_t* beatLength)
{
    if (numerator) *numerator = body[0];
    // Powers above 7 wouldn't fit the byte after the shift, so they read as 4.
    if (denominator) *denominator = body[1] <= 7 ? static_cast<std::uint8_t>(1u << body[1]) : 4;
    if (beatLength) *beatLength = static_cast<std::uint32_t>(body[2]) * 20;
}

std::uint8_t CArticUtil::GetBunbo(const std::uint8_t*, std::uint32_t beatLength)
{
    // Judges by the beat length alone, with 480 as a quarter note; the body isn't read.
    switch (beatLength) {
    case 60: return 32;
    case 120: return 16;
    case 240: return 8;
    case 960: return 2;
    default: return 4;
    }
}

std::uint32_t CArticUtil::SetMeter(std::uint8_t* data, std::int8_t sharpsFlats, std::uint8_t mode)
{
    // The sign survives as two's complement: -1 is stored as FF, and GetMeter casts it back.
    data[0] = static_cast<std::uint8_t>(sharpsFlats);
    data[1] = mode;
    return 2;
}

void CArticUtil::GetMeter(const std::uint8_t* body, std::int8_t* sharpsFlats, std::uint8_t* mode)
{
    if (sharpsFlats) *sharpsFlats = static_cast<std::int8_t>(body[0]);
    if (mode) *mode = body[1];
}

void CArticUtil::GetDefaultMeter(std::int8_t* sharpsFlats, std::uint8_t* mode)
{
    if (sharpsFlats) *sharpsFlats = 0;
    if (mode) *mode = 0;
}

std::uint32_t CArticUtil::SetTempo(std::uint8_t* data, std::uint32_t microseconds)
{
    WriteTempo(data, microseconds);
    return 3;
}

void CArticUtil::GetTempo(const std::uint8_t* body, std::uint32_t* microseconds)
{
    if (microseconds) *microseconds = (std::uint32_t(body[0]) << 16) | (std::uint32_t(body[1]) << 8) | body[2];
}

std::uint32_t CArticUtil::GetDefaultTempo()
{
    return kDefaultTempo;
}

std::uint32_t CArticUtil::SetTempo(std::uint8_t* data, std::uint16_t beatLength, std::uint16_t bpm)
{
    if (beatLength == 0 || bpm == 0) {
        WriteTempo(data, kDefaultTempo);
        return 3;
    }
    // 480 / beatLength scales the tempo to a quarter note, and adding 0.5 before floor rounds to
    // nearest. A beat of 480 at 120 gives 500000, a beat of 240 at 120 gives 1000000.
    double us = std::floor(480.0 / beatLength * 500000.0 * 120.0 / bpm + 0.5);
    // Compared as a double before the cast, since the value may exceed 32 bits: beat length 1 at
    // bpm 1 gives 28800000000.
    WriteTempo(data, us >= kMaxTempo ? kMaxTempo : static_cast<std::uint32_t>(us));
    return 3;
}

void CArticUtil::GetTempo(const std::uint8_t* body, std::uint16_t beatLength, std::uint16_t* bpm)
{
    if (!bpm) return;
    std::uint32_t us = 0;
    GetTempo(body, &us);
    if (us == 0 || beatLength == 0) {
        *bpm = 120;
        return;
    }
    // Inverse of the formula in SetTempo. Rounding recovers whole values: 140 is stored as 428571
    // and reads back as 140.
    double v = std::floor(480.0 / beatLength * 500000.0 * 120.0 / us + 0.5);
    *bpm = v >= 65535.0 ? 65535 : static_cast<std::uint16_t>(v);
}

void CArticUtil::GetDefaultTempo(std::uint16_t* beatLength, std::uint16_t* bpm)
{
    if (beatLength) *beatLength = 480;
    if (bpm) *bpm = 120;
}

int CArticUtil::SetMeta(tagMPEVENT* event, std::uint32_t length, const std::uint8_t* data)
{
    if (!event || !data || length == 0) return 1;
    auto* copy = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(length));
    if (!copy) return 1;
    // The event gets its own copy, so the caller's data may go away afterwards. The event is
    // changed only once the copy exists, so a failure leaves it untouched.
    std::memcpy(copy, data, length);
    event->dataBlock.data = copy;
    event->dataBlock.length = length;
    return 0;
}

int CArticUtil::SetMeta(tagMPEVENT* event, std::uint8_t type, std::uint32_t length, const std::uint8_t* data)
{
    // The largest length is refused because the extra type byte would wrap it to 0.
    if (!event || !data || length == 0 || length == UINT32_MAX) return 1;
    auto* copy = static_cast<std::uint8_t*>(qv::TaskMemory::Alloc(std::size_t(length) + 1));
    if (!copy) return 1;
    copy[0] = type;
    std::memcpy(copy + 1, data, length);
    event->dataBlock.data = copy;
    event->dataBlock.length = length + 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Default values

std::uint8_t CArticUtil::GetDefaultContVal(std::uint8_t controller)
{
    switch (controller) {
    case 7: return 100;
    case 10: return 64;
    case 11: case 98: case 99: case 100: case 101: case 126: return 127;
    case 91: return 40;
    default: return (controller >= 71 && controller <= 78) ? 64 : 0;
    }
}

std::uint8_t CArticUtil::GetDefaultPackedVal(std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb)
{
    if (kind != 16) return 0;
    switch (msb) {
    // Only msb 0 looks at lsb; the other cases depend on msb alone.
    case 0: return (lsb == 0 || lsb == 5) ? 2 : 64;
    case 26: return 127;
    case 29: return 40;
    case 30: case 31: return 0;
    default: return 64;
    }
}

// ---------------------------------------------------------------------------------------------
// System exclusive

std::uint32_t CArticUtil::SetSysExParam(std::unique_ptr<std::uint8_t[]>* body, std::uint8_t* status,
                                        std::uint8_t adrsHigh, std::uint8_t adrsMid, std::uint8_t adrsLow,
                                        std::int32_t value)
{
    if (!body || !status) return 0;
    if (adrsHigh != 0 || adrsMid != 0) return 0;
    bool accepted = adrsLow == 0x00 || (adrsLow >= 0x04 && adrsLow <= 0x06) || (adrsLow >= 0x7D && adrsLow <= 0x7F);
    if (!accepted) return 0;

    // Address 00 carries its value as four 4-bit groups, the others as one byte. The remaining
    // seven bytes are three of header, three of address and the closing F7.
    const std::uint32_t n = adrsLow == 0x00 ? 4 : 1;
    if (adrsLow == 0x7E) value = 0;
    std::unique_ptr<std::uint8_t[]> msg(new (std::nothrow) std::uint8_t[n + 7]);
    if (!msg) return 0;
    std::uint8_t* p = msg.get();
    *p++ = 0x43;
    *p++ = 0x10;
    *p++ = 0x4C;
    *p++ = 0x00;
    *p++ = 0x00;
    *p++ = adrsLow;
    // For address 00 the value 1024 (0x0400) is sent as 00 04 00 00; bits above the lowest 16 are
    // dropped.
    if (n == 4) {
        // four 4-bit groups, most significant first
        auto v = static_cast<std::uint32_t>(value);
        *p++ = static_cast<std::uint8_t>((v >> 12) & 0x0F);
        *p++ = static_cast<std::uint8_t>((v >> 8) & 0x0F);
        *p++ = static_cast<std::uint8_t>((v >> 4) & 0x0F);
        *p++ = static_cast<std::uint8_t>(v & 0x0F);
    } else {
        *p++ = static_cast<std::uint8_t>(value);
    }
    *p = 0xF7;
    *status = 0xF0;
    *body = std::move(msg);
    // The length counts the body with its F7 but not the F0, which travels separately in status. A
    // return of 0 means neither output was written.
    return n + 7;
}

std::uint32_t CArticUtil::SetSysExParam(std::unique_ptr<std::uint8_t[]>* body, std::uint8_t* status,
                                        const qv::ByteString& model, const qv::ByteString& adrs,
                                        const qv::ByteString& data)
{
    if (!body || !status) return 0;
    std::vector<std::uint8_t> modelBytes, adrsBytes, dataBytes;
    // The texts must be one byte of model, three of address and at least one of data. "4C",
    // "000004" and "7F" give 43 10 4C 00 00 04 7F F7 with length 8.
    if (model.size() != 2 || !ReadHexBytes(model, modelBytes)) return 0;
    if (adrs.size() != 6 || !ReadHexBytes(adrs, adrsBytes)) return 0;
    if (data.size() < 2 || !ReadHexBytes(data, dataBytes)) return 0;

    const std::uint32_t length = static_cast<std::uint32_t>(dataBytes.size()) + 7;
    std::unique_ptr<std::uint8_t[]> msg(new (std::nothrow) std::uint8_t[length]);
    if (!msg) return 0;
    std::uint8_t* p = msg.get();
    *p++ = 0x43;
    *p++ = 0x10;
    *p++ = modelBytes[0];
    for (std::uint8_t b : adrsBytes) *p++ = b;
    for (std::uint8_t b : dataBytes) *p++ = b;
    *p = 0xF7;
    *status = 0xF0;
    *body = std::move(msg);
    return length;
}

void CArticUtil::GetSysExParam(const std::uint8_t* message, std::uint32_t length, std::uint8_t* adrsHigh,
                               std::uint8_t* adrsMid, std::uint8_t* adrsLow, std::int32_t* value)
{
    if (!value) return;
    *value = 0;
    // The message is laid out as SetSysExParam builds it, without the F0: address at 3 to 5, data
    // from 6, hence at least seven bytes.
    if (!message || length < 7) return;
    std::uint8_t hi = message[3], mid = message[4], lo = message[5];
    if (adrsHigh) *adrsHigh = hi;
    if (adrsMid) *adrsMid = mid;
    if (adrsLow) *adrsLow = lo;
    // The address is delivered for other addresses too, but their value stays 0.
    if (hi == 0 && mid == 0 && ((lo >= 0x04 && lo <= 0x06) || (lo >= 0x7D && lo <= 0x7F))) *value = message[6];
}

// ---------------------------------------------------------------------------------------------
// Notes and texts

qv::ByteString CArticUtil::ConvValueToNote(int note, int flag)
{
    if (note < 0 || note > 127) return qv::ByteString();
    const char* pitch = kPitchNames[note % 12];
    const char* octave = kOctaveNames[note / 12];
    // Note 60 reads "C3" with a nonzero flag and "C3(060)" with zero.
    if (flag != 0) return qv::Format("%s%s", pitch, octave);
    return qv::Format("%s%s(%03d)", pitch, octave, note);
}

int CArticUtil::ConvNoteToValue(const qv::ByteString& text, int* value, int upper, int lower)
{
    if (!value) return 0;
    const char* begin = text.c_str();
    const char* end = begin;
    std::int32_t number = qv::Numbers::StrToL(begin, &end, 0);
    // The text counts as a number only if the parse reached its end; anything else is tried as a
    // note name. The limits upper and lower apply to the number form.
    if (end == begin + text.size()) {
        if (number < lower) number = lower;
        if (number > upper) number = upper;
        *value = number;
        return 1;
    }

    qv::ByteString t = text;
    for (char& c : t) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (t.empty()) return 0;
    static const int kLetterPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A-G
    if (t[0] < 'A' || t[0] > 'G') return 0;
    int pc = kLetterPitch[t[0] - 'A'];
    std::size_t i = 1;
    if (i < t.size() && t[i] == '#') {
        // E# and B# are refused rather than turned into F and C.
        if (t[0] == 'E' || t[0] == 'B') return 0;
        ++pc;
        ++i;
    }
    qv::ByteString octave = t.substr(i);
    int oct;
    // The octave must be the entire rest of the text, and adding 2 makes -2 the lowest. "F#3"
    // gives 6 + 5 * 12 = 66.
    if (octave.size() == 1 && octave[0] >= '0' && octave[0] <= '8')
        oct = octave[0] - '0';
    else if (octave == "-1")
        oct = -1;
    else if (octave == "-2")
        oct = -2;
    else
        return 0;
    *value = pc + (oct + 2) * 12;
    return 1;
}

int CArticUtil::GetMeas(const CExString& text, std::uint32_t* measure, std::uint32_t* beat, std::uint32_t* tick)
{
    std::uint32_t* fields[3] = {measure, beat, tick};
    CExString rest = text;
    // Relies on GetToken leaving the remainder in rest and on ToLong leaving unread characters in
    // token, so "3/2/120" passes and a field such as "2x" fails. Fields are written as they are
    // read, so an error in the beat comes after the measure was stored. Null outputs are still
    // parsed and checked.
    for (std::uint32_t* field : fields) {
        CExString token = rest.GetToken(rest, "/");
        if (token.empty()) return 1;
        std::int32_t v = token.ToLong(token, 0);
        if (!token.empty() || v < 0) return 1;
        if (field) *field = static_cast<std::uint32_t>(v);
    }
    return 0;
}

int CArticUtil::EraseDQ(CExString& text)
{
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return 1;
    text = text.substr(1, text.size() - 2);
    return 0;
}

int CArticUtil::AddDQ(CExString& text)
{
    text = "\"" + text + "\"";
    return 0;
}

int CArticUtil::AddTailStr(const qv::StringList& source, qv::StringList& target, int flag)
{
    if (&source == &target) {
        if (flag != 0) return 0;  // emptying first and copying itself leaves it as it is
        // Appends from a copy so that the list isn't read while it grows.
        qv::StringList copy = source;
        target.AddTail(copy);
        return 0;
    }
    if (flag != 0) target.RemoveAll();
    target.AddTail(source);
    return 0;
}

int CArticUtil::LoadStrFile(const qv::ByteString& path, qv::StringList& list)
{
    // Emptied before the lookup, so a file that isn't found leaves an empty list rather than old
    // lines.
    list.RemoveAll();
    qv::ByteString name;
    if (FindLibFile(path, &name) != 0) return 1;
    qv::TextFile::ReadLines(name, list);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Library folder

void CArticUtil::SetLibPath(const char* folder)
{
    std::lock_guard<std::mutex> lock(LibMutex());
    LibPath() = folder ? folder : "";
}

qv::ByteString CArticUtil::GetLibPath()
{
    std::lock_guard<std::mutex> lock(LibMutex());
    return LibPath();
}

qv::ByteString CArticUtil::GetLibFullPath(const qv::ByteString& name)
{
    // A name with a drive letter is already a full path. A bare "C:" is too short and is joined to
    // the library folder like any other name.
    if (name.size() > 2 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
        name[1] == ':')
        return name;
    if (!name.empty() && name[0] == '/') return name;  // a full path of this platform
    qv::ByteString folder = GetLibPath();
    if (folder.empty()) return name;
    if (!EndsWithSeparator(folder)) folder += '\\';
    return folder + name;
}

int CArticUtil::FindLibFile(const qv::ByteString& path, qv::ByteString* found)
{
    if (!found) return 1;
    const qv::ByteString name = qv::Path::Normalize(path);
    if (qv::Path::Exists(name)) {
        *found = name;
        return 0;
    }
    const qv::ByteString lib = qv::Path::Normalize(GetLibPath());
    // Tries go from strict to loose: the path as given, then without regard to case below the
    // library folder, then likewise in the path's own folder. An empty library folder must be
    // excluded, since it would match as a prefix of every name.
    const bool inLib = !lib.empty() && name.compare(0, lib.size(), lib) == 0;
    if (inLib && qv::Path::FindNoCase(lib, name.substr(lib.size()), *found)) return 0;
    if (qv::Path::FindNoCase(qv::Path::Folder(name), qv::Path::FileName(name), *found)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Wide texts

qv::ByteString CArticUtil::GetMultiByteString(const wchar_t* text)
{
    if (!text) return qv::ByteString();
    qv::ByteString all = qv::Cp932::FromWide(text);
    if (all.size() <= kMultiByteMax) return all;
    std::size_t cut = 0;
    while (cut < all.size()) {
        std::size_t step = (qv::Cp932::IsLeadByte(all[cut]) && cut + 1 < all.size()) ? 2 : 1;
        // Cuts between characters only: a two-byte character that would cross the limit is left
        // out whole, so the result may be one byte shorter than kMultiByteMax.
        if (cut + step > kMultiByteMax) break;
        cut += step;
    }
    return all.substr(0, cut);
}

void CArticUtil::SetMultiByteString(const qv::ByteString& text, wchar_t* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0) return;
    std::wstring wide = qv::Cp932::ToWide(text);
    // capacity counts wide characters including the terminator, so a capacity of 1 yields an empty
    // text.
    std::size_t n = wide.size() < capacity - 1 ? wide.size() : capacity - 1;
    std::wmemcpy(buffer, wide.data(), n);
    buffer[n] = L'\0';
}

// ---------------------------------------------------------------------------------------------
// Messages and documents

void CArticUtil::AddDocument(void* document, void* window)
{
    std::lock_guard<std::mutex> lock(DocMutex());
    auto& docs = Documents();
    try {
        if (!docs) docs = std::make_unique<qv::List<DocEntry>>();
        docs->AddTail(DocEntry{document, window});
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves the document unregistered without telling the caller. A
        // list created just now but still empty is dropped, keeping the rule that a list exists
        // only with entries.
        if (docs && docs->IsEmpty()) docs.reset();
    }
}

void CArticUtil::RemoveDocument(void* document)
{
    std::lock_guard<std::mutex> lock(DocMutex());
    auto& docs = Documents();
    if (!docs) return;
    for (qv::Position pos = docs->GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the position of the entry itself is kept for RemoveAt. Only the
        // first match goes; a document added twice stays registered once.
        qv::Position at = pos;
        if (docs->GetNext(pos).document == document) {
            docs->RemoveAt(at);
            break;
        }
    }
    if (docs->IsEmpty()) docs.reset();
}

int CArticUtil::IsDocument(void* document)
{
    std::lock_guard<std::mutex> lock(DocMutex());
    auto& docs = Documents();
    if (!docs) return 0;
    for (qv::Position pos = docs->GetHeadPosition(); pos;) {
        if (docs->GetNext(pos).document == document) return 1;
    }
    return 0;
}

void* CArticUtil::GetProc(void* document, void** window)
{
    std::lock_guard<std::mutex> lock(DocMutex());
    void* found = nullptr;
    auto& docs = Documents();
    if (docs) {
        for (qv::Position pos = docs->GetHeadPosition(); pos;) {
            const DocEntry& e = docs->GetNext(pos);
            if (e.document == document) {
                found = e.window;
                break;
            }
        }
    }
    // Written even when nothing was found, so the caller gets null rather than an old value. Null
    // can also mean a document registered with a null window; IsDocument tells the two apart.
    if (window) *window = found;
    return found;
}

int CArticUtil::GetDocumentCount()
{
    std::lock_guard<std::mutex> lock(DocMutex());
    auto& docs = Documents();
    return docs ? docs->GetCount() : 0;
}
