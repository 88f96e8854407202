// The reset notice that the document's reset step shows.
//
// The library carries no dialog template, so the notice keeps its text and shows nothing: its
// modal run gives the failure result at once.
#pragma once

#include "base/ByteString.h"

class CDlgGSReset {
public:
    static constexpr int kFailed = -1;

    const qv::ByteString& GetText() const { return m_text; }
    void SetText(const qv::ByteString& text) { m_text = text; }
    int DoModal() const { return kFailed; }

private:
    qv::ByteString m_text;
};
