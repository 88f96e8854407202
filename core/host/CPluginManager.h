// The host-service object of a track or of the document.
//
// Every track owns one, which nothing calls; the document's own manager serves the engine.
// So far it holds only its document and its construction value; the data lock, the plug-in
// list and the services come with the host services.
#pragma once

#include <cstdint>

class CQuorvelDoc;

class CPluginManager {
public:
    CPluginManager() = default;
    CPluginManager(CQuorvelDoc* doc, std::int32_t value) : m_doc(doc), m_value(value) {}
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    CQuorvelDoc* GetDocument() const { return m_doc; }
    void SetDocument(CQuorvelDoc* doc) { m_doc = doc; }
    std::int32_t GetValue() const { return m_value; }

private:
    CQuorvelDoc* m_doc = nullptr;
    std::int32_t m_value = 0;
};
