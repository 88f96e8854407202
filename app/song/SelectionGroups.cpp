/*
 * Holds one chosen voice per selection group in a static array shared by the whole program.
 */
#include "song/SelectionGroups.h"

#include "song/VoiceTables.h"

std::array<int, SelectionGroups::GroupCount> SelectionGroups::groups_{};

void SelectionGroups::setDefaults()
{
    groups_ = {0, 26, 38, 45, 53, 56, 82, 84, 128, 149};
}

void SelectionGroups::setFirstMembers()
{
    // The lowest matching voice wins; a group without members keeps its earlier value.
    for (int group = 0; group < GroupCount; ++group)
        for (int voice = 0; voice < VoiceRowCount; ++voice)
            if (voiceTableEntry(voice)->selectionGroup == group) {
                groups_[static_cast<std::size_t>(group)] = voice;
                break;
            }
}

int SelectionGroups::get(int group)
{
    // The 0 for an unknown group is also a valid voice number.
    return group >= 0 && group < GroupCount ? groups_[static_cast<std::size_t>(group)] : 0;
}

void SelectionGroups::set(int group, int voice)
{
    const VoiceTableEntry* entry = voiceTableEntry(voice);
    // A voice of another group, or one without a table entry, is ignored silently.
    if (group >= 0 && group < GroupCount && entry && entry->selectionGroup == group)
        groups_[static_cast<std::size_t>(group)] = voice;
}
