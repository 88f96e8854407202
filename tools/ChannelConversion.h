// One channel of a song converted as the program converts it.
//
// The request record is filled from the voice row as the conversion thread fills it (bank and
// program of the voice's category row, the processing kind of its voice kind), the script's lines
// are handed over one by one, and the song bytes go through CQuorvelCoreIF::ConvertSmf. The timed
// whole-song case drives its core with convertChannel; the property tests of the built-in scripts
// and the articulation-report tool use convertOnce, which makes a core of its own and sets the
// engine's random state first, so that one seed always gives the same bytes.
// Needs the voice tables (initDrumInformation, initVoiceTable, initVexaVoiceTable) and links the
// engine itself (quorvel_engine), not QuorvelDll, to reach the random state.
#pragma once

#include "SmfBytes.h"

#include <QByteArray>

#include <cstdint>
#include <string>

class CQuorvelCoreIF;
class RuleFile;

struct ChannelRequest {
    std::uint8_t channel = 0;
    int voiceRow = 0;
    int resolution = 480;  // the window's beat resolution (grouping time)
};

// Fills the core's record for request, hands over script and converts song in place: the result
// of ConvertSmf (the song is replaced by the converted bytes only when it is non-zero).
int convertChannel(CQuorvelCoreIF& core, qvtest::Bytes& song, const ChannelRequest& request, const RuleFile& script);

struct ConversionOutcome {
    int result = 0;          // ConvertSmf's
    qvtest::Bytes song;      // the converted bytes, empty when it failed
    int messageBoxes = 0;    // modal boxes the run raised
    bool storeHasErrors = false;  // the engine's error store holds a record above a warning
    std::string firstError;  // the first such record, formatted, UTF-8
};

// A whole run for one channel on a fresh core: create processor and document, set the
// resolution, set the engine's random state to seed, convert, delete both.
ConversionOutcome convertOnce(const qvtest::Bytes& song, const ChannelRequest& request, const RuleFile& script,
                              std::uint32_t seed);
