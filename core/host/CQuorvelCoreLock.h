// The library's conversion lock, as a scope that holds it: every operation of the library
// interface (CQuorvelCoreImpl's and the two exported functions) runs under it, except those of a
// core's own request record (GetConvParam and the rule lines), which touch nothing shared.
//
// The engine keeps process-wide state for the conversion in progress (the editor bridge's
// running driver, editor manager and preferences, the error store, the phrase-file cache), and
// making or deleting a core's processor or document empties or deletes the shared parts. Under
// the lock the operations of cores on different threads run one at a time, a whole conversion
// among them, while the others wait. It is recursive: an operation calls others of the interface.
// Keeping one core to one thread at a time stays the caller's part.
#pragma once

class CQuorvelCoreLock {
public:
    // Waits until no other thread holds the lock.
    CQuorvelCoreLock();
    ~CQuorvelCoreLock();
    CQuorvelCoreLock(const CQuorvelCoreLock&) = delete;
    CQuorvelCoreLock& operator=(const CQuorvelCoreLock&) = delete;
};
