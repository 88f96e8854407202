// What the editing toolkit needs of the running expression event.
//
// While an expression's stage operation runs, the toolkit's validated primitives report their
// failures through it (CArticWrkUtil::SetExpEvnt). CArticExpEvnt implements it; the toolkit
// sees no more of the expression classes than this.
#pragma once

#include "base/ByteString.h"

#include <cstdint>

class CArticExpEvntReport {
public:
    virtual ~CArticExpEvntReport() = default;

    // 0 while the event has not reported an error, 3 after it has.
    virtual std::uint8_t GetErrKind() const = 0;
    // Records and shows the error once (does nothing when the error kind is not 0).
    virtual void DispErrMsg(qv::ByteString title, qv::ByteString message, qv::ByteString function,
                            qv::ByteString detail) = 0;
    // Records and shows a warning once (the event goes on and its error kind stays); an event
    // that keeps no warnings ignores it.
    virtual void DispWarnMsg(qv::ByteString /*message*/, qv::ByteString /*function*/) {}

protected:
    CArticExpEvntReport() = default;
    CArticExpEvntReport(const CArticExpEvntReport&) = default;
    CArticExpEvntReport& operator=(const CArticExpEvntReport&) = default;
};
