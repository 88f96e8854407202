// What the conversion controller asks of the window: its questions (message boxes, the save
// dialog, the deleted-notes list) and the few things it shows (the song's rows, the busy state,
// the converting animation, the unsaved mark). MainWindow implements it with its dialogs and
// widgets; the controller's tests answer it without a window.
#pragma once

#include <QString>

// The beat resolutions the window offers, in ticks at 480 per quarter note; index i is the
// chooser's column i / 3 (note value) and row i % 3 (triplet, plain, dotted).
inline constexpr int beatResolutionTable[15] = {80,  120, 180, 160,  240,  360,  320, 480,
                                                720, 640, 960, 1440, 1280, 1920, 2880};

class ConvertView {
public:
    // The buttons of a question, and its answers; the values of QMessageBox::StandardButton.
    enum Button : int {
        NoButton = 0,
        Ok = 0x400,
        Save = 0x800,
        Yes = 0x4000,
        YesToAll = 0x8000,
        No = 0x10000,
        Cancel = 0x400000,
    };

    virtual ~ConvertView() = default;

    // A warning box titled "QUORVEL" with the buttons (an OR of Button); the button pressed.
    virtual int warn(const QString &text, int buttons = Ok) = 0;
    // Whether to replace the existing file at path: Yes, YesToAll, Save (rename), No or Cancel.
    virtual int askReplace(const QString &path) = 0;
    // The save dialog, offering path with the song format songFormat preselected; the chosen
    // path and in format the chosen song format, or an empty path when it was cancelled.
    virtual QString askSaveFileName(const QString &path, quint16 songFormat, quint16 &format) = 0;
    // The list of drum notes a conversion deletes; true to go on.
    virtual bool confirmDeletedNotes(const QString &text) = 0;

    // Shows the loaded song's rows; number and count are the song's place in a folder run, both
    // 0 for a single song. 0 or a failure code with the high bit set.
    virtual int showSong(const QString &path, int number, int count) = 0;
    virtual void hideSongControls() = 0;
    // Busy: the window takes no input until a run and its saving are over.
    virtual void setBusy(bool busy) = 0;
    // The converting animation while the thread runs; after it, "COMPLETE !!".
    virtual void showConverting(bool running) = 0;
    // Hides the converting status line.
    virtual void hideStatus() = 0;
    // The mark of a converted song that is not saved yet.
    virtual void setModified(bool modified) = 0;
    // The index of the chosen beat resolution in beatResolutionTable.
    virtual int beatResolutionIndex() const = 0;
};
