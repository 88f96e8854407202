// The main window's members, for the window's tests (the window names this struct its friend).
#pragma once

#include <QAction>
#include <QDropEvent>
#include <QStandardPaths>
#include <QString>

#include <array>

#include "convert/ConvertController.h"
#include "song/CSmf.h"
#include "ui/AfterNameListWidget.h"
#include "ui/MainWindow.h"

class BeatMapWidget;

struct MainWindowInside {
    // Where the window keeps its settings; the tests remove it around each window.
    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Tavelo/QuorvelApp.conf");
    }
    static ConvertController &controller(MainWindow &w) { return *w.controller; }
    static ConvertContext &context(MainWindow &w) { return *w.convertContext; }
    // Chooses the keyboard model through its entry of the model menu.
    static void chooseModel(MainWindow &w, const QString &name)
    {
        for (QAction *entry : w.menuPreference->actions())
            if (entry->text() == name)
                entry->trigger();
    }
    static ChannelRow &row(MainWindow &w, int ch) { return w.channelRows[std::size_t(ch)]; }
    static int mouseCh(const MainWindow &w) { return w.mouseCh; }
    static int popupCh(const MainWindow &w) { return w.popupCh; }
    static int beatResolutionIndex(const MainWindow &w) { return w.beatResolutionChoice; }
    static int movieTimerId(const MainWindow &w) { return w.movieTimerId; }
    static BeatMapWidget *chooser(const MainWindow &w) { return w.beatMapWidget; }
    static const std::array<QAction *, 4> &recentFiles(const MainWindow &w) { return w.recentFileActs; }
    static CSmf &song(MainWindow &w) { return w.controller->song(); }
    static const QString &errorLog(const MainWindow &w) { return w.controller->errorLog(); }
    static const QString &currentFile(const MainWindow &w) { return w.controller->currentFile(); }
    static QStringList &folderFiles(MainWindow &w) { return w.controller->folderFiles(); }
    // Qt routes a drop only after a drag through its drag manager; the handler is called directly.
    static void drop(MainWindow &w, QDropEvent &event) { w.dropEvent(&event); }
    // Pop-up list 1, 2 or 3.
    static AfterNameListWidget *list(const MainWindow &w, int n)
    {
        return n == 1 ? w.afterNameList1 : n == 2 ? w.afterNameList2 : w.afterNameList3;
    }
    static void openCommandLine(MainWindow &w, const QStringList &arguments) { w.openCommandLine(arguments); }
    static ConvertThread &thread(MainWindow &w) { return w.controller->thread(); }
    static void setBeatResolutionIndex(MainWindow &w, int index) { w.beatResolutionChoice = index; }
    static void setSongFormat(MainWindow &w, quint16 format) { w.controller->setSongFormat(format); }
    static quint16 songFormat(const MainWindow &w) { return w.controller->songFormat(); }
    static void setSkipErrors(MainWindow &w, bool skip) { w.controller->setSkipErrors(skip); }
};
