// The song checks run when a song is opened: tempo, meter and first ticks, reset messages, each
// channel's voice, the note grid, and the removal of reset and bank-select messages.
#include "song/CSmf.h"

#include "song/ChannelVoiceRecord.h"
#include "song/EventFields.h"
#include "song/SmfResult.h"
#include "song/SysExRecognisers.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares ticks and nothing else, so the stable sort leaves events of equal tick in the order
// they were collected.
bool ByTick(const CEvnt* a, const CEvnt* b)
{
    std::uint32_t ta = 0, tb = 0;
    a->GetTime(ta);
    b->GetTime(tb);
    return ta < tb;
}

// Meta types that do not count for the first event tick.
bool IsQuietMeta(std::uint8_t type)
{
    // The lyric type 0x05 is not in the list, so a lyric at tick 10 can make 10 the first event
    // tick.
    switch (type) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x06: case 0x07:
    case 0x2F: case 0x51: case 0x54: case 0x58: case 0x59: case 0x7F:
        return true;
    default:
        return false;
    }
}

} // namespace

std::int32_t CSmf::CollectEvents(std::vector<CEvnt*>& list, std::uint32_t from, std::uint32_t to)
{
    ForEventsInRange(from, to, [&list](CTrk*, CEvnt* event) { list.push_back(event); });
    // Sorts the whole list, including entries the caller had in it before. Two events at tick 0 on
    // different tracks stay in track order, which FindResetMessages needs to tell which reset
    // comes last. The pointers stay valid only while the tracks keep their events.
    std::stable_sort(list.begin(), list.end(), ByTick);
    return 0;
}

// Makes one pass track by track, not in time order. The two first ticks are therefore minima,
// while tempo, meter and XG System On keep the value met last. The defaults are written before the
// pass, so after a failure the outputs hold them or whatever was found up to then.
std::int32_t CSmf::GetSongInfo(std::uint16_t& division, std::int32_t& tempo, std::uint8_t& numerator,
                               std::uint8_t& denominator, std::uint32_t& firstEventTick,
                               std::uint32_t& firstNoteTick, std::uint32_t& xgSystemOnTick,
                               bool& hasXgSystemOn) const
{
    division = 960;
    tempo = 500000;
    numerator = 4;
    denominator = 2;
    // Means that no such event was found; it is also the largest tick the two minima can report.
    firstEventTick = 0x7FFFFFFF;
    firstNoteTick = 0x7FFFFFFF;
    xgSystemOnTick = 0;
    hasXgSystemOn = false;
    division = m_header.division;

    for (const auto& track : m_tracks) {
        for (const auto& event : track->GetEvents()) {
            const EventFields f = EventFields::Of(*event);
            if (f.kind == 0xFF) {
                if (f.time == 0 && f.metaType == 0x51) {
                    const auto payload = PayloadOf(*event);
                    if (payload.size() != 3)
                        return smf::Fail(6);
                    // Microseconds per quarter note, high byte first: 07 A1 20 gives 500000. A
                    // stored 0 is replaced by 200000, which is 300 quarter notes a minute.
                    tempo = (payload[0] << 16) | (payload[1] << 8) | payload[2];
                    if (tempo == 0)
                        tempo = 200000;
                } else if (f.time == 0 && f.metaType == 0x58) {
                    const auto payload = PayloadOf(*event);
                    if (payload.size() != 4)
                        return smf::Fail(9);
                    numerator = payload[0];
                    // The exponent of a power of two, not the note value itself: 2 stands for
                    // quarter notes, 3 for eighths.
                    denominator = payload[1];
                }
                if (IsQuietMeta(f.metaType))
                    continue;
            } else if (f.kind == 0x90) {
                // A note-on counts here whatever its velocity, and goes on to the first-event
                // minimum below.
                firstNoteTick = std::min(firstNoteTick, f.time);
            } else if (IsXgSystemOnEvent(*event)) {
                xgSystemOnTick = f.time;
                hasXgSystemOn = true;
                // Skips the first-event minimum: with XG System On at tick 0 and a program at 100,
                // the first event tick is 100.
                continue;
            }
            firstEventTick = std::min(firstEventTick, f.time);
        }
    }
    return 0;
}

