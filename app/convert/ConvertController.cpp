// Opening, converting and saving one song, and the folder run with its error log.
#include "convert/ConvertController.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include "convert/ConvertThread.h"
#include "convert/CoreClient.h"
#include "convert/EndOfRunGuard.h"
#include "song/CSmf.h"
#include "song/ChannelVoiceRecord.h"
#include "song/ConvertContext.h"
#include "song/NameTables.h"
#include "song/SmfResult.h"
#include "song/VoiceNoteTable.h"

using smf::Fail;
using smf::Nest;

namespace {

const QString UnexpectedFileText = QStringLiteral("Unexpected file.");

// A channel's deleted-note set: note n is bit n % 32 of word n / 32.
using NoteSet = std::uint32_t[4];

bool isEmpty(const NoteSet &set)
{
    return (set[0] | set[1] | set[2] | set[3]) == 0;
}

// Note 60 is bit 28 of word 1, since 60 / 32 is 1 and 60 % 32 is 28. The note must lie in 0..127,
// because the set has four words and the index is not checked.
bool contains(const NoteSet &set, int note)
{
    return (set[note / 32] >> (note % 32) & 1u) != 0;
}

// drum: the channel is switched on and converts to a drum kit. Failures are step 1 (the
// switch) or step 2 (the target voice) of the caller.
int isConvertedDrumChannel(const ConvertContext &context, int ch, bool &drum)
{
    // Cleared before the first query, so a channel that is switched off answers 0 with drum false
    // and the callers can tell "skip this channel" from a failure.
    drum = false;
    bool on = false;
    if (const int code = context.isAfterOn(ch, on); code < 0)
        return Nest(code, 1);
    if (!on)
        return 0;
    if (const int code = context.isDrumVoice(ch, drum); code < 0)
        return Nest(code, 2);
    return 0;
}

// With its octave: C-2 for note 0, C3 for note 60.
QString noteWithOctave(int note)
{
    // Integer division gives the twelve notes from one C up to the next the same octave: 60 to 71
    // give 5 - 2 = 3, and the top note 127 gives 10 - 2 = 8.
    return QLatin1String(noteName(note)) + QString::number(note / 12 - 2);
}

// Writes the whole song into the open file; false when a byte did not reach it. A short write,
// or an error that shows only when the buffer is flushed (a full disk), is a failure too.
bool writeAll(QFileDevice &file, const QByteArray &song)
{
    const qint64 written = file.write(song);
    // The tests run left to right: the count first, then the flush that pushes buffered bytes out,
    // then the error state the flush may have set. An empty song counts as a failure too, so a
    // caller cannot end up with an empty file reported as written.
    return !song.isEmpty() && written == song.size() && file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace

ConvertController::ConvertController(ConvertView &view, QObject *parent)
    : QObject(parent),
      view(view),
      coreClient(std::make_shared<CoreClient>()),
      convertContext(std::make_shared<ConvertContext>()),
      smf(std::make_shared<CSmf>())
{
    // The thread shares the engine client and the context with the controller but not smf; the
    // song reaches it as bytes in songData. Both pointers must therefore be set before this line,
    // which the initialiser list sees to.
    convertThread = new ConvertThread(this, coreClient, convertContext);
    // QThread emits these signals from the thread it runs, so the slots are queued to the
    // controller's own thread and need its event loop. The results are thus handled there and not
    // on the worker.
    connect(convertThread, &QThread::started, this, &ConvertController::convertStarted);
    connect(convertThread, &QThread::finished, this, &ConvertController::convertFinished);
}

ConvertController::~ConvertController()
{
    // Qt aborts the program when a QThread object is destroyed while its thread still runs. With
    // no conversion running, wait() returns at once.
    convertThread->wait();
}

bool ConvertController::isConverting() const
{
    return convertThread->isRunning();
}

// Runs loadSong, checkSong and scanChannelVoices in that order, since each works on what the one
// before left in smf. It does not set m_currentFile: the caller does that with setCurrentFile, and
// convert() does nothing while that path is empty.
int ConvertController::openSong(const QString &path)
{
    // checkSong appends its reasons to this log, and the box below shows whatever it holds, so
    // text from an earlier song must be gone first.
    m_errorLog.clear();
    m_skipErrors = false;
    // The common way out of a failed step: it empties the half-opened song and hides its controls,
    // so neither outlives the failure. An empty text means no box.
    const auto fail = [this](const QString &text, int code) {
        if (!text.isEmpty())
            view.warn(text);
        clearSong();
        view.hideSongControls();
        return code;
    };
    QByteArray bytes;
    if (const int code = loadSong(path, bytes); code < 0)
        return fail(UnexpectedFileText, code);
    // The song now lives in smf; the raw bytes are not needed for the later steps.
    bytes.clear();
    bool declined = false;
    // A reason logged by checkSong, such as an XG System On that comes too late, is shown in place
    // of the general text.
    if (const int code = checkSong(path, declined); code < 0)
        return fail(m_errorLog.isEmpty() ? UnexpectedFileText : m_errorLog, code);
    // The user has just answered the GS question, so no second box follows; the code still tells
    // the caller that no song is open.
    if (declined)
        return fail(QString(), Fail(0xF));
    if (const int code = scanChannelVoices(); code < 0)
        return fail(UnexpectedFileText, code);
    // The two zeros stand where a folder run passes the file's position and the number of files.
    return view.showSong(path, 0, 0);
}

int ConvertController::clearSong()
{
    convertContext->resetChannels();
    smf->Clear();
    return 0;
}

int ConvertController::readSongFile(const QString &path, QByteArray &bytes)
{
    // Only a file: a device or a pipe would be read without end.
    QFile file(path);
    // The kind of entry is tested before open(), because opening a pipe can already block.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Fail(1);
    // readAll() has no error result of its own, so an empty answer covers both an empty file and a
    // failed read. The caller's bytes are replaced only after this test and stay as they were on
    // failure.
    QByteArray read = file.readAll();
    if (read.isEmpty())
        return Fail(2);
    bytes = std::move(read);
    return 0;
}

int ConvertController::loadSong(const QString &path, QByteArray &bytes)
{
    // The reader's own code is dropped: a file that cannot be opened and an empty one both come
    // out as step 1.
    if (readSongFile(path, bytes) < 0)
        return Fail(1);
    if (const int code = smf->Load(bytes); code < 0)
        return Nest(code, 2);
    // The format kept here is what changeSongFormat later converts from and what the save dialog
    // is offered, so it has to describe the song now in smf.
    const int result = smf->GetFormat(&m_songFormat);
    if (result < 0)
        return Nest(result, 3);
    if (smf->GetTracks().empty())
        return Fail(4);
    // A song the engine cannot read is refused here, not after the conversion has started.
    if (const int code = smf->CheckConvertible(); code < 0)
        return Nest(code, 5);
    return result;
}

// Reads the song's timing, looks for reset messages, asks about GS, removes events and prepares
// the song for the engine. A refusal answers 0 with declined set, not a failure code, so that the
// folder run does not log the file as unexpected as well.
int ConvertController::checkSong(const QString &path, bool &declined)
{
    declined = false;
    // Starting values in the form a MIDI file stores them: 500000 microseconds per quarter note is
    // 120 beats per minute, and the denominator is a power of two, so 4 and 2 mean 4/4.
    std::uint16_t division = 960;
    std::int32_t tempo = 500000;
    std::uint8_t numerator = 4, denominator = 2;
    // The first-event and first-note ticks start at a very late value and the XG tick at 0. If
    // they keep these values, the test below reads 0 > 0x7FFFFFFF and a song without notes or XG
    // System On is not refused.
    std::uint32_t firstEventTick = 0x7FFFFFFF, firstNoteTick = 0x7FFFFFFF, xgSystemOnTick = 0;
    bool hasXgSystemOn = false;
    if (const int code = smf->GetSongInfo(division, tempo, numerator, denominator, firstEventTick, firstNoteTick,
                                          xgSystemOnTick, hasXgSystemOn);
        code < 0)
        return Nest(code, 3);
    // Only a strictly later tick is refused: XG System On at 480 with the first note at 240 fails,
    // while both at tick 0 pass.
    if (xgSystemOnTick > firstNoteTick) {
        m_errorLog += QStringLiteral("The song file which has XGon after the first note event can't be converted.\r\n");
        return Fail(5);
    }
    bool resetInForce = false, gsFound = false, gmFound = false;
    if (const int code = smf->FindResetMessages(firstNoteTick, resetInForce, gsFound, gmFound); code < 0)
        return Nest(code, 1);
    if (gsFound) {
        const QString fileLine = logHeader(path);
        // With m_skipErrors set the box is not shown and the file goes on as if accepted, with the
        // warning kept in the log. Otherwise an answer other than Ok is a refusal.
        if (!m_skipErrors &&
            view.warn(QStringLiteral("This file may be GS song.\r\nThis application does not work well for GS song."),
                      ConvertView::Ok | ConvertView::No) != ConvertView::Ok) {
            m_errorLog += fileLine + QStringLiteral("    Warning : canceled GS file.\r\n");
            declined = true;
            return 0;
        }
        m_errorLog += fileLine + QStringLiteral("    Warning : This file may be GS song.\r\n"
                                                "        This application does not work well for GS song.\r\n");
    }
    // The two parts combine: GS or GM alone gives 3, a reset in force alone gives 4, both together
    // give 7. With none of them the mask is 0 and the song's events are left alone.
    const int mask = (gsFound || gmFound ? 3 : 0) | (resetInForce ? 4 : 0);
    if (mask != 0) {
        if (const int code = smf->RemoveEvents(mask); code < 0)
            return Nest(code, 2);
    }
    // This takes the timing values gathered at the top, before RemoveEvents changed the song; they
    // are not read again in between.
    const int result = smf->PrepareForConversion(division, tempo, numerator, denominator, firstEventTick,
                                                 firstNoteTick, xgSystemOnTick, hasXgSystemOn);
    if (result < 0)
        return Nest(result, 4);
    // The lead-in may have moved the song's end: the engine's bounds hold for the song it gets.
    if (const int code = smf->CheckConvertible(); code < 0)
        return Nest(code, 6);
    return result;
}

int ConvertController::scanChannelVoices()
{
    int result = 0;
    for (int ch = 0; ch < 16; ++ch) {
        ChannelVoiceRecord record;
        // Channels count from 0 here, so index 9 is MIDI channel 10, the drum channel of General
        // MIDI. Its record gets its own starting values before GetChannelVoice is handed it.
        if (ch == 9) {
            record.bankMsb = 127;
            record.partMode = 2;
        }
        if (const int code = smf->GetChannelVoice(std::uint8_t(ch), record); code < 0)
            return Nest(code, 1);
        result = convertContext->setChannelVoice(ch, record);
        if (result < 0)
            return Nest(result, 4);
    }
    return result;
}

// The order matters: the question comes first because prepareDrumChannels edits smf, so a refusal
// leaves the song untouched, and Save comes last so that the bytes hold those edits. The window is
// made busy only after the last early return, which leaves nothing to undo on the way out.
void ConvertController::convert()
{
    if (m_currentFile.isEmpty())
        return;
    if (confirmDeletedNotes() != 0 || prepareDrumChannels() != 0)
        return;
    QByteArray song;
    if (smf->Save(&song) != 0)
        return;
    view.setBusy(true);
    startConversion(song, 0);
}

void ConvertController::startConversion(const QByteArray &song, int runMode)
{
    const int index = view.beatResolutionIndex();
    // A view with nothing selected may answer a negative index, so both ends are checked before
    // the table is read.
    const int resolution = index >= 0 && index < int(std::size(beatResolutionTable)) ? beatResolutionTable[index] : 240;
    view.setModified(true);
    // The fields below belong to the thread while it runs, so they are written only after the
    // earlier run has ended.
    convertThread->wait();
    convertThread->songData = song;
    convertThread->beatResolution = resolution;
    convertThread->runMode = runMode;
    // start() returns at once; the result is picked up in convertFinished, which reads runMode to
    // choose the way of saving.
    convertThread->start(QThread::InheritPriority);
}

void ConvertController::convertStarted()
{
    view.showConverting(true);
}

// Works in two passes: the first collects the deleted notes of each converted drum channel, the
// second turns them into the text of the question. Channels that are off or not drums keep an
// empty set and do not appear in the text.
int ConvertController::confirmDeletedNotes()
{
    NoteSet deleted[16] = {};
    for (int ch = 0; ch < 16; ++ch) {
        bool drum = false;
        // The helper already numbers its failures as steps 1 and 2, so its code is passed on
        // unchanged and the steps here count from 3.
        if (const int code = isConvertedDrumChannel(*convertContext, ch, drum); code < 0)
            return code;
        if (!drum)
            continue;
        VoiceNoteTable table;
        if (const int code = convertContext->getVoiceNoteTable(ch, table); code < 0)
            return Nest(code, 3);
        if (const int code = smf->CollectDeletedNotes(std::uint8_t(ch), &table, deleted[ch]); code < 0)
            return Nest(code, 4);
    }
    if (std::all_of(std::begin(deleted), std::end(deleted), isEmpty))
        return 0;

    QString text = QStringLiteral("Some Note will be deleted in this process. continue or not?\r\n");
    for (int ch = 0; ch < 16; ++ch) {
        if (isEmpty(deleted[ch]))
            continue;
        std::uint8_t msb = 0, lsb = 0, program = 0;
        if (const int code = convertContext->getChannelProgram(ch, msb, lsb, program); code < 0)
            return Nest(code, 5);
        QString programName;
        if (const int code = convertContext->getProgramName(msb, lsb, program, programName); code < 0)
            return Nest(code, 6);
        // Program numbers are stored from 0 and shown from 1, as channels are: bank 127, 0 and
        // program 0 read "127-0-1".
        const QString voice = QStringLiteral("%1-%2-%3").arg(int(msb)).arg(int(lsb)).arg(int(program) + 1);
        text += QStringLiteral("\r\nch") + QString::number(ch + 1) + QStringLiteral(" : ") + voice +
            QStringLiteral(" : ") + programName + QStringLiteral("\r\n");
        for (int note = 0; note < 128; ++note) {
            if (!contains(deleted[ch], note))
                continue;
            QString drumName;
            if (const int code = convertContext->getDrumVoiceName(msb, lsb, program, std::uint8_t(note), drumName);
                code < 0)
                return Nest(code, 7);
            text += QStringLiteral("note[") + noteWithOctave(note) + QStringLiteral("] : ") + drumName +
                QStringLiteral("\r\n");
        }
    }
    // Tested only after the text is built, so a failed name lookup above returns its code even in
    // a run that asks no questions.
    if (m_skipErrors)
        return 0;
    return view.confirmDeletedNotes(text) ? 0 : Fail(0xF);
}

// Edits smf in place, so it belongs after the user's consent and before the song is serialised for
// the thread. A failure part way leaves the edits of earlier channels removed.
int ConvertController::prepareDrumChannels()
{
    for (int ch = 0; ch < 16; ++ch) {
        bool drum = false;
        if (const int code = isConvertedDrumChannel(*convertContext, ch, drum); code < 0)
            return code;
        if (!drum)
            continue;
        std::uint8_t partMode = 0;
        if (const int code = convertContext->getChannelPartMode(ch, partMode); code < 0)
            return Nest(code, 3);
        VoiceNoteTable table;
        if (const int code = convertContext->getVoiceNoteTable(ch, table); code < 0)
            return Nest(code, 4);
        if (const int code = smf->RemoveDrumEdits(std::uint8_t(ch), partMode); code < 0)
            return Nest(code, 6);
    }
    return 0;
}

void ConvertController::convertFinished()
{
    // finished() is emitted shortly before the thread really ends. Waiting here makes sure it is
    // over before its results are read or, in a folder run, it is started again.
    convertThread->wait();
    view.showConverting(false);
    if (convertThread->runMode == 1)
        saveFolder();
    else
        save();
}

void ConvertController::save()
{
    const QString proposal = makeOutputFileName(m_currentFile);
    // A copy, because the save below adds its own lines and the thread's list should stay as the
    // run left it.
    QStringList messages = convertThread->messages;
    if (!messages.isEmpty())
        view.warn(messages.join(QLatin1Char('\n')));
    view.hideSongControls();
    const auto done = [this] {
        clearSong();
        view.setBusy(false);
    };
    if (!convertThread->converted) {
        view.setModified(false);
        view.hideStatus();
        done();
        return;
    }
    QByteArray song = convertThread->songData;
    if (song.isEmpty()) {
        done();
        return;
    }
    // Starting from Save with askReplace false leads askOutputFileName straight to the file
    // dialog, with the proposal as its first name. A closed dialog turns the answer into No, and
    // the song then stays marked as modified.
    QString path = proposal;
    int answer = ConvertView::Save;
    quint16 format = m_songFormat;
    askOutputFileName(path, answer, format, false);
    if (format != m_songFormat && changeSongFormat(song, format) != 0) {
        done();
        return;
    }
    // Comes after the format change, so that the bytes written are the normalised ones whichever
    // format was chosen.
    if (normalizeForSaving(song) != 0) {
        done();
        return;
    }
    if (isSaveAnswer(answer)) {
        // Kept with the run's messages only; a single save shows neither text.
        const bool replacing = QFileInfo::exists(path);
        if (writeSongFile(path, song) == 0) {
            if (replacing)
                messages.append(QStringLiteral("The file \"%1\" was replaced.").arg(path));
            view.setModified(false);
        } else {
            // The song stays unsaved; "Save document?" offers it again.
            view.warn(writeErrorText(path));
        }
    } else {
        messages.append(QStringLiteral("Replacing \"%1\" was canceled.").arg(path));
    }
    done();
}

// Cutting at the first dot keeps everything behind it: "song.v2.mid" becomes "song_vexa.v2.mid" in
// the same folder.
QString ConvertController::makeOutputFileName(const QString &path) const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot + 1);
    return info.absolutePath() + QLatin1Char('/') + base + outputSuffix + QLatin1Char('.') + rest;
}

