// process_exit_test.cpp: ExitProcess ends the process with its code, after
// writing out what stdio still held.
#include <cstdio>

#include <gtest/gtest.h>
#include <windows.h>

#include "process_child.h"

namespace {

TEST(ExitProcess, EndsWithTheCodeAfterFlushingStdio) {
  struct Case {
    UINT code;
    int status;  // the host keeps the low 8 bits
  } cases[] = {{0, 0}, {7, 7}, {255, 255}, {UINT(-1), 255}, {256, 0}, {0xC0000005u, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ChildEnd end = RunInChild([&] {
      std::printf("unflushed %u", c.code);  // no newline, and stdout is a pipe: still buffered
      std::fputs("on stderr", stderr);
      ExitProcess(c.code);
    });
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, c.status);
    EXPECT_EQ(end.out, "unflushed " + std::to_string(c.code));
    EXPECT_EQ(end.err, "on stderr");
  }
}

}  // namespace
