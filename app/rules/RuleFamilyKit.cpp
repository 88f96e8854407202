#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>

namespace {

// Kits: one set per key of the voice's deleted-note set.
SetGroup deleteGroup(const std::vector<int>& keys)
{
    SetGroup g;
    g.title = "the voice's deleted notes";
    for (int key : keys) {
        SetRow r{"DeleteKey" + num(key), {key}, {}};
        r.trigger.key = key;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireKeys(w, r.k[0], r.k[0]);
        w.prob("1");
        w.exp("CArticExpDel( 1{_thisEvnt})");
    };
    return g;
}

// Kits: a flam ahead of loud snare hits on the bar line and the beats (k0 key, k1 lowest velocity).
SetGroup flamGroup(const ScriptInfo& s)
{
    SetGroup g;
    g.title = "snare flams on accents";
    for (int key : {38, 40}) {
        if (std::find(s.deleted.begin(), s.deleted.end(), key) != s.deleted.end()) continue;
        SetRow r{"SnareFlam" + num(key), {key, 112}, {}};
        r.trigger.key = key;
        r.trigger.velo = 120;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireKeys(w, r.k[0], r.k[0]);
        requireVelo(w, r.k[1], 127);
        const QByteArray beat = w.call1("BeatClass", {});
        w.breakIfZero(more(w, "2", beat));
        const QByteArray lead = w.call1("MsToTicks", {"22"});
        // Room for the grace before the hit.
        w.breakIfZero(more(w, lead, "0"));
        w.breakIfZero(more(w, "_thisEvnt.Time", lead));
        const QByteArray at = w.val("0 - " + operand(lead));
        const QByteArray velo = w.outVal();
        w.func("CArticSrchLim( " + w.val("_thisEvnt.Velo * 55 / 100") + ", 1, 127, &" + velo + ")");
        w.prob("1");
        w.exp("CArticExpCreNote( 1{_thisEvnt}, 0, " + at + ", 30, _thisEvnt.Key, " + velo + ")");
    };
    return g;
}
} // namespace

ScriptTemplate kitRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    if (!info.deleted.empty()) t.add(deleteGroup(info.deleted));
    if (!info.compact) t.add(flamGroup(info));
    return t;
}
