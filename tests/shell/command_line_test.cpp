// The command line, read before anything needs a display: the file to open, --help
// and --version, faults, and Qt's own options stepped over with their values.

#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

// Feeds argument lists to parseCommandLine and compares the request, file, problem text, platform
// and display it returns; the help, usage and version texts are checked as plain strings. The
// lists leave out the program's name, so the first entry is already an argument and an empty list
// means a start without any. Taking a vector lets the tests write the arguments as brace lists.
CommandLine parse(const std::vector<const char*>& arguments) {
  return parseCommandLine(arguments);
}

TEST(CommandLine, ReadsTheRequestAndTheFile) {
  struct Case {
    std::vector<const char*> arguments;
    StartRequest request;
    std::optional<std::string> file;
  };
  // The first plain argument is the file and later ones are ignored. Whether an option takes a
  // value decides what counts as plain: after -platform the word offscreen is skipped, while
  // -widgetcount takes no value, so the f behind it is the file.
  const Case cases[] = {
      {{}, StartRequest::OpenWindow, std::nullopt},
      {{"книга.txt"}, StartRequest::OpenWindow, "книга.txt"},
      {{"/home/u/a.zek5", "b.txt", "c.txt"}, StartRequest::OpenWindow, "/home/u/a.zek5"},
      {{"-"}, StartRequest::OpenWindow, "-"},
      {{"--help"}, StartRequest::PrintHelp, std::nullopt},
      {{"-h"}, StartRequest::PrintHelp, std::nullopt},
      {{"book.txt", "--help"}, StartRequest::PrintHelp, std::nullopt},
      {{"--version"}, StartRequest::PrintVersion, std::nullopt},
      {{"-platform", "offscreen", "--version"}, StartRequest::PrintVersion, std::nullopt},
      // After "--" everything is a file name, options included.
      {{"--", "--help"}, StartRequest::OpenWindow, "--help"},
      {{"--", "-platform", "x.txt"}, StartRequest::OpenWindow, "-platform"},
      // Qt's options, with one dash or two, their values never taken for a file.
      {{"-platform", "offscreen", "book.txt"}, StartRequest::OpenWindow, "book.txt"},
      {{"--platform", "xcb", "book.txt"}, StartRequest::OpenWindow, "book.txt"},
      {{"-style", "Fusion", "-stylesheet", "look.qss", "book.txt"}, StartRequest::OpenWindow, "book.txt"},
      {{"-style=Fusion", "-reverse", "-qmljsdebugger=port:1234", "book.txt"}, StartRequest::OpenWindow, "book.txt"},
      {{"-qwindowtitle", "notes.txt", "-geometry", "800x600", "real.txt"}, StartRequest::OpenWindow, "real.txt"},
      {{"-session", "s1", "-name", "n", "-title", "t", "-icon", "i", "-qwindowicon", "i", "-qwindowgeometry", "g"},
       StartRequest::OpenWindow,
       std::nullopt},
      {{"-platformpluginpath", "/p", "-platformtheme", "gtk3", "-plugin", "evdev", "-widgetcount", "f"},
       StartRequest::OpenWindow,
       "f"},
      // Faults: the first one met decides.
      {{"--bogus"}, StartRequest::RefuseUsage, std::nullopt},
      {{"-x", "book.txt"}, StartRequest::RefuseUsage, std::nullopt},
      {{"--bogus", "--help"}, StartRequest::RefuseUsage, std::nullopt},
      {{"--help=yes"}, StartRequest::RefuseUsage, std::nullopt},
      {{"book.txt", "-platform"}, StartRequest::RefuseUsage, std::nullopt},
  };
  for (const Case& c : cases) {
    // Joins the arguments into one string, so a failure shows which command line was read.
    std::string shown;
    for (const char* argument : c.arguments) {
      shown += std::string(argument) + " ";
    }
    const CommandLine commandLine = parse(c.arguments);
    EXPECT_EQ(commandLine.request, c.request) << shown;
    // The file matters only when a window is to open. In the other rows std::nullopt is not
    // compared, as in the one with book.txt before --help.
    if (c.request == StartRequest::OpenWindow) {
      EXPECT_EQ(commandLine.file, c.file) << shown;
    }
  }
}

TEST(CommandLine, AFaultIsNamedInTheUsage) {
  // The file stands first to show that the fault is still found after it and that the problem
  // names the option, not the file.
  const CommandLine unknown = parse({"book.txt", "--bogus"});
  EXPECT_EQ(unknown.problem, "неизвестный параметр \"--bogus\"");
  EXPECT_EQ(usageText(unknown.problem), "scrivlet: неизвестный параметр \"--bogus\"\n"
                                        "Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"
                                        "Подробнее: scrivlet --help\n");

  // A known option at the end of the line gets a message of its own, different from the one for an
  // unknown option.
  const CommandLine noValue = parse({"-display"});
  EXPECT_EQ(noValue.problem, "после -display нужно значение");
}

TEST(CommandLine, KeepsThePlatformAndDisplayForTheDisplayCheck) {
  // One option has two dashes and the other one, and both are kept without them mattering;
  // book.txt follows to give the values something to be told apart from.
  const CommandLine named = parse({"--platform", "offscreen", "-display", ":7", "book.txt"});
  EXPECT_EQ(named.platform, "offscreen");
  EXPECT_EQ(named.display, ":7");

  const CommandLine plain = parse({"book.txt"});
  // An option that was not given stays std::nullopt, which differs from an empty string.
  EXPECT_EQ(plain.platform, std::nullopt);
  EXPECT_EQ(plain.display, std::nullopt);
}

TEST(CommandLine, HelpAndVersion) {
  const std::string help = helpText();
  EXPECT_TRUE(help.starts_with("Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"));
  for (const char* named : {"--help", "--version", ".zek5", "Scrivlet.ini", "Bookmarks.ini", "-platform"}) {
    // Looks for the names alone, so the wording around them can change without breaking the test.
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
  // Built from SCRIVLET_VERSION, so a new version number needs no change here.
  EXPECT_EQ(versionText(), std::string("scrivlet ") + SCRIVLET_VERSION + "\n");
}

} // namespace
} // namespace scrivlet
