// Base class of the program's in-memory Standard MIDI File (CSmf).
#pragma once

class CChunkBase {
public:
    virtual ~CChunkBase() = default;
};
