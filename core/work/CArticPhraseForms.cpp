/*
 * Keeps prepared event lists by key: callers try Find first, then Add an empty form and fill it
 * through the returned pointer, while the map keeps ownership.
 */
#include "work/CArticPhraseForms.h"

#include "work/CArticWrkEvnt.h"

#include <new>

CArticPhraseForms::Form::~Form()
{
    for (CArticWrkEvnt* e : list) delete e;
    list.RemoveAll();
}

const CArticPhraseForms::Form* CArticPhraseForms::Find(const Key& key) const
{
    const auto it = m_forms.find(key);
    return it == m_forms.end() ? nullptr : it->second.get();
}

CArticPhraseForms::Form* CArticPhraseForms::Add(const Key& key)
{
    if (m_forms.size() >= kMaxForms || m_forms.count(key)) return nullptr;
    auto form = std::unique_ptr<Form>(new (std::nothrow) Form());
    if (!form) return nullptr;
    // Taken before the move, which leaves form null.
    Form* raw = form.get();
    m_forms.emplace(key, std::move(form));
    return raw;
}
