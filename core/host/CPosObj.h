// One entry of the song document's block or event selection.
//
// Holds the track, block and event positions of a selected element (the event position is
// null for a selected block). The document's selection tables own their entries by value.
#pragma once

#include "base/List.h"
#include "base/Object.h"

class CPosObj : public qv::Object {
    QV_DECLARE_CLASS(CPosObj)
public:
    CPosObj() = default;
    CPosObj(qv::Position track, qv::Position block, qv::Position event)
        : m_track(track), m_block(block), m_event(event)
    {
    }

    qv::Position m_track = nullptr;
    qv::Position m_block = nullptr;
    qv::Position m_event = nullptr;
};
