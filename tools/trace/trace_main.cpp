// trace_main.cpp: quorvellan-trace BALLS STEPS [EVERY]. Exit status 0 on
// success, 2 for a malformed command line, 1 when standard output fails.
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "trace_report.h"

int main(int argc, char** argv) {
  TraceRequest request;
  if (!ParseTraceArguments(argc, argv, request)) {
    std::fprintf(stderr, "%s\n", TraceUsage);
    return 2;
  }
#ifdef _WIN32
  // The report is the same bytes on both targets: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  RunTrace(request, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("quorvellan-trace: writing the report");
    return 1;
  }
  return 0;
}
