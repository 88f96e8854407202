// Writes the text of the built-in rule scripts from their family templates.
//
// The rule-script program (write_rules) stores the texts in data/Rules, one file per script; the
// program compiles those files in, and the tests regenerate them and build fixtures from the
// same plans. Every script but "Empty" is an init unit, helper subroutines and rule sets made
// from its family's parameter tables; the family follows the voice type of the voice rows that
// name the script. Needs the voice table (initDrumInformation, initVoiceTable).
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

enum class RuleFamily { Empty, Plucked, Bass, Sustained, Kit, Debug };

// What one rule set reacts to, so that a test can play a note that makes it fire. A set fires on
// a note of velocity velo and length dur that is followed, gap ticks after its onset, by a note
// step semitones away; key is the note's own key (0-127), -1 for any.
struct RuleSetTrigger {
    int key = -1;
    int velo = 100;
    int dur = 240;
    int gap = 480;   // onset of the next note
    int step = 0;    // key of the next note minus the note's key
    int nextDur = 240; // duration of the next note
    int pre = 480;   // onset distance from the previous note
    int preVelo = 100; // velocity of the previous note
    int beat = -1;       // beat class of the note's start (0 bar line, 1 beat, 2 off-beat eighth,
                         // 3 a sixteenth after a beat); -1 any
    int hashMod = 0;     // with hashMod > 0: the note's grid cell and key hash to hash (mod
    int hash = 0;        // hashMod), the grouping time being 480
    int repeats = 0;     // the note and the next one played again this many times, gap apart
    bool leadIn = false; // the phrase follows triggerLeadIn(), which a budget counting notes needs
};

// A note of a trigger's lead-in, its onset from the lead-in's start (480 ticks a quarter).
struct TriggerNote {
    int at, key, dur, velo;
};
// Notes ahead of a phrase that let a set under a note budget fire on it: three pairs a join
// would take, then repeats of one key, staccato; kTriggerLeadInSpan ticks from the first onset to
// the phrase, the rest before it at least a bar.
std::vector<TriggerNote> triggerLeadIn();
constexpr int kTriggerLeadInSpan = 6720;

struct RuleSetPlan {
    int no = 0;
    QByteArray name;
    bool emits = false;          // has expression lines
    bool reserve = false;        // a reserve row: an engine-layer refinement standing in for a family row
    std::vector<int> constants;  // the row's constants in its group's table
    bool needsPlan = false;      // emits only on notes a decision set planned or claimed
    RuleSetTrigger trigger;
};

struct RuleScriptPlan {
    QByteArray name;
    RuleFamily family = RuleFamily::Empty;
    int subCount = 0;
    int setCount = 0;
    std::vector<int> voiceRows;
    std::vector<RuleSetPlan> sets;
};

// The plan and the text (lines ended by LF) of the script name; an empty plan and text for a
// name not in the registry.
RuleScriptPlan ruleScriptPlan(const char* name);
QByteArray ruleScriptText(const char* name);