// The answer goes in as well as out: YesToAll suppresses the replace question, and Save opens the
// file dialog. The folder run passes overwriteAnswer, so the button chosen for one file is still
// there for the next, and Cancel ends the run in convertFolder.
int ConvertController::askOutputFileName(QString &path, int &answer, quint16 &format, bool askReplace)
{
    if (answer != ConvertView::YesToAll && askReplace && QFileInfo::exists(path)) {
        answer = view.askReplace(path);
        // Returns before format is touched, so callers set it to the loaded format beforehand.
        if (answer == ConvertView::No || answer == ConvertView::Cancel)
            return 0;
    }
    format = m_songFormat;
    if (answer == ConvertView::Save) {
        quint16 chosenFormat = m_songFormat;
        const QString chosen = view.askSaveFileName(path, m_songFormat, chosenFormat);
        if (chosen.isEmpty()) {
            answer = ConvertView::No;
        } else {
            path = chosen;
            format = chosenFormat;
        }
    }
    return 0;
}

bool ConvertController::isSaveAnswer(int answer)
{
    return answer == ConvertView::Save || answer == ConvertView::Yes || answer == ConvertView::YesToAll;
}

// Works on a CSmf of its own, so the controller's song is not changed, and the caller's bytes are
// handed over for writing only in the last step, after loading and converting have succeeded. Here
// a positive code counts as a failure too.
int ConvertController::changeSongFormat(QByteArray &song, quint16 format) const
{
    if (format == m_songFormat)
        return 0;
    CSmf changed;
    if (const int code = changed.Load(song); code != 0)
        return Nest(code, 1);
    if (const int code = changed.ConvertFormat(m_songFormat, format); code != 0)
        return Nest(code, 2);
    if (const int code = changed.Save(&song); code != 0)
        return Nest(code, 3);
    return 0;
}

