// One possible target voice of a channel: the category row's bank select and program that the
// converted channel will use, the voice's name, the names of its voice type and kind and its two
// icon numbers. The channel analysis builds lists of them; the conversion context fills the
// window's voice lists from them and selects a voice by name.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

class CProgramAfter {
public:
    // The record of voice-table row voiceIndex; names come from voiceNames (the model database's
    // 156 names, not owned). A row outside the table gives an all-zero, all-empty record.
    CProgramAfter(int voiceIndex, const QList<QByteArray>* voiceNames);
    virtual ~CProgramAfter();

    // Program bytes 0, the texts empty, icon numbers 0; the name list stays.
    virtual void Reset();

    // Puts prefix before the name (the channel lists mark one special entry so).
    void PrefixName(const QByteArray& prefix) { name_.prepend(prefix); }

    // The lowest ordinary voice row (0..153) whose name equals the record's; -1 when none.
    int GetVoiceIndex() const;

    std::uint8_t afterBankMsb() const { return afterBankMsb_; }
    std::uint8_t afterBankLsb() const { return afterBankLsb_; }
    std::uint8_t afterProgram() const { return afterProgram_; }
    const QByteArray& name() const { return name_; }
    const QByteArray& typeName() const { return typeName_; }
    const QByteArray& kindName() const { return kindName_; }
    int offIcon() const { return offIcon_; }
    int onIcon() const { return onIcon_; }

private:
    std::uint8_t afterBankMsb_ = 0;
    std::uint8_t afterBankLsb_ = 0;
    std::uint8_t afterProgram_ = 0;
    QByteArray name_;
    QByteArray typeName_;
    QByteArray kindName_;
    int offIcon_ = 0;
    int onIcon_ = 0;
    const QList<QByteArray>* voiceNames_;
};
