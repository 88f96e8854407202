// Where the engine's message boxes go.
//
// The engine never opens a window: a message box becomes a call to the handler the host set
// (by default the text goes to standard error and the answer is OK). The window-message
// pump of long loops does nothing.
#pragma once

#include "base/ByteString.h"

#include <functional>

namespace qv {

class MessageSink {
public:
    static constexpr int kIdOk = 1;
    static constexpr unsigned kIconStop = 0x10;
    static constexpr unsigned kIconWarning = 0x30;

    // Handler: (text, caption, type flags) -> answer.
    using Handler = std::function<int(const ByteString&, const ByteString&, unsigned)>;

    // Sets the handler; an empty one restores the default.
    static void SetHandler(Handler handler);
    static int Show(const ByteString& text, const ByteString& caption, unsigned type);
    // Hands pending window messages to the platform: there are none.
    static void PumpMessage() {}
};

} // namespace qv
