#include "song/CEvnt.h"

#include "song/SmfResult.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Storage of events: slots carved from slabs of kSlabSlots, freed slots chained for the next
// event. Invariant: a slot is handed out, in the free chain, or not yet carved (the slots of the
// current slab from m_fresh on and all of the later slabs), never two of these; slabs are never
// released, so the store holds as much as the most events alive at once. When the last event
// comes back every slot counts as not yet carved again, so the next song's events lie in the
// order they are made rather than in the order the last song freed them.
// The window's and the conversion thread's songs share it under its mutex. Under
// AddressSanitizer events are plain heap blocks, so the sanitizer still sees a use after delete.
class EventStore {
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif
#else
    static constexpr bool kPooled = true;
#endif

    static EventStore& Get()
    {
        static EventStore* const store = new EventStore;  // never deleted
        return *store;
    }

    void* Allocate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free) {
            Slot* slot = m_free;
            m_free = slot->next;
            ++m_used;
            return slot;
        }
        if (m_fresh == m_freshEnd) {
            if (m_slab + 1 >= m_slabs.size()) {
                m_slabs.reserve(m_slabs.size() + 1);
                m_slabs.push_back(std::make_unique_for_overwrite<Slot[]>(kSlabSlots));
            }
            if (m_fresh) ++m_slab;
            Carve();
        }
        ++m_used;
        return m_fresh++;
    }
    void Free(void* p) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_used == 0) {
            m_free = nullptr;
            m_slab = 0;
            Carve();
            return;
        }
        auto* slot = static_cast<Slot*>(p);
        slot->next = m_free;
        m_free = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(CEvnt) std::byte bytes[sizeof(CEvnt)];
    };
    static constexpr std::size_t kSlabSlots = 2048;

    // Slots are carved from m_slabs[m_slab] from its first on.
    void Carve()
    {
        m_fresh = m_slabs[m_slab].get();
        m_freshEnd = m_fresh + kSlabSlots;
    }

    std::mutex m_mutex;
    Slot* m_free = nullptr;
    Slot* m_fresh = nullptr;  // null until the first slab
    Slot* m_freshEnd = nullptr;
    std::size_t m_slab = 0;
    std::size_t m_used = 0;
    std::vector<std::unique_ptr<Slot[]>> m_slabs;
};

} // namespace

void* CEvnt::operator new(std::size_t size)
{
    if (!EventStore::kPooled || size != sizeof(CEvnt))
        return ::operator new(size);
    return EventStore::Get().Allocate();
}

void CEvnt::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!EventStore::kPooled || size != sizeof(CEvnt))
        ::operator delete(p);
    else
        EventStore::Get().Free(p);
}

CEvnt::CEvnt(const CEvnt& other)
{
    *this = other;
}

CEvnt& CEvnt::operator=(const CEvnt& other)
{
    if (this == &other)
        return *this;
    m_status = other.m_status;
    m_channel = other.m_channel;
    m_metaType = other.m_metaType;
    m_time = other.m_time;
    m_noteLength = other.m_noteLength;
    std::copy(std::begin(other.m_data), std::end(other.m_data), m_data);
    m_payload.reset();
    m_payloadLength = 0;
    if (other.m_payloadLength > 0) {
        m_payload = std::make_unique<std::uint8_t[]>(other.m_payloadLength);
        std::copy(other.m_payload.get(), other.m_payload.get() + other.m_payloadLength, m_payload.get());
        m_payloadLength = other.m_payloadLength;
    }
    return *this;
}

std::int32_t CEvnt::SetPayload(const std::uint8_t* bytes, std::uint32_t n)
{
    if (n == 0) {
        m_payload.reset();
        m_payloadLength = 0;
        return 0;
    }
    if (bytes == nullptr)
        return smf::Fail(1);
    m_payload.reset();
    m_payloadLength = 0;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[n]);
    if (!block)
        return smf::Fail(3);
    std::copy(bytes, bytes + n, block.get());
    m_payload = std::move(block);
    m_payloadLength = n;
    return 0;
}

std::int32_t CEvnt::GetPayload(std::uint8_t* buffer, std::uint32_t& n) const
{
    if (buffer == nullptr)
        return smf::Fail(1);
    if (m_payloadLength > 0)
        std::copy(m_payload.get(), m_payload.get() + m_payloadLength, buffer);
    n = m_payloadLength;
    return 0;
}
