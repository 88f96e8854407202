// The prepared forms of one cached phrase file: its events as the template-file curves fit them
// before placing them at a note (scaled, stretched, repeated to a length), kept by the key of
// that preparation so that notes of the same length take a copy instead of preparing again;
// beside it, the form an envelope then shaped, under that key with the envelope's slots set.
//
// A CArticSmfBuf (the process-wide phrase-file cache, CArticCash) holds one. The editing
// toolkit's template-file curves (CArticWrkUtilFileSmf) look a form up by a key they make from
// everything the preparation reads besides the file (kind bits, scale, time scale, status,
// controller, length, whether it draws random factors; then whether shaped, the attack and the
// release start from the window start) and add the form they prepared or shaped on a miss. A
// preparation whose random factors have no spread draws numbers without using them: the form
// keeps their count, so that a copy leaves the generator where the preparation would.
//
// Invariant: a form under a key copies into new events as the list the preparation (and for a
// shaped key the envelope after it, without the held end's copy) made from the entry's events
// with that key does (its empty new tables may be left out), and keeps the flag it reported.
// The entry's events never change after it is made; the forms go with it (CArticCash::Clear).
// A spreading preparation is never kept; at most kMaxForms forms are kept.
#pragma once

#include "base/List.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class CArticWrkEvnt;

class CArticPhraseForms {
public:
    static constexpr std::size_t kMaxForms = 256;

    using EvntList = qv::PtrList<CArticWrkEvnt>;
    using Key = std::array<std::int64_t, 10>;

    // One prepared form; owns its events.
    struct Form {
        EvntList list;
        bool cut = false;  // the preparation stopped at the event bound
        int draws = 0;     // random numbers the preparation drew (a copy draws as many)
        bool plain = false;  // every event IsPlain (copies are CArticWrkEvnt::NewPlainCopy)

        Form() = default;
        Form(const Form&) = delete;
        Form& operator=(const Form&) = delete;
        ~Form();
    };

    // The form under key, or null.
    const Form* Find(const Key& key) const;
    // A new empty form under key for the caller to fill; null when key is held or the forms
    // are full.
    Form* Add(const Key& key);
    void Clear() { m_forms.clear(); }
    std::size_t GetCount() const { return m_forms.size(); }

private:
    std::map<Key, std::unique_ptr<Form>> m_forms;
};
