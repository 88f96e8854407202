// The drum channel pass: the notes a drum-kit target voice drops, and the removal of a channel's
// drum-instrument NRPN edits and XG drum set-up messages.
#include "song/CSmf.h"

#include "song/EventFields.h"
#include "song/SmfResult.h"
#include "song/SysExRecognisers.h"
#include "song/VoiceNoteTable.h"

#include <algorithm>

namespace {

// Accepts 23 of the 128 possible values; the gaps matter, as 0x1B, 0x26 and 0x42 lie just outside
// a range and are refused.
bool IsDrumInstrumentMsb(std::uint8_t msb)
{
    return (msb >= 0x14 && msb <= 0x1A) || (msb >= 0x1C && msb <= 0x1F) || msb == 0x24 || msb == 0x25 ||
           (msb >= 0x30 && msb <= 0x37) || msb == 0x40 || msb == 0x41;
}

// A remembered NRPN selection event, deleted when superseded or left without data entry.
struct Pending {
    // The track is kept beside the event because removal goes through the track that holds it.
    CTrk* track = nullptr;
    CEvnt* event = nullptr;

    // Deletes the event, if any; none is pending afterwards.
    std::int32_t Delete()
    {
        std::int32_t r = 0;
        // The slot is emptied even when the removal fails, so the same event is not handed to
        // Remove twice; the result still reaches the caller.
        if (event != nullptr)
            r = track->Remove(event);
        *this = {};
        return r;
    }
};

} // namespace

// LSB 127 is refused under every MSB, so the pair 127/127 can stand for "nothing selected" in
// RemoveDrumEdits.
bool CSmf::IsDrumInstrumentNrpn(std::uint8_t msb, std::uint8_t lsb)
{
    return lsb != 127 && IsDrumInstrumentMsb(msb);
}

// Bits are ORed into out, so the caller clears it first or lets several calls add up. Note 36 sets
// bit 4 of out[1]. Velocity is not looked at: a 0x90 event with velocity 0 counts too.
std::int32_t CSmf::CollectDeletedNotes(std::uint8_t channel, const VoiceNoteTable* table, std::uint32_t (&out)[4])
{
    if (table == nullptr)
        return smf::Fail(1);
    for (const auto& track : m_tracks) {
        for (const auto& event : track->GetEvents()) {
            const EventFields f = EventFields::Of(*event);
            if (f.channel != channel || f.kind != 0x90)
                continue;
            // Data bytes are read without a check of bit 7: notes 128 and above are in no set.
            const std::uint8_t note = f.data[0];
            if (note < 128 && table->contains(VoiceNoteTable::DeletedNotes, note))
                out[note / 32] |= 1u << (note % 32);
        }
    }
    return 0;
}

std::int32_t CSmf::CollectEventRefs(std::vector<EventRef>& list, std::uint32_t from, std::uint32_t to)
{
    ForEventsInRange(from, to, [&list](CTrk* track, CEvnt* event) { list.push_back({track, event}); });
    // Stable, so events at the same tick keep the order in which they were collected; a selection
    // and its data entry often share a tick.
    std::stable_sort(list.begin(), list.end(), [](const EventRef& a, const EventRef& b) {
        std::uint32_t ta = 0, tb = 0;
        a.event->GetTime(ta);
        b.event->GetTime(tb);
        return ta < tb;
    });
    return 0;
}

// Works on a list collected beforehand, so removing events does not disturb the loop; a pending
// event is an entry already passed. A failure returns at once and leaves earlier removals in
// place.
std::int32_t CSmf::RemoveDrumEdits(std::uint8_t channel, std::uint8_t partMode)
{
    std::vector<EventRef> refs;
    if (const std::int32_t r = CollectEventRefs(refs, 0, 0xFFFFFFFF); r != 0)
        return smf::Nest(r, 1);

    std::uint8_t msb = 127, lsb = 127;
    Pending pendingMsb, pendingLsb;
    for (const EventRef& ref : refs) {
        const EventFields f = EventFields::Of(*ref.event);
        // Handled before the channel test, since the part mode picks these messages: mode 2
        // matches low nibble 0, mode 3 matches 1, and modes 0 and 1 give negative numbers that
        // match nothing.
        if (f.kind == 0xF0) {
            const auto payload = PayloadOf(*ref.event);
            if (!payload.empty() && IsXgDrumSetupParameter(payload.data(), payload.size()) &&
                (payload[3] & 0x0F) == partMode - 2) {
                if (const std::int32_t r = ref.track->Remove(ref.event); r != 0)
                    return smf::Nest(r, 4);
            }
            continue;
        }
        if (f.kind != 0xB0 || f.channel != channel)
            continue;
        const std::uint8_t controller = f.data[0], value = f.data[1];
        switch (controller) {
        case 6:
            // After a drum data entry the selection stays pending, to be deleted once superseded
            // or at the end. Any other data entry still needs its selection, so both slots are
            // forgotten without deleting.
            if (IsDrumInstrumentNrpn(msb, lsb)) {
                if (const std::int32_t r = ref.track->Remove(ref.event); r != 0)
                    return smf::Nest(r, 7);
            } else {
                pendingMsb = {};
                pendingLsb = {};
            }
            break;
        case 98:
            lsb = value;
            if (const std::int32_t r = pendingLsb.Delete(); r != 0)
                return smf::Nest(r, 8);
            // The fixed drum MSB 20 leaves the decision to the LSB alone, because the real MSB may
            // still follow.
            if (IsDrumInstrumentNrpn(20, value))
                pendingLsb = {ref.track, ref.event};
            break;
        case 99:
            msb = value;
            if (const std::int32_t r = pendingMsb.Delete(); r != 0)
                return smf::Nest(r, 9);
            if (IsDrumInstrumentNrpn(value, 0))
                pendingMsb = {ref.track, ref.event};
            break;
        case 100:
        case 101: {
            // An RPN selection replaces the NRPN one, so the data entries after it are kept.
            msb = lsb = 127;
            const std::uint32_t step = controller == 100 ? 0xA : 0xC;
            if (const std::int32_t r = pendingLsb.Delete(); r != 0)
                return smf::Nest(r, step);
            if (const std::int32_t r = pendingMsb.Delete(); r != 0)
                return smf::Nest(r, step + 1);
            break;
        }
        default:
            break;
        }
    }
    // Whatever is pending here has no data entry left that needs it.
    if (const std::int32_t r = pendingLsb.Delete(); r != 0)
        return smf::Nest(r, 0xC);
    if (const std::int32_t r = pendingMsb.Delete(); r != 0)
        return smf::Nest(r, 0xD);
    return 0;
}
