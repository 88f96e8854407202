#include "rules/RuleFamilies.h"

#include "rules/RuleFamilyGuitarBend.h"

ScriptTemplate familyRows(const ScriptInfo& info)
{
    const int type = info.voiceType;
    if (type >= 0 && type <= 8) {
        ScriptTemplate t = guitarLeadRows(info);
        // The bends stand ahead of the falls and the vibrato rows, so neither takes a note a
        // bend row would curve.
        guitarBend::addAheadOfFallsAndVibrato(t, info);
        t.include(guitarRhythmRows(info));
        return t;
    }
    if (type >= 9 && type <= 12) return bassRows(info);
    if (type == 13) return stringRows(info);
    if (type == 14 || type == 18) return choirRows(info);
    if (type >= 15 && type <= 17) return hornRows(info);
    if (type >= 19 && type <= 22) return kitRows(info);
    return {};
}
