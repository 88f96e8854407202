/*
 * Keeps a type, a message and a display flag, and derives from them an icon, a check box state and
 * five text lines. Type and flag changes take effect at once, while setting a message only marks
 * the text as due. Message joins a waiting head and record on the first read, and Split cuts the
 * result into lines when a line field is first read. Const readers thus write mutable members, so
 * two threads reading one object would race.
 */
#include "work/CArticErrDlg.h"

#include "work/CArticErrMsg.h"
#include "work/CExString.h"

#include <utility>

CArticErrDlg::CArticErrDlg()
{
    ResetIcnType();
    ResetChkDisp();
}

CArticErrDlg::CArticErrDlg(unsigned type, const qv::ByteString& message, int disp)
    : type_(type), message_(message), disp_(disp)
{
    ResetIcnType();
    ResetChkDisp();
    SeparateAllMsg();
}

void CArticErrDlg::SetType(unsigned type)
{
    type_ = type;
    ResetIcnType();
}

void CArticErrDlg::SetDisp(int disp)
{
    disp_ = disp;
    ResetChkDisp();
}

void CArticErrDlg::GetAllMsg(qv::ByteString* message) const
{
    if (message) *message = Message();
}

void CArticErrDlg::SetAllMsg(const qv::ByteString& message)
{
    message_ = message;
    head_.clear();
    record_.reset();
    // Without this the next Message call would replace the new text with the head and record of an
    // earlier SetWithRecord.
    pending_ = false;
    linesDue_ = true;  // SeparateAllMsg at the first read
}

void CArticErrDlg::Get(unsigned* type, qv::ByteString* message, int* disp) const
{
    if (type) *type = type_;
    if (message) *message = Message();
    if (disp) *disp = disp_;
}

void CArticErrDlg::SetWithRecord(unsigned type, const qv::ByteString& head, std::shared_ptr<const CArticErrMsg> record,
                                 int disp)
{
    SetType(type);
    message_.clear();
    head_ = head;
    record_ = std::move(record);
    pending_ = true;
    linesDue_ = true;
    SetDisp(disp);
}

const qv::ByteString& CArticErrDlg::Message() const
{
    if (pending_) {
        qv::ByteString formatted;
        if (record_) record_->Get(formatted);
        // With a null record only the head and the CR remain, such as "Title\r".
        message_ = head_ + "\r" + formatted;
        head_.clear();
        record_.reset();
        pending_ = false;
    }
    return message_;
}

void CArticErrDlg::Lines() const
{
    if (linesDue_) Split();
}

void CArticErrDlg::Set(unsigned type, const qv::ByteString& message, int disp)
{
    SetType(type);
    SetAllMsg(message);
    SetDisp(disp);
}

void CArticErrDlg::ResetChkDisp()
{
    chkDisp_ = disp_ == 0;
}

void CArticErrDlg::ResetIcnType()
{
    // Only bits 4 to 7 count: 0x14 gives 0x10 (Hand) and 0x140 gives 0x40 (Asterisk).
    switch (type_ & 0xF0u) {
    case 0x10: icon_ = Icon::Hand; break;
    case 0x20: icon_ = Icon::Question; break;
    case 0x30: icon_ = Icon::Exclamation; break;
    case 0x40: icon_ = Icon::Asterisk; break;
    default: icon_ = Icon::Application; break;
    }
}

void CArticErrDlg::SeparateAllMsg()
{
    Split();
}

void CArticErrDlg::Split() const
{
    linesDue_ = false;
    // The returns below leave later fields unwritten, so text of a longer earlier message would
    // stay in them.
    for (auto& line : lines_) line.clear();
    const qv::ByteString delims = "\r\n";
    // Tokens are taken off a copy, so message_ keeps its full text for GetAllMsg.
    CExString rest(Message());
    lines_[0] = rest.GetTokenMB(rest, delims);
    if (rest.empty()) return;
    lines_[1] = rest.GetTokenMB(rest, delims);
    if (rest.empty()) return;
    lines_[2] = rest.GetTokenMB(rest, delims);
    lines_[3] = rest.GetTokenMB(rest, delims);
    if (rest.empty()) return;
    lines_[4] = rest.GetTokenMB(rest, delims);
}

int CArticErrDlg::DoModal()
{
    if (disp_ == 0) return 1;
    // No layout for the dialog: the modal loop fails before anything is shown.
    return kModalFailed;
}

int CArticErrDlg::OnInitDialog()
{
    ResetIcnType();
    ResetChkDisp();
    SeparateAllMsg();
    return 1;
}

void CArticErrDlg::OnChkDisp(bool ticked)
{
    disp_ = ticked ? 0 : 1;
    chkDisp_ = ticked;
}

const qv::ByteString& CArticErrDlg::GetItemText(int id) const
{
    static const qv::ByteString kEmpty;
    for (std::size_t i = 0; i < kLineIds.size(); ++i) {
        if (kLineIds[i] != id) continue;
        // Only a line field's id causes the formatting and cutting. The returned reference changes
        // with the next Split.
        Lines();
        return lines_[i];
    }
    return kEmpty;
}
