/*
 * Answers the static calls from one Store, which holds the list of records, the dialog and the
 * display flag. Set appends a finished record, the Get forms read the last one, and the list
 * builders filter by kind in recording order. The dialog calls hand the flag to the dialog, run it
 * and take the flag back. Clear has to run first: without a list Set records nothing, and without
 * a dialog the dialog calls return 0.
 */
#include "work/CArticErr.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// Shared with the dialog, which formats the latest record only when its text is read.
using MsgList = std::vector<std::shared_ptr<const CArticErrMsg>>;

struct Store {
    std::unique_ptr<MsgList> list;     // absent before the first Clear and after Delete
    std::unique_ptr<CArticErrDlg> dlg;  // likewise
    // Kept outside the dialog, so DeleteErrDlg and Delete leave it as it is.
    int disp = 1;
};

Store& S()
{
    static Store store;
    return store;
}

// The pointer is borrowed from the list and may dangle once the records are cleared, so the
// callers copy from it at once.
const CArticErrMsg* Last()
{
    const Store& s = S();
    if (!s.list || s.list->empty()) return nullptr;
    return s.list->back().get();
}

} // namespace

void CArticErr::Clear()
{
    Store& s = S();
    s.dlg.reset();
    ClearMsgList();
    s.disp = 1;
    s.dlg = std::make_unique<CArticErrDlg>();
    s.list = std::make_unique<MsgList>();
}

void CArticErr::Delete()
{
    DeleteErrDlg();
    DeleteMsgList();
}

void CArticErr::DeleteErrDlg()
{
    S().dlg.reset();
}

void CArticErr::DeleteMsgList()
{
    ClearMsgList();
    S().list.reset();
}

void CArticErr::ClearMsgList()
{
    if (S().list) S().list->clear();
}

void CArticErr::Set(std::uint8_t kind, const qv::ByteString& text, const qv::ByteString& className,
                    const qv::ByteString& function, const qv::ByteString& detail)
{
    Store& s = S();
    if (!s.list) return;
    try {
        auto msg = std::make_shared<CArticErrMsg>();
        msg->Set(kind, text, className, function, detail);
        // Appended only when completely filled, so running out of memory cannot leave a partial
        // record in the list.
        s.list->push_back(std::move(msg));
    } catch (const std::bad_alloc&) {
        // Out of memory: the record is lost and the caller is not told.
    }
}

void CArticErr::Set(const qv::ByteString& text, const qv::ByteString& className, const qv::ByteString& function,
                    const qv::ByteString& detail)
{
    Set(kKindError, text, className, function, detail);
}

void CArticErr::Get(qv::ByteString& formatted)
{
    if (const CArticErrMsg* msg = Last()) msg->Get(formatted);
}

void CArticErr::Get(std::uint8_t& kind, qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
                    qv::ByteString& detail)
{
    if (const CArticErrMsg* msg = Last()) msg->Get(kind, text, className, function, detail);
}

void CArticErr::Get(qv::ByteString& text, qv::ByteString& className, qv::ByteString& function,
                    qv::ByteString& detail)
{
    if (const CArticErrMsg* msg = Last()) msg->Get(text, className, function, detail);
}

int CArticErr::GetMsgStrList(qv::StringList& out)
{
    const Store& s = S();
    if (!s.list) return 1;
    out.RemoveAll();
    for (const auto& msg : *s.list) {
        const std::uint8_t kind = msg->GetKind();
        // Records of kind 3 are left out here; GetErrStrList gives those.
        if (kind != kKindTitle && kind != kKindWarning && kind != kKindMsgLine) continue;
        qv::ByteString text, className, function, detail;
        msg->Get(text, className, function, detail);
        // A warning has no message line of its own: its text and what it names, on one line.
        if (kind == kKindWarning && !detail.empty()) text += "  " + detail;
        out.AddTail(text);
    }
    return 0;
}

int CArticErr::GetErrStrList(qv::StringList& out)
{
    const Store& s = S();
    if (!s.list) return 1;
    out.RemoveAll();
    for (const auto& msg : *s.list) {
        // A bound and not a list of kinds, so a kind 4 record would be included although it has no
        // named constant.
        if (msg->GetKind() <= kKindWarning) continue;
        qv::ByteString formatted;
        msg->Get(formatted);
        out.AddTail(formatted);
    }
    return 0;
}

int CArticErr::IsError()
{
    const Store& s = S();
    if (!s.list) return 0;
    // The 2 equals kKindWarning, the bound of GetErrStrList, so this returns 1 exactly when that
    // list would have an entry.
    for (const auto& msg : *s.list)
        if (msg->GetKind() > 2) return 1;
    return 0;
}

int CArticErr::DoModalErrDlg(const qv::ByteString& message, unsigned type)
{
    Store& s = S();
    if (!s.dlg) return 0;
    s.dlg->Set(type, message, s.disp);
    const int result = s.dlg->DoModal();
    // Ticking the check box changes the dialog's own flag. Taking it back here carries that choice
    // over to the next dialog.
    s.disp = s.dlg->GetDisp();
    return result;
}

void CArticErr::SetStepTitle(const qv::ByteString& title)
{
    // A display switched off earlier therefore stays off only until the next step title. The flag
    // is set even when there is no list for the title.
    DispErrDlg(1);
    Set(kKindTitle, title, "", "", "");
}

int CArticErr::DoModalErrDlgWithLast(const qv::ByteString& text, unsigned type)
{
    Store& s = S();
    if (!s.dlg) return 0;
    std::shared_ptr<const CArticErrMsg> last;
    // The dialog gets a share in the record, so clearing the list before the text is read does not
    // destroy it.
    if (s.list && !s.list->empty()) last = s.list->back();
    s.dlg->SetWithRecord(type, text, std::move(last), s.disp);
    const int result = s.dlg->DoModal();
    s.disp = s.dlg->GetDisp();
    return result;
}

int CArticErr::IsDispErrDlg()
{
    return S().disp;
}

void CArticErr::DispErrDlg(int disp)
{
    S().disp = disp;
}

CArticErrDlg* CArticErr::GetErrDlg()
{
    // The Store keeps ownership; the pointer is dead after the next Clear, Delete or DeleteErrDlg.
    return S().dlg.get();
}

int CArticErr::GetMsgCount()
{
    const Store& s = S();
    return s.list ? static_cast<int>(s.list->size()) : 0;
}
