// Writes the shipped keyboard-model files into the folder named on the command line.
#include "song/ShippedModels.h"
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
    initVexaVoiceTable();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int g = 0; g < ShippedModelCount; ++g) {
        QFile file(folder.filePath(QString::fromLatin1(shippedModelFileName(g))));
        const QByteArray bytes = writeModelFile(shippedModel(g));
        // Empty bytes are tested before the open, because opening with WriteOnly would create or
        // truncate the file. A short write counts as failure too. The first failure ends the run
        // with 1, leaving files already written in place; wrong arguments return 2.
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
