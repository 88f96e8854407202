// Song bytes and files for the program's tests: the bytes of a hand-built song as a QByteArray,
// and a file written into a test's private folder.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "SmfBytes.h"

namespace apptest {

inline QByteArray bytesOf(const qvtest::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

inline QByteArray bytesOf(const qvtest::SmfBytes &smf)
{
    return bytesOf(smf.Data());
}

// Writes the bytes as the file name (a path relative to the folder); returns its path.
inline QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

inline QString writeFile(const QTemporaryDir &folder, const QString &name, const qvtest::Bytes &bytes)
{
    return writeFile(folder, name, bytesOf(bytes));
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace apptest
