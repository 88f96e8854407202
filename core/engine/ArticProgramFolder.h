// The program folder as the staged front sees it.
//
// The folder belongs to the library's application object in the song host, above the engine;
// its start-up fills this plug with an explicit call. Unplugged, the folder is empty.
#pragma once

#include "base/ByteString.h"

namespace engine {

// Answers the program folder, ending with its separator.
using ProgramFolderFn = qv::ByteString (*)();

void SetProgramFolderPlug(ProgramFolderFn fn);
qv::ByteString GetProgramFolder();

} // namespace engine