// Counts for each grid the note-ons that lie near one of its lines and keeps the grid with the
// highest count. Without counted notes, or with division 0, the result is 240.
std::int32_t CSmf::DetectBeatResolution(const std::uint8_t (&channelMask)[16], std::int32_t& resolution) const
{
    // The order matters, as a later grid wins a tie. Notes at 0, 480, 1440 and 2400 all fit 80,
    // 120, 160, 240 and 480, and 480 is the last of these.
    static constexpr std::uint32_t kGrids[] = {80, 120, 180, 160, 240, 360, 320, 480,
                                               720, 640, 960, 1440, 1280, 1920, 2880};
    resolution = 240;
    if (m_header.division == 0)
        return 0;
    const double scale = 960.0 / m_header.division;

    // The counted notes' ticks at 960 per quarter note, in 64 bits: at divisions below 960 a
    // large tick scales beyond 32 bits.
    std::vector<std::uint64_t> ticks;
    for (const auto& track : m_tracks) {
        for (const auto& event : track->GetEvents()) {
            const EventFields f = EventFields::Of(*event);
            // Velocity 0 is left out because MIDI treats such a note-on as a note-off. The channel
            // test must come before the mask is indexed.
            if (f.kind == 0x90 && f.data[1] != 0 && f.channel < 16 && channelMask[f.channel] != 0)
                ticks.push_back(static_cast<std::uint64_t>(f.time * scale));
        }
    }

    std::uint32_t best = 0;
    for (const std::uint32_t grid : kGrids) {
        // About a fifth of the grid to either side, rounded: for 80 it is 17, so remainders 0 to
        // 17 and 63 to 79 count. The upper range takes in notes played a little early.
        const auto tolerance = static_cast<std::uint64_t>(std::floor(grid * 0.21 + 0.5));
        std::uint32_t count = 0;
        for (const std::uint64_t t : ticks) {
            const std::uint64_t r = t % grid;
            if (r <= tolerance || r >= grid - tolerance)
                ++count;
        }
        if (count != 0 && count >= best) {
            resolution = static_cast<std::int32_t>(grid);
            best = count;
        }
    }
    return 0;
}

// Walks the channel's events in tick order, remembering bank bytes until a program message uses
// them. Every field set below is reset first, but partMode is written only when a part mode
// message arrives, so the caller must preset it.
std::int32_t CSmf::GetChannelVoice(std::uint8_t channel, ChannelVoiceRecord& record)
{
    std::vector<CEvnt*> list;
    if (const std::int32_t r = CollectEvents(list, 0, 0xFFFFFFFF); r != 0)
        return smf::Nest(r, 1);

    const std::uint8_t startMsb = channel == 9 ? 127 : 0;
    record.bankMsb = startMsb;
    record.bankLsb = 0;
    record.program = 0;
    record.severalPrograms = 0;
    record.noNote = 1;
    record.vexaVoiceBank = 0;
    record.noteBelow36 = 0;
    record.noteBelow24 = 0;
    struct BankPair {
        std::uint8_t msb, lsb;
    };
    // Controllers and XG part messages keep separate banks, so a bank sent one way does not affect
    // a program sent the other way.
    BankPair controllerBank{startMsb, 0};
    BankPair sysExBank{startMsb, 0};
    // Maps each XG part to the channel it listens to, at first its own number. Once part 3 is set
    // to channel 5, its messages count for channel 5 and no longer for 3.
    std::uint8_t receiveChannel[16];
    for (std::uint8_t part = 0; part < 16; ++part)
        receiveChannel[part] = part;
    bool programMet = false;

    // The voice selected before the first note is the channel's; a change after it marks the
    // channel as playing several programs.
    const auto programRule = [&](std::uint8_t msb, std::uint8_t lsb, std::uint8_t program) {
        // Selecting the voice already recorded changes nothing, not even programMet: if channel 0
        // selects just bank 0, program 0, the method returns 0.
        if (record.bankMsb == msb && record.bankLsb == lsb && record.program == program)
            return;
        if (record.noNote == 1) {
            record.bankMsb = msb;
            record.bankLsb = lsb;
            record.program = program;
        }
        programMet = true;
        if (record.noNote == 0)
            record.severalPrograms = 1;
        // Tests the recorded bank, so a change to bank 8 after the first note does not set the
        // flag. Once set, it stays.
        if (record.bankMsb == 8)
            record.vexaVoiceBank = 1;
    };

    for (const CEvnt* event : list) {
        const EventFields f = EventFields::Of(*event);
        if (f.kind == 0xF0) {
            const auto payload = PayloadOf(*event);
            if (payload.empty())
                continue;
            const std::uint8_t* p = payload.data();
            const std::size_t n = payload.size();
            if (IsXgPartBankMsb(p, n)) {
                if (receiveChannel[p[4]] == channel)
                    sysExBank.msb = p[6];
            } else if (IsXgPartBankLsb(p, n)) {
                if (receiveChannel[p[4]] == channel)
                    sysExBank.lsb = p[6];
            } else if (IsXgPartProgram(p, n)) {
                if (receiveChannel[p[4]] == channel)
                    programRule(sysExBank.msb, sysExBank.lsb, p[6]);
            } else if (IsXgPartReceiveChannel(p, n)) {
                receiveChannel[p[4]] = p[6];
            } else if (IsXgPartMode(p, n)) {
                if (receiveChannel[p[4]] == channel) {
                    record.partMode = p[6];
                    if (record.noNote == 0)
                        record.severalPrograms = 1;
                }
            }
            continue;
        }
        if (f.kind >= 0xF0 || f.channel != channel)
            continue;
        if (f.kind == 0x90) {
            record.noNote = 0;
            if (f.data[0] < 36)
                record.noteBelow36 = 1;
            if (f.data[0] < 24)
                record.noteBelow24 = 1;
        } else if (f.kind == 0xB0 && f.data[0] == 0) {
            // Has no effect on the record until the next program change picks it up.
            controllerBank.msb = f.data[1];
        } else if (f.kind == 0xB0 && f.data[0] == 32) {
            controllerBank.lsb = f.data[1];
        } else if (f.kind == 0xC0) {
            programRule(controllerBank.msb, controllerBank.lsb, f.data[0]);
        }
    }
    return programMet ? 1 : 0;
}

