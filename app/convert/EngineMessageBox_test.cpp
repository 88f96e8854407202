/*
 * Checks the text decoding on sample rows, then the box raised on the GUI thread and from a
 * worker. ModalAnswer closes the modal box and records its title, text and thread, so it has to
 * exist before the box opens.
 */
#include "convert/EngineMessageBox.h"

#include "testing/FakeCore.h"
#include "testing/ModalAnswer.h"
#include "convert/CoreClient.h"

#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EngineMessageBoxTest, DecodesCp932)
{
    const struct {
        const char* bytes;
        QString text;
    } rows[] = {
        {"algorithm error!", QStringLiteral("algorithm error!")},
        {"== \x8d\xc4\xd8\xdd\xb8\xb4\xd7\xb0", QStringLiteral("== 再ﾘﾝｸｴﾗｰ")},
        {"\x81\x60", QString(QChar(0xFF5E))},               // CP932's own tilde, not the wave dash
        {"ok\x81", QStringLiteral("ok") + QChar(0xFFFD)},  // a lead byte cut off at the end
        {"", QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EngineMessageBox::decodeCp932(row.bytes), row.text) << row.bytes;
    EXPECT_TRUE(EngineMessageBox::decodeCp932(nullptr).isEmpty());
}

TEST(EngineMessageBoxTest, ShowsDirectlyOnTheGuiThread)
{
    ModalAnswer answer;
    // Three single-byte half-width katakana. The caption passed here must not appear, as the title
    // is fixed.
    EXPECT_EQ(EngineMessageBox::show("\xb4\xd7\xb0", "Caption", 0x10), 1);
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.title, "QUORVEL");
    EXPECT_EQ(answer.text, QStringLiteral("ｴﾗｰ"));
    EXPECT_TRUE(answer.onGuiThread);
}

TEST(EngineMessageBoxTest, EngineMessageOnAWorkerIsShownOnTheGuiThread)
{
    // The core sends the message through the module record CoreClient created it with.
    fake_core::Script script;
    // The last field is a message the fake core sends during the conversion.
    script.conversions.push_back({true, "converted", false, "algorithm error!"});
    fake_core::Reset(script);
    auto client = std::make_shared<CoreClient>();
    client->createEngine();
    QByteArray song("song");
    int result = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = client->convertSmf(song); }));
    ModalAnswer answer;
    QEventLoop loop;
    // Connected before the start, so that a quick worker cannot finish unnoticed.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The worker blocks until this thread has shown the box, so events must be served here; going
    // straight to wait() would deadlock.
    loop.exec();
    // The finished signal comes shortly before the thread really ends, and a QThread must not be
    // destroyed while it runs.
    worker->wait();
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.text, "algorithm error!");
    EXPECT_EQ(answer.title, "QUORVEL");
    EXPECT_TRUE(answer.onGuiThread);
    // The worker went on after OK.
    EXPECT_EQ(fake_core::MessageAnswers(), std::vector<int>{1});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(song, QByteArray("converted"));
}

} // namespace
