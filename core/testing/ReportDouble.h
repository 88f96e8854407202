// The report sink of the editing toolkit's tests: it stands in for the running expression event,
// records the error reports it is given (only the first while firstOnly, as an expression event
// keeps one) and the warnings, and answers the error kind.
#pragma once

#include "base/ByteString.h"
#include "work/CArticExpEvntReport.h"

#include <cstdint>
#include <vector>

namespace qvtest {

class ReportDouble : public CArticExpEvntReport {
public:
    explicit ReportDouble(bool keepFirstOnly = true) : firstOnly(keepFirstOnly) {}

    std::uint8_t GetErrKind() const override { return kind; }
    void DispErrMsg(qv::ByteString title, qv::ByteString message, qv::ByteString function,
                    qv::ByteString detail) override
    {
        if (firstOnly && kind) return;
        reports.push_back({title, message, function, detail});
        kind = 3;
    }
    void DispWarnMsg(qv::ByteString message, qv::ByteString function) override
    {
        warnings.push_back({message, function});
    }

    bool firstOnly;
    std::uint8_t kind = 0;
    std::vector<std::vector<qv::ByteString>> reports;   // title, message, function, detail
    std::vector<std::vector<qv::ByteString>> warnings;  // message, function
};

}  // namespace qvtest
