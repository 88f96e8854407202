/*
 * Checks that Show passes its arguments to the handler and returns its answer, and that clearing
 * the handler brings back the standard error default.
 */
#include "base/MessageSink.h"

#include <gtest/gtest.h>

using qv::MessageSink;

TEST(MessageSink, BoxesGoToTheHandlerAndTheDefaultAnswersOk)
{
    qv::ByteString text, caption;
    unsigned type = 0;
    MessageSink::SetHandler([&](const qv::ByteString& t, const qv::ByteString& c, unsigned f) {
        text = t;
        caption = c;
        type = f;
        return 7;
    });
    EXPECT_EQ(MessageSink::Show("body", "title", MessageSink::kIconStop), 7);
    EXPECT_EQ(text, "body");
    EXPECT_EQ(caption, "title");
    EXPECT_EQ(type, 0x10u);

    // The handler holds references to this test's locals, so it must be gone before they are.
    MessageSink::SetHandler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageSink::Show("to stderr", "box", 0), MessageSink::kIdOk);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("to stderr"), std::string::npos);
    MessageSink::PumpMessage();  // nothing to pump, returns at once
}
