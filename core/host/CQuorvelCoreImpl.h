// The library's side of CQuorvelCoreIF: what CreateQuorvelCore hands to the program.
//
// It owns one conversion driver, the song document the program created through it and the
// output buffer of the last conversion (the writer's C-heap buffer). DeleteDocument deletes the
// current document; the destructor deletes the one CreateDocument made, when it is still there,
// and leaves a document given to SetDocument to its giver. No exception leaves an operation:
// each one answers failure instead (null, FALSE, count 0 or nothing). Every operation runs under
// the library's lock (CQuorvelCoreLock), so cores on different threads take turns.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"
#include "host/CQuorvelCoreIF.h"
#include "host/ReadFormCache.h"
#include "host/SongReadCache.h"
#include "host/TrackChunkCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CDataManager;

class CQuorvelCoreImpl : public qv::Object, public CQuorvelCoreIF {
    QV_DECLARE_CLASS(CQuorvelCoreImpl)
public:
    // The error texts ConvertSmf stores itself.
    static constexpr const char* kLoadError = "Data Load Error!!";
    static constexpr const char* kSaveError = "Data Save Error!!";

    // appInitialised: the core started the application object, so its destruction shuts it
    // down and gives the message sink its default back.
    explicit CQuorvelCoreImpl(bool appInitialised);
    // Frees the output buffer, the processor and the document CreateDocument made.
    ~CQuorvelCoreImpl() override;

    CQuorvelProc* CreateProcessor() override;
    void DeleteProcessor() override;
    void AttachManager(CKPXManager* manager, int withStagedFront) override;
    void RefreshPorts() override;
    void CreateDocument() override;
    // Deletes the current document (also one given to SetDocument); also detaches the processor
    // from the dying document's host services.
    void DeleteDocument() override;
    // Makes document the current one; a document CreateDocument made stays owned here.
    void SetDocument(CQuorvelDoc* document) override;
    int CheckLibraryFiles() override;
    int ConvertSmf(std::uint8_t** data, int* length) override;
    void SetResolution(int beatResolution) override;
    CQVConvPrm* GetConvParam() override;
    void ClearRuleLines() override;
    void AddRuleLine(const char* text, int length) override;
    int GetRuleLineCount() override;

    CQuorvelProc* GetProcessor() const { return m_processor.get(); }
    CQuorvelDoc* GetDocument() const { return m_document; }
    bool IsAppInitialised() const { return m_appInitialised; }
    // The error text of the last ConvertSmf; empty after a success.
    const qv::ByteString& GetErrorText() const { return m_errorText; }

protected:
    // Where the core makes its parts and writes the song; tests replace them to fail or throw.
    virtual std::unique_ptr<CQuorvelProc> NewProcessor();
    virtual std::unique_ptr<CQuorvelDoc> NewDocument();
    // Non-zero when the song was written into a new buffer.
    virtual int WriteSong(CDataManager& writer, std::uint8_t*& buffer, std::size_t& length);

private:
    int Convert(std::uint8_t** data, int* length);
    void ReleaseOutput();
    // Leaves the processor nothing of doc's host services.
    void DetachFrom(const CQuorvelDoc& doc);

    std::unique_ptr<CQuorvelProc> m_processor;
    std::unique_ptr<CQuorvelDoc> m_created;  // the document CreateDocument made
    CQuorvelDoc* m_document = nullptr;       // the current one: m_created's, or SetDocument's
    bool m_appInitialised;
    std::uint8_t* m_output = nullptr;   // the last song written, malloc'ed by the writer
    SongReadCache m_written;            // that song, while the document is what reading it builds
    TrackChunkCache m_chunks;           // its track chunks, by what they were written from
    ReadFormCache m_readForms;          // the read-form check's walks of the document's blocks
    qv::ByteString m_errorText;
};