int ConvertController::normalizeForSaving(QByteArray &song)
{
    CSmf normalized;
    if (const int code = normalized.NormalizeSong(song); code != 0)
        return code;
    return normalized.Save(&song);
}

int ConvertController::writeSongFile(const QString &path, const QByteArray &song)
{
    // A device (or a link to one) cannot be replaced by a new file: it is written in place.
    const QFileInfo target(path);
    // A path that does not exist yet falls through to the new-file road below; only an existing
    // entry that is not a regular file is opened directly.
    if (target.exists() && !target.isFile()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(1);
        const bool written = writeAll(device, song);
        device.close();
        // Closing can bring up an error of its own, so the state is checked once more after it.
        return written && device.error() == QFileDevice::NoError ? 0 : Fail(2);
    }
    // A new file in the same folder, put in place of the old one only when it is whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(1);
    if (!writeAll(file, song)) {
        // Drops the temporary file, so the target keeps its old content. Without a successful
        // commit() QSaveFile does not replace it.
        file.cancelWriting();
        return Fail(2);
    }
    return file.commit() ? 0 : Fail(2);
}

QStringList ConvertController::folderEntries(const QString &folder)
{
    // Files and folders alike; the name filter ignores case. A link to a device or a pipe is a
    // system entry too: reading one would never end.
    QStringList entries;
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList({QStringLiteral("*.mid")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase))
        if (entry.isFile() || entry.isDir())
            entries.append(entry.absoluteFilePath());
    return entries;
}

