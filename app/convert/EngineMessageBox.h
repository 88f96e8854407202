// The engine's message boxes, shown by the program.
//
// The engine raises a box on the thread that called it: during a conversion the conversion
// thread, where no widget may live. show() is the message function of the program's module
// record: it shows a modal box titled "QUORVEL" with the text and OK on the GUI thread, handing
// the text over and waiting for the answer when called from another thread. Engine texts are
// CP932 bytes.
#pragma once

#include <QString>

class EngineMessageBox {
public:
    // The answer is 1 (OK).
    static int show(const char* text, const char* caption, unsigned type);
    // CP932 bytes to text; a byte sequence that is no CP932 character becomes U+FFFD.
    static QString decodeCp932(const char* text);
};
