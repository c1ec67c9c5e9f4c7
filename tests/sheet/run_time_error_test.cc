#include "sheet/run_time_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "sheet_fakes.h"
#include "tests/support/texts.h"

namespace {

using test_texts::StringOut;

std::string Report(int number, const std::string& address) {
  return "\r\n"
         "A runtime error number " + std::to_string(number) + " has occurred in MONGRID\r\n"
         "Interpretation: " + std::string(RunTimeErrorText(number)) + "\r\n"
         "The error address is " + address + "\r\n"
         "\r\n"
         "Please report this unexpected error with the details.\r\n"
         "Kindly email to Mr. A. Example author@example.org\r\n"
         "\r\n";
}

// The segment:offset part of a report, "" when there is none.
std::string AddressIn(const std::string& console) {
  const std::string key = "The error address is ";
  const size_t at = console.find(key);
  return at == std::string::npos ? "" : console.substr(at + key.size(), 9);
}

TEST(RunTimeError, HexWord) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0000"}, {255, "00FF"}, {65535, "FFFF"}, {0xABCD, "ABCD"}, {0x1000, "1000"}, {10, "000A"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(HexWord(value), text) << value;
}

TEST(RunTimeError, ReportLines) {
  StringOut out;
  ReportRunTimeError(out, RunTimeFailure{101, {0x1234, 0x00AB}});
  EXPECT_EQ(out.text, Report(101, "1234:00AB"));
  EXPECT_NE(out.text.find("Interpretation: Disk write error\r\n"), std::string::npos);

  StringOut unknown;
  ReportRunTimeError(unknown, RunTimeFailure{107, {0, 0xFFFF}});
  EXPECT_NE(unknown.text.find("Interpretation: Error interpretation not on the RTMSG list\r\n"), std::string::npos);
  EXPECT_NE(unknown.text.find("The error address is 0000:FFFF\r\n"), std::string::npos);

  StringOut none;
  ReportRunTimeError(none, std::nullopt);
  EXPECT_EQ(none.text, "");
}

TEST(RunTimeError, InterpretationTable) {
  const std::pair<int, const char*> samples[] = {
      {1, "Invalid DOS function code"}, {17, "Cannot rename across drives"},
      {106, "Invalid numeric format"},  {150, "Disk is write-protected"},
      {162, "Hardware failure"},        {207, "Invalid floating point opertion"},
      {210, "Object not initialized"}};
  for (const auto& [number, text] : samples) EXPECT_EQ(RunTimeErrorText(number), text) << number;
  int known = 0;
  for (int n = 0; n < 256; ++n) known += RunTimeErrorText(n) != "Error interpretation not on the RTMSG list";
  EXPECT_EQ(known, 41);
}

TEST(RunTimeError, ErrnoMapping) {
  const std::pair<int, int> cases[] = {{ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101}, {EIO, 160},
                                       {EBADF, 6},    {EACCES, 5},   {EROFS, 150}, {ENXIO, 152},
                                       {EINVAL, 105}, {ENOMEM, 203}, {ENOLINK, 101}};
  for (const auto& [err, number] : cases) EXPECT_EQ(RunTimeErrorForErrno(err), number) << err;
}

// Whatever a write fails with, the report names an error that has an
// interpretation, so the user never reads that it is not on the list.
TEST(RunTimeError, EveryErrnoHasAnInterpretedNumber) {
  for (int err = 1; err < 134; ++err) {
    const int number = RunTimeErrorForErrno(err);
    EXPECT_NE(RunTimeErrorText(number), "Error interpretation not on the RTMSG list") << "errno " << err;
  }
}

// A failed write of the sheet ends with the report on the console after the
// banner, exit code 0, and nothing from the platform on standard error.
TEST(RunTimeError, FailedWritesAreReported) {
  struct Case {
    const char* label;
    int err;
    int number;
  };
  const Case cases[] = {{"disk full", ENOSPC, 101}, {"device fault", EIO, 160}, {"bad handle", EBADF, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SheetRun run;
    run.out.failWith = c.err;
    EXPECT_EQ(run.Run({"7", "1994"}), 0);
    const std::string address = AddressIn(run.console.text);
    ASSERT_EQ(address.size(), 9u);
    EXPECT_EQ(run.console.text, test_texts::kSheetBanner + Report(c.number, address));
    EXPECT_EQ(run.error.text, "");
  }
}

// The address names the place that failed, the same from run to run.
TEST(RunTimeError, AddressIsStableAndNamesThePlace) {
  auto failingAt = [](std::vector<std::string> params, int fromWrite) {
    SheetRun run;
    run.out.failWith = ENOSPC;
    run.out.failFromWrite = fromWrite;
    run.Run(params);
    return AddressIn(run.console.text);
  };
  const std::string small = failingAt({"7", "1994"}, 1);
  EXPECT_EQ(small, failingAt({"2", "2015"}, 1));
  // The largest sheet fails while its buffer fills, not at the final flush.
  const std::string large = failingAt({"/w50", "/b255", "7", "1994"}, 2);
  EXPECT_NE(large, "");
  EXPECT_NE(small, large);
  EXPECT_EQ(large, failingAt({"/w50", "/b255", "7", "1994"}, 2));
}

TEST(RunTimeError, InternalFaultsAreReported) {
  SheetRun heap;
  heap.out.onWrite = [] { throw std::bad_alloc(); };
  EXPECT_EQ(heap.Run({"7", "1994"}), 0);
  EXPECT_NE(heap.console.text.find("A runtime error number 203 has occurred in MONGRID\r\n"
                                   "Interpretation: Heap overflow error\r\n"),
            std::string::npos);

  SheetRun range;
  range.out.onWrite = [] { throw std::out_of_range("index"); };
  EXPECT_EQ(range.Run({"7", "1994"}), 0);
  EXPECT_NE(range.console.text.find("Interpretation: Range check error\r\n"), std::string::npos);
}

// Normal ends and ends through a message bring no report.
TEST(RunTimeError, NoReportOnOrdinaryEnds) {
  const std::vector<std::vector<std::string>> runs = {{"7", "1994"}, {"/h"}, {"/x"}, {"0"}, {"7", "1"}};
  for (const auto& params : runs) {
    SheetRun run;
    EXPECT_EQ(run.Run(params), 0);
    EXPECT_EQ(run.console.text.find("runtime error"), std::string::npos) << params[0];
    EXPECT_EQ(run.error.text, "");
  }
}

// A reader that went away (a closed pipe, with SIGPIPE ignored) is a failed
// write like any other: reported, never passed off as success in silence.
TEST(RunTimeError, ClosedPipeIsReported) {
  SheetRun run;
  run.out.failWith = EPIPE;
  EXPECT_EQ(run.Run({"7", "1994"}), 0);
  EXPECT_NE(run.console.text.find("A runtime error number 101 has occurred in MONGRID"), std::string::npos);
  EXPECT_EQ(run.console.text.find("redirected"), std::string::npos);
  EXPECT_EQ(run.error.text, "");
}

// When the console itself cannot be written the report cannot appear: the
// platform's own one-line message goes to standard error, and the error's
// number becomes the exit code, so the failure is not passed off as success.
TEST(RunTimeError, FailingConsoleFallsBackToThePlatform) {
  SheetRun run;
  run.console.failWith = EIO;
  EXPECT_EQ(run.Run({"7", "1994"}), 160);
  ASSERT_EQ(run.error.text.size(), std::string("Runtime error 160 at 0000:0000.\r\n").size());
  EXPECT_EQ(run.error.text.substr(0, 21), "Runtime error 160 at ");
  EXPECT_EQ(run.out.text, "");
}

}  // namespace
