#include "sheet/mongrid.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "common/banner.h"
#include "common/switches.h"
#include "sheet/command_line.h"
#include "sheet/run_time_error.h"
#include "sheet/sheet_drawing.h"

namespace {

constexpr std::string_view kSheetTitle = "MONthly GRIDs";
constexpr std::string_view kSheetVersion = "1.0a";

void WriteSheetBanner(TextOut& console) {
  WriteBanner(console, kSheetBanner, std::string(kSheetTitle), std::string(kSheetVersion), "7-Jul-94");
}

void RunSheet(const std::vector<std::string>& commandLine, const SheetHost& host, SheetChannel& out,
              SheetChannel& console) {
  if (AsksForVersion(commandLine)) {
    WriteLine(console, VersionLine(kSheetTitle, kSheetVersion));
    return;
  }
  const SheetCommand command = ReadSheetCommandLine(WithHelpSwitch(commandLine, "/?"), host.today);
  if (command.Ends() && !command.ending.FollowsBanner()) return WriteEnding(console, command.ending);
  WriteSheetBanner(console);
  if (command.Ends()) return WriteEnding(console, command.ending);
  const SheetSettings& s = command.value;
  if (s.helpWanted) {
    WriteLine(console, ContactLine());
    WriteLine(console);
    WriteHelp(console);
    return;
  }
  WriteTitle(out, s);
  WriteGrid(out, s);
  out.Flush();
  if (PIPEDOFN(host, console) == Redirection::Redirected) {
    WriteLine(console);
    WriteLine(console, "The output has be written to the redirected distination");
  }
}

// Runs the program to its end and gives back the run-time failure that ended
// it, if any.
std::optional<RunTimeFailure> RunToEnd(const std::vector<std::string>& params, const SheetHost& host,
                                       SheetChannel& out, SheetChannel& console) {
  try {
    RunSheet(params, host, out, console);
    out.Flush();
    console.Flush();
    return std::nullopt;
  } catch (const RunTimeFailure& f) {
    return f;
  } catch (const std::bad_alloc&) {
    return RunTimeFailure{203, AddressOf(SourcePlace::Here())};
  } catch (const std::out_of_range&) {
    return RunTimeFailure{201, AddressOf(SourcePlace::Here())};
  } catch (const std::length_error&) {
    return RunTimeFailure{201, AddressOf(SourcePlace::Here())};
  }
}

}  // namespace

Redirection PIPEDOFN(const SheetHost& host, TextOut& console) {
  switch (host.standardOutputIs) {
    case StandardOutputIs::Console:
      return Redirection::None;
    case StandardOutputIs::Redirected:
      return Redirection::Redirected;
    case StandardOutputIs::QueryFailed:
      break;
  }
  WriteLine(console, "Error in executing PIPEDOFN, The carry flag was set");
  return Redirection::Unknown;
}

int RunMongrid(const std::vector<std::string>& params, const SheetHost& host) {
  SheetChannel console(host.console, SheetChannel::Mode::LineByLine, host.charset);
  SheetChannel out(host.standardOutput, SheetChannel::Mode::Buffered, host.charset);
  console.Pair(out);

  std::optional<RunTimeFailure> pending;
  try {
    pending = RunToEnd(params, host, out, console);
    ReportRunTimeError(console, pending);
    console.Flush();
  } catch (...) {
    // The report itself failed: a failed console is handled below.
  }
  if (!pending) return 0;
  if (!console.Failed()) return 0;
  // Not even the console takes text: the platform's own last word, and the error's number.
  host.standardError.Write(PlatformRunTimeMessage(*pending));
  return pending->number;
}
