// The program's work on songs, apart from its window: it owns the engine client, the conversion
// context, the song and the conversion thread, and does the steps of opening a song, converting
// it, saving the result (output name, format, file) and converting a whole folder with its error
// log. Whatever it asks or shows goes through ConvertView, which MainWindow implements; the tests
// drive it with a view of their own and no window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "convert/ConvertView.h"

class ConvertContext;
class ConvertThread;
class CoreClient;
class CSmf;

class ConvertController : public QObject {
    Q_OBJECT
    friend class EndOfRunGuard;

public:
    explicit ConvertController(ConvertView &view, QObject *parent = nullptr);
    // Waits for a running conversion.
    ~ConvertController() override;

    CoreClient &core() { return *coreClient; }
    ConvertContext &context() { return *convertContext; }
    const ConvertContext &context() const { return *convertContext; }
    CSmf &song() { return *smf; }
    ConvertThread &thread() { return *convertThread; }
    bool isConverting() const;

    // The song opened last (in a folder run, the run's current song).
    const QString &currentFile() const { return m_currentFile; }
    void setCurrentFile(const QString &path) { m_currentFile = path; }
    // The format the song was loaded in.
    quint16 songFormat() const { return m_songFormat; }
    void setSongFormat(quint16 format) { m_songFormat = format; }
    // Set for a folder run with "Skip Errors": no question is asked.
    bool skipErrors() const { return m_skipErrors; }
    void setSkipErrors(bool skip) { m_skipErrors = skip; }
    const QString &errorLog() const { return m_errorLog; }
    QStringList &folderFiles() { return m_folderFiles; }

    // Opening a song: read, load, check, take the channels' voices and show it. Failures show
    // their box; answers 0 when the song is shown, else a failure code with the high bit set
    // (also when the user refused a GS song).
    int openSong(const QString &path);
    // Empties the song and the channels' records; always 0.
    int clearSong();
    // The steps of opening a song; each returns 0 or a failure code with the high bit set.
    static int readSongFile(const QString &path, QByteArray &bytes);
    int loadSong(const QString &path, QByteArray &bytes);
    // declined: the user refused to open a GS song.
    int checkSong(const QString &path, bool &declined);
    int scanChannelVoices();

    // Converting the open song: the drum notes it deletes (asked unless skipErrors), then the
    // drum channels' edits removed from the song, then the thread started.
    void convert();
    // 0 to go on, else a failure code (0x8000000F: declined).
    int confirmDeletedNotes();
    int prepareDrumChannels();
    // Marks the song unsaved and starts the thread on it at the chosen beat resolution (240 when
    // the choice is outside the table), after any earlier run has ended. runMode 1: a folder step.
    void startConversion(const QByteArray &song, int runMode);

    // Saving a converted song, shared by the single save and the folder run.
    // The input path with the output suffix before the first dot of the file name.
    QString makeOutputFileName(const QString &path) const;
    // May ask whether to replace an existing file and show the save dialog; answer and format are
    // the button and song format chosen; always 0.
    int askOutputFileName(QString &path, int &answer, quint16 &format, bool askReplace);
    static bool isSaveAnswer(int answer);
    // The song bytes in the format, converted from the loaded format.
    int changeSongFormat(QByteArray &song, quint16 format) const;
    // The converted song normalised and serialised again, as it is written; 0 or CSmf's code.
    static int normalizeForSaving(QByteArray &song);
    // Writes into a new file beside path and puts it in place of path only when every byte
    // reached it: a failed write leaves an existing file as it was. A device is written in place.
    // 0 on success. "Error.log" is written the same way.
    static int writeSongFile(const QString &path, const QByteArray &song);
    // The save road after a single conversion, and of "Save document?".
    void save();

    // The folder run. The entries of a folder the run converts: files and folders named *.mid,
    // in any case, sorted by name ignoring case.
    static QStringList folderEntries(const QString &folder);
    // Converts the files one after another, saving each under its default name.
    void startFolderRun(const QStringList &files, bool skipErrors);
    // One pass per file until a conversion starts or the run ends.
    void convertFolder();
    // Saves the step's result and goes on with the next file.
    void saveFolder();
    // The run stops after the current file.
    void cancel();
    // Writes "Error.log" into the folder of the current file (of the run's folder when no song
    // was opened); runFinished false adds the cancel lines. A log with text ends in a warning:
    // one that points to the log, or, when the log could not be written, one that says so with
    // the number of songs the run could not save.
    void writeErrorLog(const QString &log, bool runFinished);

public slots:
    // The thread's started() and finished(): the animation, then the save road of the run.
    void convertStarted();
    void convertFinished();

private:
    // The lines of one file in errorLog: its header, and the unexpected-file warning after it.
    static QString logHeader(const QString &path);
    // The text of a file that could not be written.
    static QString writeErrorText(const QString &path);
    void logUnexpectedFile(const QString &path);

    ConvertView &view;
    QString outputSuffix = QStringLiteral("_vexa");
    QString m_currentFile;
    QStringList m_folderFiles;
    std::shared_ptr<CoreClient> coreClient;
    std::shared_ptr<ConvertContext> convertContext;
    std::shared_ptr<CSmf> smf;
    ConvertThread *convertThread = nullptr;
    int folderIndex = 0;
    bool canceled = false;
    bool m_skipErrors = false;
    QString m_errorLog;
    // Songs of the current folder run whose output could not be written.
    int failedSaves = 0;
    int overwriteAnswer = ConvertView::Yes;
    quint16 m_songFormat = 0;
};
