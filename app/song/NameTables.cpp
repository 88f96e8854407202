/*
 * Maps a note number to its pitch-class name: 61 % 12 = 1 gives "C#".
 */
#include "song/NameTables.h"

const char* noteName(int note)
{
    if (note < 0 || note > 127)
        return "";
    return NoteNames[static_cast<std::size_t>(note % 12)];
}
