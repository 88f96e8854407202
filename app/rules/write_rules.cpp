// Writes the built-in rule scripts into the folder named on the command line, one file per script.
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"
#include "song/VoiceTables.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    initDrumInformation();
    initVoiceTable();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const char* name : RuleFileNames) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        const QByteArray bytes = ruleScriptText(name);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
