// A target voice's plain record: name, program and bank, check and combination flags,
// velocity ranges, key-switch notes, vocal banks and the execution settings. It only offers
// accessors (indices are not checked); nothing in the engine creates or reads it.
#pragma once

#include "base/ByteString.h"

#include <cstdint>

// Keeps the per-row data in parallel arrays, so one row index from 0 to 12 picks the matching
// entry in each of them, while the two velocity tables also take a column from 0 to 3. A setter
// stores its argument as given and the getter hands that value back, so no order of calls is
// required and setting one field leaves the others alone. The numbers start at zero, which makes
// an unset entry look the same as one set to zero.
class CTolvanDataVexa {
public:
    // Sizes five plain arrays and the row count of both velocity tables, so changing it moves the
    // valid index range of all of them together.
    static constexpr int kRows = 13;
    // Also the stride of the velocity tables: getters and setters must compute the same row *
    // kColumns + column.
    static constexpr int kColumns = 4;

    qv::ByteString GetProName() const { return m_proName; }
    void SetProName(const qv::ByteString& v) { m_proName = v; }
    std::int8_t GetProNum() const { return m_proNum; }
    void SetProNum(std::int8_t v) { m_proNum = v; }
    std::int8_t GetBSelMsb() const { return m_bSelMsb; }
    void SetBSelMsb(std::int8_t v) { m_bSelMsb = v; }
    std::int8_t GetBSelLsb() const { return m_bSelLsb; }
    void SetBSelLsb(std::int8_t v) { m_bSelLsb = v; }
    int GetChkVexa(int i) const { return m_chkVexa[i]; }
    void SetChkVexa(int i, int v) { m_chkVexa[i] = v; }
    int GetCmbVexa(int i) const { return m_cmbVexa[i]; }
    void SetCmbVexa(int i, int v) { m_cmbVexa[i] = v; }
    // Row 2, column 3 is entry 2 * 4 + 3 = 11. A column of 4 would silently land on column 0 of
    // the next row.
    std::int8_t GetVeloMin(int row, int column) const { return m_veloMin[row * kColumns + column]; }
    void SetVeloMin(int row, int column, std::int8_t v) { m_veloMin[row * kColumns + column] = v; }
    std::int8_t GetVeloMax(int row, int column) const { return m_veloMax[row * kColumns + column]; }
    // Not compared with the minimum of the same cell, so the caller has to keep the pair in order.
    void SetVeloMax(int row, int column, std::int8_t v) { m_veloMax[row * kColumns + column] = v; }
    std::int8_t GetKeyDnn() const { return m_keyDnn; }
    void SetKeyDnn(std::int8_t v) { m_keyDnn = v; }
    std::int8_t GetKeyDnt() const { return m_keyDnt; }
    void SetKeyDnt(std::int8_t v) { m_keyDnt = v; }
    std::int8_t GetKeyUp() const { return m_keyUp; }
    void SetKeyUp(std::int8_t v) { m_keyUp = v; }
    std::int8_t GetKeyRst() const { return m_keyRst; }
    void SetKeyRst(std::int8_t v) { m_keyRst = v; }
    std::int8_t GetKeyFns() const { return m_keyFns; }
    void SetKeyFns(std::int8_t v) { m_keyFns = v; }
    std::int8_t GetKeySngl() const { return m_keySngl; }
    void SetKeySngl(std::int8_t v) { m_keySngl = v; }
    std::int8_t GetVocalBnkM(int i) const { return m_vocalBnkM[i]; }
    void SetVocalBnkM(int i, std::int8_t v) { m_vocalBnkM[i] = v; }
    std::int8_t GetVocalBnkL(int i) const { return m_vocalBnkL[i]; }
    void SetVocalBnkL(int i, std::int8_t v) { m_vocalBnkL[i] = v; }
    std::int8_t GetVocalPG(int i) const { return m_vocalPG[i]; }
    void SetVocalPG(int i, std::int8_t v) { m_vocalPG[i] = v; }
    std::int8_t GetVocalMode() const { return m_vocalMode; }
    void SetVocalMode(std::int8_t v) { m_vocalMode = v; }
    double GetVeloCalib() const { return m_veloCalib; }
    void SetVeloCalib(double v) { m_veloCalib = v; }
    int GetExecFlag() const { return m_execFlag; }
    void SetExecFlag(int v) { m_execFlag = v; }
    std::uint8_t GetExecVal() const { return m_execVal; }
    // Unsigned, unlike the other byte fields: 200 reads back as 200 here.
    void SetExecVal(std::uint8_t v) { m_execVal = v; }
    int GetEvaVexa() const { return m_evaVexa; }
    void SetEvaVexa(int v) { m_evaVexa = v; }

private:
    qv::ByteString m_proName;
    std::int8_t m_proNum = 0;
    std::int8_t m_bSelMsb = 0;
    std::int8_t m_bSelLsb = 0;
    int m_chkVexa[kRows] = {};
    int m_cmbVexa[kRows] = {};
    std::int8_t m_veloMin[kRows * kColumns] = {};
    std::int8_t m_veloMax[kRows * kColumns] = {};
    std::int8_t m_keyDnn = 0;
    std::int8_t m_keyDnt = 0;
    std::int8_t m_keyUp = 0;
    std::int8_t m_keyRst = 0;
    std::int8_t m_keyFns = 0;
    std::int8_t m_keySngl = 0;
    std::int8_t m_vocalBnkM[kRows] = {};
    std::int8_t m_vocalBnkL[kRows] = {};
    std::int8_t m_vocalPG[kRows] = {};
    std::int8_t m_vocalMode = 0;
    double m_veloCalib = 0.0;
    int m_execFlag = 0;
    std::uint8_t m_execVal = 0;
    int m_evaVexa = 0;
};
