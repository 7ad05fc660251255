/*
 * Turns the program's arguments into a CommandLine value and builds the texts for help, version
 * and usage faults. One left-to-right pass sorts each argument into a file name, a request that
 * ends the pass, or a Qt option looked up in the tables below. Nothing here prints or exits: the
 * outcome travels in the request field, and a fault's wording in problem, which usageText can wrap
 * for display. The functions share no changing state, so they can be called in any order.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace scrivlet {
namespace {

/// Qt's options that take a value as the next argument (Qt's application classes
/// and its X11 platform).
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-geometry", "-qwindowtitle",       "-title",         "-qwindowicon", "-icon",
    "-session",  "-style",              "-stylesheet",    "-display",     "-name",
};

/// Qt's options that stand alone.
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-widgetcount", "-testability", "-nograb", "-dograb"};

/// Qt's options that carry their value after "=".
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"-style=", "-stylesheet=", "-qmljsdebugger="};

bool isOneOf(std::string_view option, std::span<const std::string_view> options) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

bool startsWithOneOf(std::string_view option, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [option](std::string_view prefix) { return option.starts_with(prefix); });
}

/// An option with Qt's spelling: "--platform" is "-platform" to Qt.
std::string_view withOneDash(std::string_view option) {
  // "--style=x" becomes "-style=x", so the tables need only the one-dash spelling.
  if (option.starts_with("--")) {
    option.remove_prefix(1);
  }
  return option;
}

// A lone "-" and an empty argument are not options, so both count as file names.
bool isOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

// Starts from a fresh CommandLine, so a file or platform gathered before the fault is dropped.
CommandLine refusal(std::string problem) {
  CommandLine commandLine;
  commandLine.request = StartRequest::RefuseUsage;
  commandLine.problem = std::move(problem);
  return commandLine;
}

} // namespace

CommandLine parseCommandLine(std::span<const char* const> arguments) {
  CommandLine commandLine;
  bool onlyFilesFollow = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Tested before anything else, so after a first "--" even "--help" or a second "--" is a file
    // name.
    if (onlyFilesFollow || !isOption(argument)) {
      if (!commandLine.file) {
        commandLine.file = std::string(argument);
      }
      continue;
    }
    if (argument == "--") {
      onlyFilesFollow = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      commandLine.request = StartRequest::PrintHelp;
      return commandLine;
    }
    if (argument == "--version") {
      commandLine.request = StartRequest::PrintVersion;
      return commandLine;
    }
    const std::string_view qtOption = withOneDash(argument);
    if (isOneOf(qtOption, kQtFlags) || startsWithOneOf(qtOption, kQtOptionsWithEquals)) {
      continue;
    }
    // "-platform=xcb" ends up here too: "-platform" takes its value only as the next argument, and
    // the match is exact.
    if (!isOneOf(qtOption, kQtOptionsWithValue)) {
      return refusal("неизвестный параметр \"" + std::string(argument) + "\"");
    }
    // Must come before the ++i below, which would otherwise read past the end of the span.
    if (i + 1 == arguments.size()) {
      return refusal("после " + std::string(argument) + " нужно значение");
    }
    // Moving i on keeps the value from being read as a file: in "--platform xcb a.txt", "xcb" is
    // the value and "a.txt" the file. The value is taken even if it begins with "-"; when an
    // option is repeated, the last one wins.
    const std::string value = arguments[++i];
    if (qtOption == "-platform") {
      commandLine.platform = value;
    }
    if (qtOption == "-display") {
      commandLine.display = value;
    }
  }
  return commandLine;
}

std::string helpText() {
  return "Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"
         "Scrivlet — чтение и редактирование текстовых документов (Windows-1251),\n"
         "также зашифрованных (.zeks, .zek5).\n"
         "\n"
         "  ФАЙЛ          открыть при запуске: имя, оканчивающееся на .zeks или .zek5\n"
         "                (в любом регистре), — как зашифрованный документ (сначала\n"
         "                окно «Код», если код ещё не введён), любой другой файл — как\n"
         "                текст\n"
         "  -h, --help    показать эту справку и выйти\n"
         "  --version     показать версию и выйти\n"
         "  --            всё, что дальше, — имя файла, даже если начинается с \"-\"\n"
         "\n"
         "Настройки (Scrivlet.ini) и закладки (Bookmarks.ini) хранятся в папке, из\n"
         "которой программа запущена; из менеджера файлов это обычно домашняя папка.\n"
         "Общие параметры Qt (-platform, -display, -style и другие) тоже действуют.\n";
}

std::string versionText() {
  // The leading std::string makes + join text, which two plain literals could not do.
  return std::string("scrivlet ") + SCRIVLET_VERSION + "\n";
}

std::string usageText(const std::string& problem) {
  return "scrivlet: " + problem + "\n" + "Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n" +
         "Подробнее: scrivlet --help\n";
}

} // namespace scrivlet
