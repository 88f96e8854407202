#include "rules/RuleFamilyVibrato.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleFamilyGuitarLead.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>

namespace {

using namespace ruleLayer;

// What a family's vibrato pastes: the file (at 20 cents and bend range 2, or the guitar's own
// depth), the value scale, the onset delay and the attack, the shortest note (in G and in ms).
struct Vibrato {
    const char* name;
    const char* file;
    int mag;          // percent of the file's depth
    int minG8;        // shortest note, eighths of G
    int minMs;        // and in ms
    int delayMs;
    int attackMs;
    int attackPct;    // > 0: the attack is this percent of the note instead (100: half the note below 80 bpm)
    bool topOnly;     // the top note of a chord or a single note
    int randMag;
    int slowPct = 100;  // the file's time scale beyond the tempo's, percent (above 100: slower)
    bool singleOnly = false;  // single notes with no held note before them
    bool tiedOn = false;      // also a note the ties join to the next one (its vibrato runs to the join)
};

// Rows by length band (eighths of G, hi 0: no bound) and register (-1 any, 0 below 60, 1 from 60).
SetGroup vibratoGroup(const Vibrato& v, const std::vector<std::array<int, 3>>& rows)
{
    SetGroup g;
    g.title = QByteArray("phrase-file vibrato \"") + v.file + "\" by length and register";
    for (const auto& [lo, hi, reg] : rows) {
        SetRow r{v.name, {std::max(lo, v.minG8), hi, reg}, {}};
        // Any register: a step up from the phrase's note before, no leap a scoop would take.
        r.trigger.key = reg == 0 ? 52 : reg == 1 ? 69 : 62;
        r.trigger.dur = std::max(lo, v.minG8) * 480 / 8 + 10;
        r.trigger.dur = std::max(r.trigger.dur, v.minMs + 10);
        r.trigger.velo = 70;  // below the loud notes the scoops and attack rows take
        g.rows.push_back(r);
    }
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        if (r.k[2] >= 0) require(w, bitOf(w, "_thisEvnt", 7, kUpper), r.k[2]);
        requireDurBand(w, r.k[0], r.k[1]);
        if (v.topOnly) requireTop(w, "_thisEvnt");
        if (v.singleOnly) {
            // A single note that no earlier note is still sounding into.
            requireChordSize(w, "_thisEvnt", 1);
            const QByteArray held = w.outVal();
            w.func("CArticSrchHarmoWrkPre( _thisEvnt, " + num(kTieGap) + ", &" + held + ")");
            w.breakIfZero(w.val("1 - " + held));
        }
        // A note or chord whose pitch another row already curves keeps that curve alone.
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        for (const QByteArray& e : {QByteArray("_thisEvnt"), head})
            for (int bit : {kCurveStart, kCurveEnd, kVibrato}) requireFree(w, e, bit);
        // Not a note the ties will join to the next Line note of its key (guitars play through
        // the join: their vibrato runs on the first note to it).
        if (!v.tiedOn) w.breakIfZero(w.val("1 - " + operand(tiesToNext(w))));
        const QByteArray shortest = w.call1("MsToTicks", {num(v.minMs)});
        requireAtMost(w, shortest, "_thisEvnt.Dur");
        const QByteArray delay = w.call1("MsToTicks", {num(v.delayMs)});
        w.breakIfZero(more(w, "_thisEvnt.Dur", delay));
        const QByteArray file = w.str(v.file);
        const QByteArray size = w.outVal();
        w.func("CArticSrchGetSmfSize( " + file + ", &" + size + ")");
        w.breakIfZero(more(w, size, "0"));
        const QByteArray bpm = w.outVal(), timeMag = w.outVal();
        w.func("CArticSrchMstrTempo( _thisEvnt.Time, &" + bpm + ")");
        w.func("CArticSrchLim( " + w.val(bpm + " * " + num(v.slowPct) + " / 120") + ", 50, 1000, &" + timeMag + ")");
        QByteArray attack = w.call1("MsToTicks", {num(v.attackMs)});
        if (v.attackPct == 100) {
            const QByteArray ballad = more(w, "81", bpm);
            const QByteArray half = w.outVal(), chosen = w.outVal();
            w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur / 2") + ", &" + half + ")");
            w.func("CArticSrchSelSw( " + ballad + ", " + attack + ", " + half + ", &" + chosen + ")");
            attack = chosen;
        } else if (v.attackPct > 0) {
            const QByteArray part = w.outVal();
            w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur * " + num(v.attackPct) + " / 100") + ", &" + part + ")");
            attack = part;
        }
        // The window ends 10 ticks before the note does, clear of the restore at the next note.
        const QByteArray end = w.val("_thisEvnt.Dur - 10");
        w.breakIfZero(more(w, end, delay));
        claim(w, "_thisEvnt", kVibrato);
        w.prob("1");
        w.exp("CArticExpFileSmfContPbEg2( 1{_thisEvnt}, " + file + ", 18, " + delay + ", " + end + ", " + num(v.mag) +
              ", " + attack + ", 0, " + timeMag + ", " + num(v.randMag) + ", 10)");
    };
    return g;
}