void ConvertController::startFolderRun(const QStringList &files, bool skipErrors)
{
    view.setBusy(true);
    // The run works on its own copy of the list, so the songs it writes into the same folder do
    // not join it.
    m_folderFiles = files;
    folderIndex = 0;
    canceled = false;
    m_skipErrors = skipErrors;
    m_errorLog.clear();
    failedSaves = 0;
    // With errors skipped, existing outputs are replaced without a question. Otherwise the first
    // answer is Yes, which saves under the default name and asks only where a file is in the way.
    overwriteAnswer = skipErrors ? ConvertView::YesToAll : ConvertView::Yes;
    convertFolder();
}

// Files that cannot be converted are passed over within the loop. Once a conversion starts the
// method returns, and the chain convertFinished, saveFolder, convertFolder takes up the next file
// from folderIndex.
void ConvertController::convertFolder()
{
    // The flags set before each return tell the guard how this pass ended: finished, canceled, or
    // handed over to the thread.
    EndOfRunGuard guard(*this, m_errorLog);
    for (;;) {
        clearSong();
        view.hideSongControls();
        // Tested before the cancel flag, so a cancel that arrives during the last file still
        // counts as a finished run.
        if (folderIndex >= m_folderFiles.size()) {
            guard.writeLog = true;
            guard.runFinished = true;
            return;
        }
        if (canceled || overwriteAnswer == ConvertView::Cancel) {
            guard.writeLog = true;
            return;
        }
        // The index moves on at once, so each way out of this pass leads to the next file, and
        // showSong below gets a position counted from 1.
        const QString path = m_folderFiles[folderIndex++];
        QByteArray song;
        if (loadSong(path, song) < 0) {
            logUnexpectedFile(path);
            continue;
        }
        m_currentFile = path;
        bool declined = false;
        if (checkSong(m_currentFile, declined) < 0) {
            logUnexpectedFile(m_currentFile);
            continue;
        }
        // checkSong has already logged the refusal, so nothing is added here.
        if (declined)
            continue;
        if (scanChannelVoices() < 0) {
            logUnexpectedFile(m_currentFile);
            continue;
        }
        // A failure from here on stops the run.
        if (view.showSong(m_currentFile, folderIndex, int(m_folderFiles.size())) < 0) {
            view.hideSongControls();
            return;
        }
        // A refusal or a failure code passes over this file only; the run goes on with the next
        // one.
        if (confirmDeletedNotes() != 0)
            continue;
        if (prepareDrumChannels() != 0 || smf->Save(&song) != 0) {
            view.hideSongControls();
            return;
        }
        // The thread works on after this return, so the guard must not enable the window between
        // two files.
        guard.enableWindow = false;
        startConversion(song, 1);
        return;
    }
}

