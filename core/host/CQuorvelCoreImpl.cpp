/*
 * Carries out the program's calls on one core: it builds and ties together a processor and a
 * document, and turns song bytes into converted song bytes. A conversion reads the song into the
 * document, or reuses the document when the bytes are those written last, lets the processor work
 * on it and writes it to a new buffer that the core keeps. Three caches speed up repeated
 * conversions and are cleared whenever the current document changes. The processor should exist
 * before CreateDocument, which attaches the document's host services to it.
 */
#include "host/CQuorvelCoreImpl.h"

#include "base/CacheAudit.h"
#include "base/MessageSink.h"
#include "base/SlotPool.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelCoreLock.h"
#include "host/CQuorvelDoc.h"
#include "host/CQuorvelProc.h"

#include <climits>
#include <cstdlib>

namespace {

// Runs an operation for the program: an exception that escapes becomes the failure answer.
template <class Result, class Operation>
Result Caught(Result failure, Operation&& operation) noexcept
{
    // Both wrappers are noexcept, so an exception not caught here would end the whole program.
    try {
        return operation();
    } catch (...) {
        return failure;
    }
}

// Caught, under the library's lock.
template <class Result, class Operation>
Result Guarded(Result failure, Operation&& operation) noexcept
{
    // The lock is taken inside Caught, so a failure to take it also becomes the failure answer.
    // Operations call one another under it, as CreateDocument does DeleteDocument, so it must
    // admit a thread that already holds it.
    return Caught(failure, [&]() -> Result {
        const CQuorvelCoreLock lock;
        return operation();
    });
}

// For operations without a result; the zeros merely satisfy the other form, and a failure leaves
// no sign for the caller.
template <class Operation>
void Guarded(Operation&& operation) noexcept
{
    Guarded(0, [&] {
        operation();
        return 0;
    });
}

} // namespace

CQuorvelCoreImpl::CQuorvelCoreImpl(bool appInitialised) : m_appInitialised(appInitialised) {}

CQuorvelCoreImpl::~CQuorvelCoreImpl()
{
    Guarded([this] {
        ReleaseOutput();
        DeleteProcessor();
        // After this a document still set belongs to the giver of SetDocument and is left alone.
        if (m_document == m_created.get()) m_document = nullptr;
        m_created.reset();
        if (m_appInitialised) {
            GetQuorvelApp().ExitInstance();
            // Takes the program's function out of the process-wide sink, so no message reaches it
            // after the core is gone.
            qv::MessageSink::SetHandler(nullptr);
        }
    });
}

void CQuorvelCoreImpl::ReleaseOutput()
{
    std::free(m_output);
    m_output = nullptr;
}

std::unique_ptr<CQuorvelProc> CQuorvelCoreImpl::NewProcessor()
{
    return std::make_unique<CQuorvelProc>();
}

std::unique_ptr<CQuorvelDoc> CQuorvelCoreImpl::NewDocument()
{
    return CQuorvelDoc::Create();
}

int CQuorvelCoreImpl::WriteSong(CDataManager& writer, std::uint8_t*& buffer, std::size_t& length)
{
    return writer.WriteSong(buffer, length, m_processor->GetConvPrm());
}

CQuorvelProc* CQuorvelCoreImpl::CreateProcessor()
{
    return Guarded<CQuorvelProc*>(nullptr, [this] {
        // The old processor goes first: if making the new one throws, the core has none and the
        // answer is null. The new one is not attached to the current document here.
        if (m_processor) DeleteProcessor();
        m_processor = NewProcessor();
        return m_processor.get();
    });
}

void CQuorvelCoreImpl::DeleteProcessor()
{
    Guarded([this] { m_processor.reset(); });
}

void CQuorvelCoreImpl::AttachManager(CKPXManager* manager, int withStagedFront)
{
    Guarded([&] {
        if (!m_processor) return;
        m_processor->PresetPreference();
        m_processor->SetManager(manager);
        m_processor->SetCoreMN(withStagedFront != 0);
    });
}

