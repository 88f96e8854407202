/*
 * Sends each message box to one process-wide handler, or to standard error with an OK answer when
 * none is set.
 */
#include "base/MessageSink.h"

#include <cstdio>
#include <mutex>

namespace qv {

namespace {
// Guards the handler returned by CurrentHandler.
std::mutex gMutex;
MessageSink::Handler& CurrentHandler()
{
    static MessageSink::Handler handler;
    return handler;
}
} // namespace

void MessageSink::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(gMutex);
    CurrentHandler() = std::move(handler);
}

int MessageSink::Show(const ByteString& text, const ByteString& caption, unsigned type)
{
    // Called from a copy after the lock is released, so a handler may itself call Show or
    // SetHandler without deadlocking.
    Handler h;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        h = CurrentHandler();
    }
    if (h) return h(text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return kIdOk;
}

} // namespace qv