// Saves like save() but without the file dialog for a plain Yes, and puts its messages into the
// run's log under the file's header. A failed write does not stop the run.
void ConvertController::saveFolder()
{
    QString output = makeOutputFileName(m_currentFile);
    QStringList messages = convertThread->messages;
    if (!messages.isEmpty() && !m_skipErrors)
        view.warn(messages.join(QLatin1Char('\n')));
    view.hideSongControls();
    if (!convertThread->converted) {
        view.setModified(false);
    } else {
        QByteArray song = convertThread->songData;
        if (song.isEmpty()) {
            clearSong();
            view.setBusy(false);
            return;
        }
        // Written in the format it was loaded in, whatever the file dialog offered.
        quint16 format = m_songFormat;
        askOutputFileName(output, overwriteAnswer, format, !m_skipErrors);
        if (normalizeForSaving(song) != 0) {
            clearSong();
            view.setBusy(false);
            return;
        }
        if (isSaveAnswer(overwriteAnswer)) {
            const bool replacing = QFileInfo::exists(output);
            if (writeSongFile(output, song) == 0) {
                if (replacing)
                    messages.append(QStringLiteral("The file \"%1\" was replaced.").arg(output));
            } else {
                messages.append(writeErrorText(output));
                ++failedSaves;
            }
            // Cleared after a failed write as well: the log and failedSaves keep account of that
            // song, and the run moves on.
            view.setModified(false);
        } else {
            messages.append(QStringLiteral("Replacing \"%1\" was canceled.").arg(output));
        }
    }
    clearSong();
    if (!messages.isEmpty()) {
        m_errorLog += logHeader(m_currentFile);
        for (const QString &message : messages)
            m_errorLog += QStringLiteral("    Warning : ") + message + QStringLiteral("\r\n");
    }
    convertFolder();
}

