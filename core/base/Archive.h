// A byte archive for the few engine classes that store and load themselves.
//
// Numbers are little-endian with fixed widths; strings are a 32-bit length and the bytes.
// Reading past the end throws ArchiveException with cause EndOfFile; reading from a storing
// archive or writing to a loading one throws with cause BadMode.
#pragma once

#include "base/ByteString.h"

#include <cstdint>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace qv {

class ArchiveException : public std::runtime_error {
public:
    enum Cause { EndOfFile, BadMode };
    explicit ArchiveException(Cause cause)
        : std::runtime_error(cause == EndOfFile ? "archive: end of file" : "archive: wrong mode"),
          cause_(cause) {}
    Cause GetCause() const { return cause_; }

private:
    Cause cause_;
};

class Archive {
public:
    enum Mode { Store, Load };

    // The archive writes to (Store) or reads from (Load) the caller's buffer.
    Archive(Mode mode, std::vector<std::uint8_t>& buffer) : mode_(mode), buffer_(buffer) {}

    bool IsStoring() const { return mode_ == Store; }
    bool IsLoading() const { return mode_ == Load; }

    // Bytes not yet read.
    std::size_t Remaining() const { return buffer_.size() - readPos_; }

    void Write(const void* data, std::size_t size);
    void Read(void* data, std::size_t size);

    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    Archive& operator<<(T value)
    {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T)); // the machine is little-endian
        Write(bytes, sizeof(T));
        return *this;
    }
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    Archive& operator>>(T& value)
    {
        std::uint8_t bytes[sizeof(T)];
        Read(bytes, sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
        return *this;
    }

    Archive& operator<<(const ByteString& s);
    Archive& operator>>(ByteString& s);

private:
    Mode mode_;
    std::vector<std::uint8_t>& buffer_;
    std::size_t readPos_ = 0;
};

static_assert(std::endian::native == std::endian::little, "the archive assumes a little-endian machine");

} // namespace qv
