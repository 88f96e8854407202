// The engine's error dialog, as data.
//
// CArticErr passes each error text here with a message-box type and its display flag. The
// library has no layout for the dialog: DoModal shows nothing and returns at once, so error
// reporting never waits for a user. What the dialog would show is kept as data: the five
// line fields (filled from the first five non-empty lines of the message), the icon chosen by
// the type and the "do not show again" check box, which follows the display flag.
//
// Nothing shows the dialog, so its text is made only when something reads it: the message of
// SetWithRecord (a head line and an error record) is formatted, and any message is cut into the
// line fields, at the first read.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <array>
#include <memory>

class CArticErrMsg;

class CArticErrDlg : public qv::Object {
    QV_DECLARE_CLASS(CArticErrDlg)

public:
    // Dialog template and control identifiers.
    static constexpr int kIdd = 30068;
    static constexpr int kIdLine1 = 30069;
    static constexpr int kIdLine2 = 30070;
    static constexpr int kIdLine3 = 30075;
    static constexpr int kIdLine4 = 30071;
    static constexpr int kIdLine5 = 30072;
    static constexpr int kIdIcon = 30073;
    static constexpr int kIdChkDisp = 30074;
    // The line fields in the order they are filled.
    static constexpr std::array<int, 5> kLineIds = {kIdLine1, kIdLine2, kIdLine3, kIdLine4, kIdLine5};

    // The system icon shown for the type's bits 0xF0.
    enum class Icon { Hand, Question, Exclamation, Asterisk, Application };

    // DoModal's result when the modal loop cannot run (there is no layout).
    static constexpr int kModalFailed = -1;

    // Type 0x30 (exclamation), empty message, display flag 1.
    CArticErrDlg();
    CArticErrDlg(unsigned type, const qv::ByteString& message, int disp);

    virtual void Init() {}
    virtual unsigned GetType() const { return type_; }
    virtual void SetType(unsigned type);  // then ResetIcnType
    virtual int GetDisp() const { return disp_; }
    virtual void SetDisp(int disp);  // then ResetChkDisp
    virtual void GetAllMsg(qv::ByteString* message) const;
    virtual qv::ByteString GetAllMsg() const { return Message(); }
    virtual void SetAllMsg(const qv::ByteString& message);  // then SeparateAllMsg
    // Any pointer may be null.
    virtual void Get(unsigned* type, qv::ByteString* message, int* disp) const;
    // SetType, SetAllMsg, SetDisp.
    virtual void Set(unsigned type, const qv::ByteString& message, int disp);
    // As Set with the message head, CR and the record formatted (CArticErrMsg::Get; nothing
    // for a null record), made when it is first read.
    void SetWithRecord(unsigned type, const qv::ByteString& head, std::shared_ptr<const CArticErrMsg> record,
                       int disp);
    // Check box ticked when the display flag is 0, cleared otherwise.
    virtual void ResetChkDisp();
    // Icon for the type's bits 0xF0.
    virtual void ResetIcnType();
    // Fills the five line fields from the message's lines (CR / LF separated, empty lines
    // skipped); lines after the fifth are not shown.
    virtual void SeparateAllMsg();

    // With the display flag 0 returns 1 at once. Otherwise the modal loop would run, but there
    // is no layout: nothing is shown and kModalFailed is returned; the flag stays as it was.
    virtual int DoModal();
    // Set-up of the shown dialog: icon, check box, line fields; returns 1.
    virtual int OnInitDialog();
    // Click on the check box: ticked sets the display flag to 0, cleared sets it to 1.
    void OnChkDisp(bool ticked);

    // What the controls hold: the text of a line field ("" for another id), the icon and
    // whether the check box is ticked.
    const qv::ByteString& GetItemText(int id) const;
    Icon GetIcon() const { return icon_; }
    bool IsChkDispTicked() const { return chkDisp_; }

private:
    // The message, formatted now if it is still a head and a record.
    const qv::ByteString& Message() const;
    // Cuts the message into the line fields now if that is still due.
    void Lines() const;
    void Split() const;

    unsigned type_ = 0x30;
    mutable qv::ByteString message_;
    mutable qv::ByteString head_;                            // with record_: the message to make
    mutable std::shared_ptr<const CArticErrMsg> record_;
    mutable bool pending_ = false;                           // message_ is still head_ and record_
    mutable bool linesDue_ = false;                          // lines_ do not yet hold message_
    int disp_ = 1;
    mutable std::array<qv::ByteString, 5> lines_;
    Icon icon_ = Icon::Exclamation;
    bool chkDisp_ = false;
};
