// Converts the open song in the background, one switched-on channel after the other.
//
// The conversion controller prepares songData, beatResolution and runMode before each start and
// reads converted, messages and songData after finished(); it never touches them during a run.
// The thread shares the engine client and the conversion context with the controller.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <memory>

class ConvertContext;
class CoreClient;
class CQVConvPrm;

// The run's diagnostic traces (each channel's script name and line count); off by default.
Q_DECLARE_LOGGING_CATEGORY(lcConvertTrace)

class ConvertThread : public QThread {
    Q_OBJECT

public:
    ConvertThread(QObject* parent, std::shared_ptr<CoreClient> coreClient,
                  std::shared_ptr<ConvertContext> convertContext);
    ~ConvertThread() override;

    // Writes the record's processing kind and flag from the voice's kind.
    static void setProcessingKind(int voiceIndex, CQVConvPrm* record);
    // The name of the voice's built-in rule script; voice 5's ("02") outside 0..155.
    static QByteArray getRuleFileName(int voiceIndex);

protected:
    // One run: every switched-on channel in turn, each converting the previous result.
    void run() override;

public:
    std::shared_ptr<CoreClient> coreClient;
    std::shared_ptr<ConvertContext> convertContext;
    QByteArray songData;
    int beatResolution = 480;
    int runMode = 0;         // 0 one song, 1 a folder; read by the controller only
    bool converted = false;  // the last run converted at least one channel
    QStringList messages;    // the last run's messages, in the order they arose
};