void ConvertController::cancel()
{
    // Only a flag: the conversion under way is completed and saved, and convertFolder reads the
    // flag before it takes the next file.
    canceled = true;
}

QString ConvertController::logHeader(const QString &path)
{
    return QStringLiteral("\r\n>>> ") + QFileInfo(path).absoluteFilePath() + QStringLiteral("\r\n");
}

void ConvertController::logUnexpectedFile(const QString &path)
{
    m_errorLog += logHeader(path) + QStringLiteral("    Warning : unexpected file.\r\n");
}

void ConvertController::writeErrorLog(const QString &log, bool runFinished)
{
    // A finished run without messages leaves no log file. A canceled one goes on even with an
    // empty log, since the cancel line is still to be written.
    if (runFinished && log.isEmpty())
        return;
    // No song of the run opened and none before it: the run's own folder.
    const QString folder = !m_currentFile.isEmpty() ? QFileInfo(m_currentFile).absolutePath()
        : !m_folderFiles.isEmpty()                  ? QFileInfo(m_folderFiles.front()).absolutePath()
                                                    : QString();
    if (folder.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    QString text = QStringLiteral("*** QUORVEL V2.0.0 <") + now.toString(QStringLiteral("yyyy/MM/dd")) +
        QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm")) + QStringLiteral(">\r\n") + log;
    if (!runFinished)
        text += QStringLiteral("\r\n>>> Canceled.\r\n");
    // The log's "\r\n" are written as they stand, in the system's 8-bit encoding.
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(text);
    // The name is fixed, so a later run in the same folder replaces the log of the earlier one.
    const QString path = folder + QStringLiteral("/Error.log");
    // Written whole or not at all, as a song is: an old log stays when the new one fails.
    if (writeSongFile(path, bytes) != 0) {
        // The log was the only account of the run's failures: say them here.
        if (log.isEmpty())
            return;
        // The general text stays when no save failed, for example when the log holds only
        // unexpected files. One failed save gets the singular text, three give "3 converted songs
        // could not be saved."
        QString lost = QStringLiteral("Some error occurred.");
        if (failedSaves == 1)
            lost = QStringLiteral("1 converted song could not be saved.");
        else if (failedSaves > 1)
            lost = QStringLiteral("%1 converted songs could not be saved.").arg(failedSaves);
        view.warn(lost + QStringLiteral("\r\n") + writeErrorText(path));
        return;
    }
    if (!log.isEmpty())
        view.warn(QStringLiteral("Some error occurred. Please confirm in Error.log file."));
}

QString ConvertController::writeErrorText(const QString &path)
{
    return QStringLiteral("\"%1\" write error.").arg(path);
}
