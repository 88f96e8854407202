// One record of the engine's error store (CArticErr).
//
// A record holds a kind (1 step title, 3 error, 5 message line for the caller's list; 0 in a
// new record), the message text, the class name, the member-function name and a detail line.
// Get into one string gives the record as the labelled text the error dialog shows.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <cstdint>

class CArticErrMsg : public qv::Object {
    QV_DECLARE_CLASS(CArticErrMsg)

public:
    CArticErrMsg() = default;

    // The four texts with kind 3; the second form then sets the given kind.
    void Set(const qv::ByteString& text, const qv::ByteString& className, const qv::ByteString& function,
             const qv::ByteString& detail);
    void Set(std::uint8_t kind, const qv::ByteString& text, const qv::ByteString& className,
             const qv::ByteString& function, const qv::ByteString& detail);

    void Get(qv::ByteString& text, qv::ByteString& className, qv::ByteString& function, qv::ByteString& detail) const;
    void Get(std::uint8_t& kind, qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
             qv::ByteString& detail) const;
    // The formatted record: CR, "内容 : " text, CR, "ｸﾗｽ名 : " class, CR, "ﾒﾝﾊﾞ関数名 : " function,
    // CR, "詳細情報 : " detail, CR (CP932; CR is the only separator).
    void Get(qv::ByteString& formatted) const;

    std::uint8_t GetKind() const { return kind_; }
    void SetKind(std::uint8_t kind) { kind_ = kind; }
    // Kind 0 and four empty texts.
    void Clear();

private:
    std::uint8_t kind_ = 0;
    qv::ByteString text_;
    qv::ByteString className_;
    qv::ByteString function_;
    qv::ByteString detail_;
};