// Mag for a vibrato of `cents` from a file of 20 cents at bend range 2, at bend range R.
int centsMag(int cents, int range) { return std::max(1, 10 * cents / std::max(1, range)); }

// The family's vibrato, or none.
bool familyVibrato(const ScriptInfo& s, Vibrato* out, int randMag)
{
    const int t = s.voiceType;
    const int range = s.pbRange;
    if (t >= 0 && t <= 8) {
        // Nylon, jazz, mandolin and ukulele the gentle file, steel and clean the wide one,
        // overdrive and distortion the nervous one; the files' own depth at R_ref 2.
        const char* file = (t == 4 || t == 5) ? "vib4-g02.mid" : (t == 1 || t == 2 || t == 3) ? "vib3-g03.mid" : "vib3-g02.mid";
        // The nervous file's 8 Hz runs at 7 Hz, the fastest a player's vibrato goes.
        *out = {"Vib1", file, 100 * 2 / std::max(1, range), 16, 400, 180, 300, 0, true, randMag, (t == 4 || t == 5) ? 114 : 100};
        out->tiedOn = true;
        return true;
    }
    if (t == 9 || t == 12 || s.displayName.contains("Fretless")) {
        *out = {"Vib1", "vib3-g02.mid", centsMag(15, range), 24, 600, 250, 300, 0, true, randMag};
        return true;
    }
    if (t == 14 && s.displayName.contains("Adlib")) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 350, 300, 0, true, randMag};
        out->singleOnly = true;
        return true;
    }
    if (t == 15) {
        *out = {"BrassVib", "vib3-g02.mid", centsMag(12, range), 24, 800, 400, 300, 0, true, randMag};
        return true;
    }
    if (t == 16) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(25, range), 16, 600, 300, 300, 100, true, randMag};
        return true;
    }
    if (t == 17) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(30, range), 16, 600, 250, 300, 60, true, randMag};
        return true;
    }
    if (t == 18) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 300, 300, 0, true, randMag};
        return true;
    }
    return false;
}

} // namespace

SetGroup vibratoBandRows(const ScriptInfo& info, const std::vector<std::array<int, 3>>& bands, int randMag)
{
    Vibrato v;
    if (!familyVibrato(info, &v, randMag)) return {};
    return vibratoGroup(v, bands);
}

SetGroup familyVibratoRows(const ScriptInfo& info)
{
    Vibrato v;
    if (info.compact || !familyVibrato(info, &v, kVibratoDepthSpread)) return {};
    if (info.voiceType >= 0 && info.voiceType <= 8)
        return vibratoGroup(v, guitarLead::scriptTables(info).vibratoBands);
    // Trumpet and tenor sax: one row over every length (their songs hold few free long notes).
    if (info.voiceType == 16 || info.voiceType == 17) return vibratoGroup(v, {{v.minG8, 0, -1}});
    // Two length bands from the family's shortest note.
    return vibratoGroup(v, {{v.minG8, v.minG8 * 2, -1}, {v.minG8 * 2, 0, -1}});
}

SetGroup vibratoFileGroup(const ScriptInfo& info)
{
    // The families whose style songs hold free long notes; the brass section and the Adlib choir
    // have none, so they get no rows.
    const int t = info.voiceType;
    const bool guitar = t >= 0 && t <= 8;
    const bool trumpet = info.name == "65";
    const bool sax = info.name == "83_1" || info.name == "83_2";
    const bool popVocal = t == 18;
    const bool fretlessBass = t == 12;  // its slides and glides leave its held notes alone
    if (!guitar && !trumpet && !sax && !popVocal && !fretlessBass) return {};
    return familyVibratoRows(info);
}
