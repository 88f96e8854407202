#include "host/CQuorvelCoreLock.h"

#include <mutex>

namespace {

std::recursive_mutex& Mutex()
{
    // Never destroyed: a thread may still leave an operation while the process ends.
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace

CQuorvelCoreLock::CQuorvelCoreLock()
{
    Mutex().lock();
}

CQuorvelCoreLock::~CQuorvelCoreLock()
{
    Mutex().unlock();
}
