/*
 * Keeps the process's one bridge table, its entries null until set.
 */
#include "work/ArticBridgePlug.h"

namespace {
ArticBridgePlug g_plug;
} // namespace

void work::SetBridgePlug(const ArticBridgePlug& plug)
{
    g_plug = plug;
}

const ArticBridgePlug& work::GetBridgePlug()
{
    return g_plug;
}
