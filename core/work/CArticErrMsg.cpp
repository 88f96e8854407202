/*
 * Stores a kind and four texts, hands them out singly or joined under labels, and resets them. The
 * joined form leaves the kind out, so a reader who needs it must use GetKind or the five-output
 * Get.
 */
#include "work/CArticErrMsg.h"

#include "base/Texts.h"

#include <utility>

void CArticErrMsg::Set(const qv::ByteString& text, const qv::ByteString& className, const qv::ByteString& function,
                       const qv::ByteString& detail)
{
    kind_ = 3;
    text_ = text;
    className_ = className;
    function_ = function;
    detail_ = detail;
}

void CArticErrMsg::Set(std::uint8_t kind, const qv::ByteString& text, const qv::ByteString& className,
                       const qv::ByteString& function, const qv::ByteString& detail)
{
    Set(text, className, function, detail);
    // Has to follow the call above, which sets kind 3.
    kind_ = kind;
}

void CArticErrMsg::Get(qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
                       qv::ByteString& detail) const
{
    text = text_;
    className = className_;
    function = function_;
    detail = detail_;
}

void CArticErrMsg::Get(std::uint8_t& kind, qv::ByteString& text, qv::ByteString& className,
                       qv::ByteString& function, qv::ByteString& detail) const
{
    kind = kind_;
    Get(text, className, function, detail);
}

void CArticErrMsg::Get(qv::ByteString& formatted) const
{
    qv::ByteString s;
    // The 64 covers labels and separators: the labels the tests expect take 39 bytes and the five
    // CRs 5, so the appends need no reallocation.
    s.reserve(64 + text_.size() + className_.size() + function_.size() + detail_.size());
    s += '\r';
    s += qv::txt::kErrMsgTextLabel;
    s += text_;
    s += '\r';
    s += qv::txt::kErrMsgClassLabel;
    s += className_;
    s += '\r';
    s += qv::txt::kErrMsgFuncLabel;
    s += function_;
    s += '\r';
    s += qv::txt::kErrMsgDetailLabel;
    s += detail_;
    s += '\r';
    // Assigned last, so an allocation failure on the way leaves the caller's string as it was.
    formatted = std::move(s);
}

void CArticErrMsg::Clear()
{
    kind_ = 0;
    text_.clear();
    className_.clear();
    function_.clear();
    detail_.clear();
}
