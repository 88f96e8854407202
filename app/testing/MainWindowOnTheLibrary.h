// A fixture for the main window on the engine library, built as at start-up: without settings,
// with the program's folder current (the library finds its template files in "Lib" there) and a
// private folder for songs. The current folder and the settings are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "ui/MainWindow.h"

class MainWindowOnTheLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(settings);
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        ModalAnswer none;
        try {
            window = std::make_unique<MainWindow>();
        } catch (int) {
            FAIL() << none.text.toStdString();
        }
    }
    void TearDown() override
    {
        window.reset();
        QFile::remove(settings);
        QDir::setCurrent(startFolder);
    }

    const QString settings = MainWindowInside::settingsFile();
    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};
