// The change notice that every change of the song document posts.
//
// The document keeps the last notice it posted and hands each one to its observer, if any.
// kind is one of the notice identifiers of the host GUID table; the positions before and after
// the change are list positions of the document, null where they do not apply.
#pragma once

#include "base/Guid.h"
#include "base/List.h"

#include <cstdint>

// What a notice concerns.
inline constexpr std::uint32_t kNoticeLevelTrack = 1;
inline constexpr std::uint32_t kNoticeLevelBlock = 2;
inline constexpr std::uint32_t kNoticeLevelEvent = 3;

// Flag words of the edit kind.
inline constexpr std::uint32_t kNoticeAdded = 0x20000;
inline constexpr std::uint32_t kNoticeRemoved = 0x40000;
inline constexpr std::uint32_t kNoticeMovedTrack = 0x80000;  // block moved to another track
inline constexpr std::uint32_t kNoticeCopied = 0x100000;     // block copied
inline constexpr std::uint32_t kNoticeContent = 0x200000;    // event data or block content
inline constexpr std::uint32_t kNoticeFields = 0x10000;      // plus the field bits below
inline constexpr std::uint32_t kFieldType = 0x1;
inline constexpr std::uint32_t kFieldParts = 0x2;   // part settings or block colour
inline constexpr std::uint32_t kFieldPort = 0x10;   // port or block start
inline constexpr std::uint32_t kFieldChannel = 0x20;  // channel or block end
inline constexpr std::uint32_t kFieldFourth = 0x40;
inline constexpr std::uint32_t kFieldFifth = 0x80;
inline constexpr std::uint32_t kFieldIndex = 0x100;
inline constexpr std::uint32_t kFieldName = 0x200;
inline constexpr std::uint32_t kFieldSolo = 0x1000;
// The same bits for blocks and events.
inline constexpr std::uint32_t kFieldColour = 0x2;  // block colour; event extensions
inline constexpr std::uint32_t kFieldStart = 0x10;  // block start; event time
inline constexpr std::uint32_t kFieldEnd = 0x20;
inline constexpr std::uint32_t kFieldMute = 0x2000;

// The positions of one side of a notice.
struct NoticePositions {
    qv::Position track = nullptr;
    qv::Position block = nullptr;
    qv::Position event = nullptr;
};

struct DocChangeNotice {
    qv::Guid kind;
    std::int64_t time = 0;         // tick of the conductor event concerned, else 0
    std::uint8_t reserved[8] = {};
    std::uint32_t timeFormat = 2;  // host ticks
    std::uint32_t flags = 0;       // what happened; the mask of a selection notice
    std::uint32_t action = 0;      // selection notices only
    std::uint32_t level = 0;
    qv::Position oldTrack = nullptr;
    qv::Position oldBlock = nullptr;
    qv::Position oldEvent = nullptr;
    qv::Position newTrack = nullptr;
    qv::Position newBlock = nullptr;
    qv::Position newEvent = nullptr;
};
