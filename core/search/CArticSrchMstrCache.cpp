/*
 * Gives each thread a cache of its own, built on first use.
 */
#include "search/CArticSrchMstrCache.h"

CArticSrchMstrCache& CArticSrchMstrCache::ForThread()
{
    static thread_local CArticSrchMstrCache cache;
    return cache;
}
