// The last voice chosen in each of the ten groups of interchangeable voices (a voice belongs to
// group g when its voice-table group is g). Process-wide: the channel records read it when they
// select a voice, the conversion context keeps it and the window stores it in the settings.
// Read and written from the window's thread only.
#pragma once

#include <array>

class SelectionGroups {
public:
    static constexpr int GroupCount = 10;

    // Groups 0..9 = 0, 26, 38, 45, 53, 56, 82, 84, 128, 149.
    static void setDefaults();
    // Each group = its lowest member voice; a group without members keeps its value.
    static void setFirstMembers();
    // The group's value; 0 for a group outside 0..9.
    static int get(int group);
    // Stores voice as the group's value when the group is 0..9 and the voice a member of it.
    static void set(int group, int voice);

private:
    static std::array<int, GroupCount> groups_;
};
