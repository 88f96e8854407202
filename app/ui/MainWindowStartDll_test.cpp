// The start-up probe on the real engine library, in a folder without the template files: the
// construction fails with the program's message and leaves nothing of the engine behind (the
// sanitizer build's leak check sees a processor or document that was not released).
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"

TEST(MainWindowStartOnTheLibrary, MissingTemplateFilesFailTheStartAndReleaseTheEngine)
{
    const QString settings = MainWindowInside::settingsFile();
    QFile::remove(settings);
    const QString startFolder = QDir::currentPath();
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ASSERT_TRUE(QDir::setCurrent(empty.path()));  // no "Lib" here
    ModalAnswer answer;
    int thrown = 0;
    try {
        MainWindow w;
        ADD_FAILURE() << "constructed";
    } catch (int code) {
        thrown = code;
    }
    QDir::setCurrent(startFolder);
    EXPECT_EQ(thrown, -1);
    EXPECT_EQ(answer.text, QStringLiteral("Cannot find required file. \nMight not be correctly installed."));
    EXPECT_FALSE(QFile::exists(settings));
}
