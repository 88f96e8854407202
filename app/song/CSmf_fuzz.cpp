// Outside song bytes through the program's song model: loading, every format change and saving.
#include "song/CSmf.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Starts from a fresh song each time, so one format change cannot affect the next. Results are
// ignored on purpose: conversion and saving also run after a failed load.
void ChangeFormatAndSave(const QByteArray& image, std::uint16_t from, std::uint16_t to)
{
    CSmf song;
    song.Load(image);
    song.ConvertFormat(from, to);
    QByteArray saved;
    song.Save(&saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Wraps the input without copying; data stays valid until this call returns.
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CSmf song;
    song.Load(image);

    std::uint16_t format = 0;
    song.GetFormat(&format);

    QByteArray saved;
    if (song.Save(&saved) != 0)
        return 0;
    for (const std::uint16_t to : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(3)})
        ChangeFormatAndSave(saved, format, to);
    return 0;
}