std::int32_t CSmf::FindResetMessages(std::uint32_t tickLimit, bool& resetInForce, bool& gsFound, bool& gmFound)
{
    resetInForce = false;
    gsFound = false;
    gmFound = false;
    std::vector<CEvnt*> list;
    if (const std::int32_t r = CollectEvents(list, 0, 0xFFFFFFFF); r != 0)
        return smf::Nest(smf::Nest(r, 1), 1);
    for (const CEvnt* event : list) {
        const EventFields f = EventFields::Of(*event);
        if (f.kind != 0xF0)
            continue;
        const auto payload = PayloadOf(*event);
        if (payload.empty())
            continue;
        // Events come in tick order, so the last reset decides. An XG System On at or past
        // tickLimit does not clear the flag: with a limit of 480, one at tick 480 is too late.
        if (IsXgSystemOn(payload.data(), payload.size()) && f.time < tickLimit) {
            resetInForce = false;
        } else if (IsGsReset(payload.data(), payload.size()) || IsGsSystemModeSet(payload.data(), payload.size())) {
            gsFound = true;
            resetInForce = true;
        } else if (IsGmSystemMessage(payload.data(), payload.size())) {
            gmFound = true;
            resetInForce = true;
        }
    }
    return 0;
}

std::int32_t CSmf::RemoveEvents(std::int32_t flags)
{
    for (const auto& track : m_tracks) {
        // Remove changes the event list, so the walk uses pointers copied beforehand. An event
        // must not be touched after its removal.
        std::vector<const CEvnt*> walk;
        walk.reserve(track->GetEvents().size());
        for (const auto& event : track->GetEvents())
            walk.push_back(event.get());
        for (const CEvnt* event : walk) {
            const EventFields f = EventFields::Of(*event);
            bool remove = false;
            if (f.kind == 0xF0) {
                const auto payload = PayloadOf(*event);
                if (payload.empty())
                    continue;
                // A GS message is judged by flag 2 alone; the GM test is reached by the other
                // system-exclusive messages.
                if (IsGsReset(payload.data(), payload.size()) || IsGsSystemModeSet(payload.data(), payload.size()))
                    remove = (flags & 2) != 0;
                else
                    remove = (flags & 1) != 0 && IsGmSystemMessage(payload.data(), payload.size());
            } else if (f.kind == 0xB0 && (f.data[0] == 0 || f.data[0] == 32)) {
                // Controllers 0 and 32 are the bank select MSB and LSB; they go on every channel.
                remove = (flags & 4) != 0;
            }
            if (remove)
                track->Remove(event);
        }
    }
    return 0;
}
