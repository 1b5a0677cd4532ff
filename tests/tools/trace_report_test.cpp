// The arena trace: its argument grammar and its report format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/random_source.h"
#include "trace_report.h"

namespace {

// Tests the trace tool from both ends: which command lines it accepts and what it writes. The
// argument test runs a table of cases through ParseTraceArguments. The report tests hand a request
// to TraceLines, which puts the shared random source back to its initial state, lets RunTrace
// write to a temporary file and returns each line split into fields. Numbers in the report that
// are float bits in hex are compared as text or turned back by FloatFromHex.
struct ArgumentCase {
  std::vector<const char*> args;  // without the program name
  bool valid;
  // Compared only when valid is true; rejected cases leave it empty.
  TraceRequest request;
};

TEST(TraceArguments, AcceptsWholeNumbersInRangeOnly) {
  const ArgumentCase cases[] = {
      {{"5", "10"}, true, {5, 10, 1}},
      {{"500", "5000", "1000"}, true, {500, 5000, 1000}},
      {{"-3", "0"}, true, {-3, 0, 1}},  // a negative ball count is the arena's business
      {{"+7", "1", "1"}, true, {7, 1, 1}},
      {{}, false, {}},
      {{"5"}, false, {}},
      {{"5", "10", "2", "9"}, false, {}},
      {{"abc", "10"}, false, {}},
      {{"5x", "10"}, false, {}},
      {{"", "10"}, false, {}},
      {{" 5", "10"}, false, {}},
      {{"1.5", "10"}, false, {}},
      {{"3000000000", "10"}, false, {}},
      {{"5", "-1"}, false, {}},
      {{"5", "10", "0"}, false, {}},
      {{"5", "10", "-2"}, false, {}},
      {{"5", "99999999999999999999"}, false, {}},
  };
  for (const ArgumentCase& c : cases) {
    std::vector<const char*> argv = {"quorvellan-trace"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    // The brackets make an empty argument or a leading space visible in a failure message.
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown);
    // Starts at -1 throughout, so the 1 expected for an omitted third argument must come from the
    // parser.
    TraceRequest request{-1, -1, -1};
    ASSERT_EQ(ParseTraceArguments(static_cast<int>(argv.size()), argv.data(), request), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(request.balls, c.request.balls);
    EXPECT_EQ(request.steps, c.request.steps);
    EXPECT_EQ(request.every, c.request.every);
  }
}

// Reads eight hex digits as the bit pattern of a float, not as its value: "42480000" gives 50.0.
float FloatFromHex(const std::string& hex) {
  EXPECT_EQ(hex.size(), 8u) << hex;
  const std::uint32_t bits = static_cast<std::uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::vector<std::vector<std::string>> TraceLines(const TraceRequest& request) {
  // The source is global, so without this the balls would depend on which tests ran earlier.
  theRandomSource.state = RandomSourceInitialState;
  std::FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  RunTrace(request, out);
  // The same stream was just written; reading must start again from its beginning.
  std::rewind(out);
  std::vector<std::vector<std::string>> lines;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    lines.push_back(fields);
  }
  std::fclose(out);
  return lines;
}

TEST(TraceReport, StartUpReportCarriesTheBitsOfAFreshArena) {
  const auto lines = TraceLines({2, 0, 1});
  ASSERT_EQ(lines.size(), 3u);
  // Text comparison demands the exact bits, while EXPECT_FLOAT_EQ below tolerates a few units in
  // the last place.
  EXPECT_EQ(lines[0], (std::vector<std::string>{"S", "0", "00000000", "42480000", "42480000", "42480000", "42480000"}));
  ASSERT_EQ(lines[1].size(), 6u);
  EXPECT_EQ(lines[1][0], "B");
  EXPECT_EQ(lines[1][1], "0");
  EXPECT_FLOAT_EQ(FloatFromHex(lines[1][2]), 10.100101f);
  EXPECT_FLOAT_EQ(FloatFromHex(lines[1][3]), 55.086826f);
  EXPECT_FLOAT_EQ(FloatFromHex(lines[1][4]), -0.92008728f);
  EXPECT_FLOAT_EQ(FloatFromHex(lines[1][5]), 0.92622149f);
  EXPECT_EQ(lines[2][1], "1");
  EXPECT_FLOAT_EQ(FloatFromHex(lines[2][2]), 56.800743f);
}

TEST(TraceReport, ReportsStepZeroAndEveryEveryThStep) {
  // Seven steps reported every third: 0, 3 and 6, with no extra report for the last step.
  const auto lines = TraceLines({3, 7, 3});
  std::vector<std::string> reportedSteps;
  std::vector<std::string> frameCounters;
  for (const auto& fields : lines) {
    if (fields[0] != "S") continue;
    reportedSteps.push_back(fields[1]);
    frameCounters.push_back(fields[2]);
  }
  EXPECT_EQ(reportedSteps, (std::vector<std::string>{"0", "3", "6"}));
  EXPECT_EQ(frameCounters, (std::vector<std::string>{"00000000", "40400000", "40c00000"}));  // 0, 3, 6 frames
  EXPECT_EQ(lines.size(), 3u * 4u);  // each report: one S line and three B lines
}

TEST(TraceReport, NoBallsMeansNoBallLines) {
  // Steps 0, 1 and 2 still give one S line each.
  const auto lines = TraceLines({-4, 2, 1});
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& fields : lines) EXPECT_EQ(fields[0], "S");
}

}  // namespace
