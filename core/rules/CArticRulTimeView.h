// A time range as the rule engine sees it.
//
// A conversion can run its rules per time range; each range (CArticTimeInfo, which sits above
// the rule engine) gives its rule container this view, and search steps read the range's start
// and end through CArticRul::GetTimeInfo. Nothing is owned or deleted through it.
#pragma once

#include <cstdint>

class CArticRulTimeView {
public:
    // Start (inclusive) and end (exclusive) in ticks at 480 per quarter note.
    virtual std::int64_t GetTimeS() const = 0;
    virtual std::int64_t GetTimeE() const = 0;

protected:
    ~CArticRulTimeView() = default;
};
