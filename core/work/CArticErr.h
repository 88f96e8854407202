// The engine's process-wide error store.
//
// Every engine object that fails records an error here (Set without a kind: kind 3) and shows
// the formatted record through the error dialog (DoModalErrDlg, which never waits). The engine
// front records a step title (kind 1) before each pipeline step; error reporters add message
// lines (kind 5) for the caller. The front and the processor ask IsError and collect the
// titles and message lines with GetMsgStrList. Clear starts a fresh store (constructors and
// resets of CArticCore / CArticProc), Delete removes it (their destructors); before the first
// Clear and after Delete nothing is recorded.
//
// The store is unguarded: it serves the one conversion in progress, on its thread.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "work/CArticErrDlg.h"
#include "work/CArticErrMsg.h"

#include <cstdint>

class CArticErr : public qv::Object {
    QV_DECLARE_CLASS(CArticErr)

public:
    // Record kinds.
    static constexpr std::uint8_t kKindTitle = 1;
    static constexpr std::uint8_t kKindWarning = 2;  // not an error (IsError stays 0)
    static constexpr std::uint8_t kKindError = 3;
    static constexpr std::uint8_t kKindMsgLine = 5;

    CArticErr() = default;

    // Deletes dialog and records, sets the display flag to 1, makes a new dialog and list.
    static void Clear();
    // Deletes the dialog, every record and the list (DeleteErrDlg, then DeleteMsgList).
    static void Delete();
    static void DeleteErrDlg();
    static void DeleteMsgList();  // runs ClearMsgList first
    static void ClearMsgList();

    // Appends a record; nothing while there is no list. The form without a kind records kind 3.
    static void Set(std::uint8_t kind, const qv::ByteString& text, const qv::ByteString& className,
                    const qv::ByteString& function, const qv::ByteString& detail);
    static void Set(const qv::ByteString& text, const qv::ByteString& className, const qv::ByteString& function,
                    const qv::ByteString& detail);

    // The last record: formatted (see CArticErrMsg::Get) or its fields. Outputs are left as
    // they were when there is no record.
    static void Get(qv::ByteString& formatted);
    static void Get(std::uint8_t& kind, qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
                    qv::ByteString& detail);
    static void Get(qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
                    qv::ByteString& detail);

    // 1 without a list (out untouched); else out becomes the texts of the kind 1 and kind 5
    // records and of the warnings (text and detail) in recording order, and the result is 0.
    static int GetMsgStrList(qv::StringList& out);
    // Likewise the records above a warning, each formatted (see CArticErrMsg::Get).
    static int GetErrStrList(qv::StringList& out);
    // 1 when some record has a kind above 2.
    static int IsError();

    // Passes type, message and the display flag to the dialog, runs it and keeps the flag it
    // returns. Returns the dialog's result, 0 without a dialog. Never waits.
    static int DoModalErrDlg(const qv::ByteString& message, unsigned type);
    static int IsDispErrDlg();
    static void DispErrDlg(int disp);
    // A pipeline step's start: the dialog display switched on, the title recorded (kind 1).
    static void SetStepTitle(const qv::ByteString& title);
    // The dialog with text, a carriage return and the latest record formatted (made when the
    // dialog's text is read).
    static int DoModalErrDlgWithLast(const qv::ByteString& text, unsigned type);

    // The dialog (null before the first Clear and after Delete) and the number of records.
    static CArticErrDlg* GetErrDlg();
    static int GetMsgCount();
};