void CQuorvelCoreImpl::RefreshPorts()
{
    Guarded([this] {
        if (m_processor) m_processor->ResetPortName();
    });
}

void CQuorvelCoreImpl::CreateDocument()
{
    Guarded([this] {
        // The caches describe the outgoing document, and a new one might be allocated at the same
        // address.
        m_written.Clear();
        m_chunks.Clear();
        m_readForms.Clear();
        if (m_document) DeleteDocument();
        if (m_created) {  // made here, then replaced through SetDocument
            DetachFrom(*m_created);
            m_created.reset();
        }
        m_created = NewDocument();
        m_document = m_created.get();
        if (m_document) AttachManager(m_document->GetKPXManager(), 1);
    });
}

void CQuorvelCoreImpl::DeleteDocument()
{
    Guarded([this] {
        m_written.Clear();
        m_chunks.Clear();
        m_readForms.Clear();
        if (!m_document) return;
        // Must come before the deletion, since it asks the document for its manager.
        DetachFrom(*m_document);
        if (m_document == m_created.get())
            m_created.reset();
        else
            delete m_document;  // given to SetDocument, which hands it over to this deletion
        m_document = nullptr;
        // The song's objects are all freed: the next song's should lie in the order they are made.
        qv::SlotPool::OrderAllFreeSlots();
    });
}

void CQuorvelCoreImpl::DetachFrom(const CQuorvelDoc& doc)
{
    // Nothing in the processor may keep the host services that die with the document.
    if (m_processor && m_processor->GetManager() == doc.GetKPXManager()) {
        // Undoes AttachManager in reverse, switching the staged front off while the manager is
        // still set. A processor attached to another manager is left as it is.
        m_processor->SetCoreMN(false);
        m_processor->SetManager(nullptr);
    }
}

void CQuorvelCoreImpl::SetDocument(CQuorvelDoc* document)
{
    Guarded([&] {
        m_written.Clear();
        m_chunks.Clear();
        m_readForms.Clear();
        // The former document is not deleted and the processor is not attached to the new one; a
        // caller who needs that uses AttachManager.
        m_document = document;
    });
}

int CQuorvelCoreImpl::CheckLibraryFiles()
{
    return Guarded(0, [this] { return m_processor && m_processor->CheckLibFiles() ? 1 : 0; });
}

int CQuorvelCoreImpl::ConvertSmf(std::uint8_t** data, int* length)
{
    return Guarded(0, [&] { return Convert(data, length); });
}

int CQuorvelCoreImpl::Convert(std::uint8_t** data, int* length)
{
    if (!data || !length) return 0;
    m_errorText.clear();
    CDataManager song(m_document);
    song.SetChunkCache(&m_chunks);
    song.SetReadFormCache(&m_readForms);
    // Answers success with the caller's pointer and length untouched, even when there is no
    // document.
    if (!m_processor) return 1;

    SongFileHeader header;
    // A negative length is refused before the cast below, which would turn -1 into the largest
    // size. Zero is passed on to the reader.
    if (!m_document || !*data || *length < 0) {
        m_written.Clear();
        m_errorText = kLoadError;
        return 0;
    }
    const auto inputLength = static_cast<std::size_t>(*length);
    // The bytes written last, of a document unchanged since, need no reading.
    const bool reuse = m_written.Matches(m_document, *data, inputLength) && song.IsReadForm();
    const int loaded = reuse ? song.ReuseSong(m_written.GetSmpteTime(), m_written.GetSmpteFraction())
                             : song.ReadSong(*data, inputLength, header);
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (reuse && loaded && qv::audit::Due(uses, qv::audit::kEvery)) m_written.Audit(*m_document);
    }
    // Run is about to change the document, so the record of what it held ends here and is renewed
    // only after a successful write.
    m_written.Clear();
    if (!loaded) {
        m_errorText = kLoadError;
        return 0;
    }
    m_document->SelectChannelBlocks(m_processor->GetConvPrm().m_ch);
    m_processor->SetConvPending(1);
    m_processor->Run(m_document);
    // An error from the run does not stop the writing: the caller receives the song along with the
    // result 0.
    m_errorText = m_processor->GetErrorText();

    std::uint8_t* written = nullptr;
    std::size_t writtenLength = 0;
    // The length goes back as an int, so a longer song counts as a failed write. free accepts the
    // null that a failure may leave.
    if (!WriteSong(song, written, writtenLength) || !written || writtenLength > INT_MAX) {
        std::free(written);
        written = nullptr;
        writtenLength = 0;
        // The caller would take an empty result for the song.
        if (m_errorText.empty()) m_errorText = kSaveError;
    } else if (!song.FiltersSysex(m_processor->GetConvPrm())) {
        // When FiltersSysex holds, nothing is kept, and the next conversion reads its bytes anew.
        m_written.Keep(*m_document, written, writtenLength, song.GetSmpteTime(), song.GetSmpteFraction());
    }
    *data = written;
    *length = static_cast<int>(writtenLength);
    // The input may be this very buffer, so it is freed only after reading and writing are done.
    // After a failed write the caller holds null and length 0, not the freed address.
    std::free(m_output);
    m_output = written;
    return m_errorText.empty() ? 1 : 0;
}

