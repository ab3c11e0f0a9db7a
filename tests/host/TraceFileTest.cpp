// The trace file's line format: t, f and kind first, the event's fields after, one line each,
// on disk as soon as it is recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/StateWriter.h"
#include "engine/Trace.h"
#include "host/common/TraceFile.h"
#include "tests/support/Files.h"
#include "tests/support/Scenario.h"

namespace {

using test_support::readFile;

// The file already exists, empty, when a test opens it. mkstemp fills in the name and returns an
// open descriptor, closed at once because only the path is needed.
struct TempPath {
    std::string path;
    TempPath() {
        char pattern[] = "/tmp/pelagor-trace-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) ::close(fd);
        path = pattern;
    }
    ~TempPath() { ::unlink(path.c_str()); }
};

TEST(TraceFile, LinesCarryClockKindAndFieldsAndAreOnDiskAtOnce) {
    TempPath file;
    host::TraceFile trace;
    std::string error;
    ASSERT_TRUE(trace.open(file.path, error)) << error;
    // The sink points at a local object, so it has to be cleared before trace is destroyed.
    engine::setTraceSink(&trace);

    // Recorded before the first setClock, so t and f are both 0.
    engine::traceEvent("effects-stopped");
    // Frame first, then seconds: 90 / 60.0 gives 1.5. Dividing by 60 as an integer would turn the
    // 1 / 60.0 below into 0.
    trace.setClock(90, 90 / 60.0);
    engine::traceEvent("effect", [](engine::StateWriter& out) {
        out.field("file", "GunSound.mp3");
        out.field("loop", false);
        out.field("pitch", 1.0f);
    });
    trace.setClock(1, 1 / 60.0);
    // The quote, newline and tab must be escaped, or the event would spread over two lines.
    engine::traceEvent("log", [](engine::StateWriter& out) { out.field("text", "say \"hi\"\n\ttab"); });

    // Read while the file is still open: every line has been flushed.
    const std::string text = readFile(file.path);
    engine::setTraceSink(nullptr);
    EXPECT_EQ(text,
              "{\"t\":0,\"f\":0,\"kind\":\"effects-stopped\"}\n"
              "{\"t\":1.5,\"f\":90,\"kind\":\"effect\",\"file\":\"GunSound.mp3\",\"loop\":false,\"pitch\":1}\n"
              "{\"t\":0.016666666666666666,\"f\":1,\"kind\":\"log\",\"text\":\"say \\\"hi\\\"\\n\\ttab\"}\n");

    std::vector<std::string> errors;
    // Parsing the text back shows that the escapes restore the original string.
    const std::vector<scenario::Event> events = scenario::parseTrace(text, &errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["text"].str(), "say \"hi\"\n\ttab");
}

TEST(TraceFile, OpenFailsWithTheReason) {
    host::TraceFile trace;
    std::string error;
    // The parent folder is missing and open does not create it; the message ends with the system's
    // own error text.
    EXPECT_FALSE(trace.open("/nonexistent/folder/t.trace", error));
    EXPECT_EQ(error, "cannot open '/nonexistent/folder/t.trace' for writing: No such file or directory");
    EXPECT_FALSE(trace.isOpen());
    trace.record("log", "");  // closed: nothing happens
}

}  // namespace
