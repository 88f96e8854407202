// Field readers shared by the keyboard-model file and its records: each field is read with one
// read of exactly its size; numbers are little-endian.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

namespace modelfile {

// The record readers read only from a device open exactly read-only: no writing, no text mode,
// whether buffered or not.
bool isOpenReadOnly(const QIODevice& device);

bool readByte(QIODevice& device, std::uint8_t& value);
bool readInt32(QIODevice& device, std::int32_t& value);

// Reads exactly length bytes as a name: the bytes up to the first zero byte, then zero bytes up
// to length. False on a short read.
bool readName(QIODevice& device, int length, QByteArray& name);

// Reads a record's name: a length byte taken as signed, then the name. Returns the length, or
// -1 on a short read or a length byte of 128 or more.
int readRecordName(QIODevice& device, QByteArray& name);

} // namespace modelfile