void CQuorvelCoreImpl::SetResolution(int beatResolution)
{
    Guarded([&] {
        if (m_processor) m_processor->SetResolution(beatResolution);
    });
}

// The request record's operations touch only this core's own record, no process-wide state: they
// run without the lock (one core on one thread at a time stays the caller's part), as the program
// passes a script's lines one by one.
CQVConvPrm* CQuorvelCoreImpl::GetConvParam()
{
    return Caught<CQVConvPrm*>(nullptr,
                                [this] { return m_processor && m_document ? &m_processor->GetConvPrm() : nullptr; });
}

void CQuorvelCoreImpl::ClearRuleLines()
{
    Caught(0, [this] {
        if (CQVConvPrm* prm = GetConvParam()) prm->ClearRuleLines();
        return 0;
    });
}

void CQuorvelCoreImpl::AddRuleLine(const char* text, int length)
{
    Caught(0, [&] {
        CQVConvPrm* prm = GetConvParam();
        // Null text is accepted for an empty line only, and a negative length is dropped before
        // the cast could make it huge.
        if (prm && length >= 0 && (text || length == 0)) prm->AddRuleLine(text, static_cast<std::size_t>(length));
        return 0;
    });
}

int CQuorvelCoreImpl::GetRuleLineCount()
{
    return Caught(0, [this] {
        const CQVConvPrm* prm = GetConvParam();
        return prm ? prm->GetRuleLineCount() : 0;
    });
}

// ---- The library's two exported functions

extern "C" CQuorvelCoreIF* CreateQuorvelCore(const QuorvelModule* module)
{
    return Guarded<CQuorvelCoreIF*>(nullptr, [module]() -> CQuorvelCoreIF* {
        if (module && module->version != kQuorvelModuleVersion) return nullptr;
        // Held by a unique_ptr so that a throw during start-up destroys the core, whose destructor
        // shuts the application object down again.
        auto core = std::make_unique<CQuorvelCoreImpl>(module != nullptr);
        if (module) {
            GetQuorvelApp().InitInstance();
            // The function pointer is captured by value, so the module record need not outlive
            // this call.
            if (QuorvelModule::MessageBoxFn show = module->messageBox)
                qv::MessageSink::SetHandler([show](const qv::ByteString& text, const qv::ByteString& caption,
                                                   unsigned type) { return show(text.c_str(), caption.c_str(), type); });
        }
        return core.release();
    });
}

extern "C" void DeleteQuorvelCore(CQuorvelCoreIF* core)
{
    Guarded([core] { delete core; });
}
