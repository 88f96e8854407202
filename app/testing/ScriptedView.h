// A ConvertView for the conversion controller's tests, with no window: it answers the questions
// in order from its script and records what was asked in `seen` ("box: <text>", "replace: <path>",
// "save: <offered path>", "deleted notes: <text>") and what was shown. A question beyond the
// script is refused (Cancel, a cancelled dialog, a declined list; a box with OK only: OK).
#pragma once

#include <QString>
#include <QStringList>

#include <deque>

#include "convert/ConvertView.h"

class ScriptedView : public ConvertView {
public:
    struct Answer {
        int button = Cancel;  // a box or the replace question
        QString path;         // the save dialog: the chosen file, empty for cancelled
        int format = -1;      // the save dialog: the chosen song format, -1 for the offered one
        bool accept = false;  // the deleted-notes list
    };
    static Answer button(int button) { return Answer{button, {}, -1, false}; }
    static Answer file(const QString &path, int format = -1) { return Answer{Cancel, path, format, false}; }
    static Answer accept() { return Answer{Cancel, {}, -1, true}; }
    static Answer reject() { return Answer{Cancel, {}, -1, false}; }

    ScriptedView() = default;
    explicit ScriptedView(std::deque<Answer> script) : script(std::move(script)) {}

    int warn(const QString &text, int buttons = Ok) override
    {
        seen.append(QStringLiteral("box: ") + text);
        if (script.empty())
            return buttons == Ok ? Ok : Cancel;
        return next().button;
    }
    int askReplace(const QString &path) override
    {
        seen.append(QStringLiteral("replace: ") + path);
        return script.empty() ? Cancel : next().button;
    }
    QString askSaveFileName(const QString &path, quint16 songFormat, quint16 &format) override
    {
        seen.append(QStringLiteral("save: ") + path);
        offeredFormat = songFormat;
        if (script.empty())
            return {};
        const Answer answer = next();
        format = answer.format < 0 ? songFormat : quint16(answer.format);
        return answer.path;
    }
    bool confirmDeletedNotes(const QString &text) override
    {
        seen.append(QStringLiteral("deleted notes: ") + text);
        return !script.empty() && next().accept;
    }
    int showSong(const QString &path, int number, int count) override
    {
        shownSong = path;
        shownNumber = number;
        shownCount = count;
        songShown = true;
        return 0;
    }
    void hideSongControls() override { songShown = false; }
    void setBusy(bool on) override { busy = on; }
    void showConverting(bool running) override
    {
        converting = running;
        statusShown = true;
    }
    void hideStatus() override { statusShown = false; }
    void setModified(bool on) override { modified = on; }
    int beatResolutionIndex() const override { return resolutionIndex; }

    std::deque<Answer> script;
    QStringList seen;
    quint16 offeredFormat = 0xFFFF;  // the song format the last save dialog preselected
    QString shownSong;
    int shownNumber = -1, shownCount = -1;
    bool songShown = false;
    bool busy = false;
    bool converting = false;
    bool statusShown = false;
    bool modified = false;
    int resolutionIndex = 4;

private:
    Answer next()
    {
        const Answer answer = script.front();
        script.pop_front();
        return answer;
    }
};
