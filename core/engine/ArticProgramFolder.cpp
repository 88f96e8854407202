/*
 * Holds one function pointer, null until set, and calls it anew for each request.
 */
#include "engine/ArticProgramFolder.h"

namespace engine {

namespace {
ProgramFolderFn g_programFolder = nullptr;
} // namespace

void SetProgramFolderPlug(ProgramFolderFn fn)
{
    g_programFolder = fn;
}

qv::ByteString GetProgramFolder()
{
    return g_programFolder ? g_programFolder() : qv::ByteString();
}

} // namespace engine
