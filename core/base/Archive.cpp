/*
 * Moves raw bytes between callers and the caller-owned buffer: storing appends at its end, loading
 * copies from a read position that only grows. The string operators are built on the same two
 * calls, so the mode checks there cover strings too.
 */
#include "base/Archive.h"

namespace qv {

void Archive::Write(const void* data, std::size_t size)
{
    if (!IsStoring()) throw ArchiveException(ArchiveException::BadMode);
    const auto* p = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
}

void Archive::Read(void* data, std::size_t size)
{
    if (!IsLoading()) throw ArchiveException(ArchiveException::BadMode);
    if (size > Remaining()) throw ArchiveException(ArchiveException::EndOfFile);
    if (size > 0) std::memcpy(data, buffer_.data() + readPos_, size);
    readPos_ += size;
}

Archive& Archive::operator<<(const ByteString& s)
{
    *this << static_cast<std::uint32_t>(s.size());
    Write(s.data(), s.size());
    return *this;
}

Archive& Archive::operator>>(ByteString& s)
{
    std::uint32_t n = 0;
    *this >> n;
    // Checked before the resize, so a corrupt length throws without a huge allocation and leaves s
    // unchanged.
    if (n > Remaining()) throw ArchiveException(ArchiveException::EndOfFile);
    s.resize(n);
    Read(s.data(), n);
    return *this;
}

} // namespace qv
