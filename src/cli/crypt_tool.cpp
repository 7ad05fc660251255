#include "cli/crypt_tool.h"

#include "cli/terminal_text.h"
#include "encryption/code_text.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "encryption/key_schedule_steps.h"
#include "encryption/messages.h"
#include "encryption/secret_bytes.h"
#include "encryption/zeks_header.h"
#include "encryption/zeks_key.h"
#include "encryption/zeks_stream.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/file_names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace scrivlet::cli {
namespace {

constexpr std::string_view kToolName = "scrivlet-crypt";
constexpr std::string_view kStandardStream = "-";

constexpr std::string_view kHelp =
    R"(scrivlet-crypt — зашифрованные документы Scrivlet (.zeks и .zek5) из командной строки.

Использование:
  scrivlet-crypt encrypt --code-file КОД [--format zeks|zek5] [--force] ВХОД ВЫХОД
  scrivlet-crypt decrypt --code-file КОД [--force] ВХОД ВЫХОД
  scrivlet-crypt check   --code-file КОД ВХОД
  scrivlet-crypt --help | --version

Команды:
  encrypt  зашифровать текст ВХОД в файл ВЫХОД. Формат .zeks (по умолчанию):
           ключ из кода по Argon2id (3 прохода, 256 МиБ, своя случайная соль
           у каждого файла), текст блоками по 64 КиБ, каждый с проверкой
           целостности (libsodium); байты текста берутся как есть и
           помечаются в заголовке как Windows-1251. Формат .zek5, когда имя
           ВЫХОДА кончается на .zek5 (в любом регистре) или указан
           --format zek5: те же байты, что пишет «Шифрование > Сохранить как»
           программы
  decrypt  расшифровать файл ВХОД в текст ВЫХОД: байты документа как есть
           (.zek5: Windows-1251, строки через CR LF; .zeks: в кодировке,
           записанной в его заголовке)
  check    проверить, откроется ли файл ВХОД с этим кодом; ничего не пишет.
           Файл .zeks проверяется целиком, блок за блоком
decrypt и check узнают формат по первым байтам файла, а не по его имени.

Параметры:
  --code-file КОД  файл с текстом кода, прочитанный так же, как «Открыть»
                   в окне «Код». Сам код в командной строке не передаётся:
                   там его видно в списке процессов и в истории оболочки.
  --format ФОРМАТ  только для encrypt: zeks или zek5, формат ВЫХОДА, что бы
                   ни говорило его имя
  --force          заменить существующий файл ВЫХОД
  -                вместо имени ВХОД или ВЫХОД: стандартный ввод или вывод

ВЫХОД пишется в безымянный файл в той же папке, который получает имя и
занимает своё место, только когда записан полностью; при любой ошибке и при
прерывании прежний файл остаётся, а неполный новый не остаётся нигде. Новый
файл получает права, владельца, группу, ACL и атрибуты user.* прежнего.
Символическая ссылка остаётся ссылкой: новое содержимое получает файл, на
который она указывает. Файл с несколькими жёсткими ссылками, файл, владельца,
группу, ACL или атрибуты user.* которого новому файлу не передать, и файл в
папке, где нельзя создавать файлы, переписываются на месте, тоже только после
того, как всё записано; два таких переписывания одного файла идут по очереди:
второе ждёт первое, а через 5 секунд ожидания сдаётся (код 9), не тронув файл.
Устройство, FIFO, сокет или папка на месте ВЫХОДА не заменяются никогда
(код 2). Без --force не заменяется и ВЫХОД, появившийся во время работы
(код 7). Где система не создаёт безымянных файлов, ВЫХОД пишется под
временным именем, доступным только владельцу; при прерывании (Ctrl-C,
SIGTERM, SIGHUP) этот файл удаляется. Прерывание, пришедшее, когда ВЫХОД уже
встаёт на своё место, работу не обрывает: команда завершается с кодом 0.
Новый файл с расшифрованным текстом доступен только владельцу.
Расшифрованный файл .zeks встаёт на место ВЫХОДА, только когда проверен его
последний блок; при выводе в "-" выводится только текст проверенных блоков,
а повреждение дальше в файле обрывает вывод с кодом 11, 12 или 13.
Файлы читаются и пишутся блоками, память не растёт с размером файла (ключ
файла .zeks на время своего вычисления берёт память, записанную в его
заголовке: 256 МиБ у файлов этой программы). Текст со стандартного ввода
тоже шифруется по мере чтения: правила короткого документа .zek5 (меньше 100
байт) определяются по его первым байтам, целиком он ни в память, ни на диск
не попадает. При выводе в "-" ошибка посреди работы оставляет неполный вывод:
проверяйте код завершения.

Коды завершения:
  0  готово (check: файл открывается с этим кодом)
  1  неверные аргументы
  2  файл не читается или не записывается
  3  код не принят (Нет кода, Мало символов кода, ...)
  4  Этот файл не зашифрован
  5  С этим кодом файл не дешифруется
  6  ЭТО НЕ ТЕКСТОВЫЙ ФАЙЛ
  7  ВЫХОД уже существует или появился во время работы, а --force не указан
  8  ВХОД изменил размер во время чтения
  9  ВЫХОД дольше 5 секунд переписывает другая программа; он не изменён
 10  .zeks: заголовок файла повреждён
 11  .zeks: блок файла повреждён (номер блока и его смещение в сообщении)
 12  .zeks: файл обрезан, его последнего блока нет
 13  .zeks: после последнего блока в файле лишние байты
 14  .zeks: файл записан более новой версией программы
 15  .zeks: ключ файла требует больше памяти или проходов, чем допустимо
     (больше 1 ГиБ или 10 проходов); отказ до того, как память занята
 16  не хватает памяти для вычисления ключа
)";

enum class Command { Encrypt, Decrypt, Check };

enum class Format { Zeks, Zek5 };

struct Arguments {
  Command command = Command::Check;
  std::string codeFile;
  std::string input;
  std::string output;
  bool force = false;
  std::optional<Format> format; ///< encrypt only; else chosen by the output's name
};

// A usage error, reported with a pointer to the help.
struct UsageError {
  std::string sentence;
};

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void report(std::string_view subject, std::string_view sentence) {
  std::string line(kToolName);
  line += ": ";
  if (!subject.empty()) {
    line += subject;
    line += ": ";
  }
  line += textForTerminal(sentence);
  line += '\n';
  writeAll(STDERR_FILENO, line);
}

std::string describeError(const char* what, std::string_view name, int error) {
  return std::string(what) + " \"" + std::string(name) + "\". " + std::strerror(error);
}

// A pipe holds 64 KiB unless asked for more: the writer at the other end then
// wakes us for every 64 KiB, and the switches between the two cost more than the
// cipher. A megabyte, the most an ordinary user may ask for, lets each side move a
// whole buffer at once. A pipe that cannot grow works as it is.
void widenPipe(int descriptor) {
  constexpr int kPipeBytes = 1 << 20;
  ::fcntl(descriptor, F_SETPIPE_SZ, kPipeBytes);
}

// An input file or standard input, read as a stream. A regular file's remaining
// size is taken when it is opened, so a change while reading is noticed.
class InputStream {
public:
  explicit InputStream(std::string name) : m_name(std::move(name)) {
    if (m_name == kStandardStream) {
      m_descriptor = STDIN_FILENO;
      m_displayName = "стандартный ввод";
    } else {
      m_descriptor = ::open(m_name.c_str(), O_RDONLY | O_CLOEXEC);
      if (m_descriptor < 0) {
        throw ScrivletError(describeError("Cannot open file", m_name, errno));
      }
      m_owned = true;
      m_displayName = m_name;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
      throw ScrivletError(describeError("Cannot open file", m_name, errno));
    }
    if (S_ISDIR(status.st_mode)) {
      throw ScrivletError(describeError("Cannot open file", m_name, EISDIR));
    }
    if (S_ISFIFO(status.st_mode)) {
      widenPipe(m_descriptor);
    }
    if (S_ISREG(status.st_mode)) {
      const off_t offset = ::lseek(m_descriptor, 0, SEEK_CUR);
      const auto start = static_cast<std::uint64_t>(offset > 0 ? offset : 0);
      const auto size = static_cast<std::uint64_t>(status.st_size);
      m_expectedSize = size > start ? size - start : 0;
    }
  }
  ~InputStream() {
    if (m_owned) {
      ::close(m_descriptor);
    }
  }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  std::optional<std::uint64_t> expectedSize() const { return m_expectedSize; }
  const std::string& displayName() const { return m_displayName; }

  std::size_t read(std::span<unsigned char> buffer) {
    for (;;) {
      const ssize_t count = ::read(m_descriptor, buffer.data(), buffer.size());
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno != EINTR) {
        throw ScrivletError(describeError("Cannot read file", m_displayName, errno));
      }
    }
  }

  ByteSource source() {
    return [this](std::span<unsigned char> buffer) { return read(buffer); };
  }

private:
  std::string m_name;
  std::string m_displayName;
  int m_descriptor = -1;
  bool m_owned = false;
  std::optional<std::uint64_t> m_expectedSize;
};

// The document's input, read a large block at a time: its first bytes can be looked
// at before the format is known, and a reader that asks for a few bytes at a time
// (a chunk's length, then the chunk) costs no system call each. A regular file that
// gives more or fewer bytes than its size said has changed while it was read. The
// block may hold plain text, so it is wiped at the end.
class BufferedInput {
public:
  explicit BufferedInput(InputStream& input) : m_input(input), m_block(kBlockSize) {}
  ~BufferedInput() { wipeBytes(m_block.data(), m_block.size()); }
  BufferedInput(const BufferedInput&) = delete;
  BufferedInput& operator=(const BufferedInput&) = delete;

  std::optional<std::uint64_t> expectedSize() const { return m_input.expectedSize(); }
  const std::string& displayName() const { return m_input.displayName(); }

  /// The first count unread bytes, fewer only where the input ends; they stay
  /// unread. count is at most a block.
  std::span<const unsigned char> peek(std::size_t count) {
    while (buffered() < count && fetchMore()) {
    }
    return std::span<const unsigned char>(m_block).subspan(m_start, std::min(count, buffered()));
  }

  /// The unread bytes as one read brought them, now read; empty at the end. The
  /// span lasts until the next call.
  std::span<const unsigned char> next() {
    if (buffered() == 0 && !fetchMore()) {
      return {};
    }
    const auto piece = std::span<const unsigned char>(m_block).subspan(m_start, buffered());
    m_start = m_end;
    return piece;
  }

  ByteSource source() {
    return [this](std::span<unsigned char> buffer) {
      const std::span<const unsigned char> piece = take(buffer.size());
      std::copy(piece.begin(), piece.end(), buffer.begin());
      return piece.size();
    };
  }

private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  std::size_t buffered() const { return m_end - m_start; }

  std::span<const unsigned char> take(std::size_t most) {
    if (buffered() == 0 && !fetchMore()) {
      return {};
    }
    const auto piece = std::span<const unsigned char>(m_block).subspan(m_start, std::min(most, buffered()));
    m_start += piece.size();
    return piece;
  }

  // Reads more after what the block holds; false at the end of the input, which is
  // not read again: a terminal would wait for a second end of input.
  bool fetchMore() {
    if (m_ended) {
      return false;
    }
    if (m_start == m_end) {
      m_start = m_end = 0;
    } else if (m_end == m_block.size()) {
      std::copy(m_block.begin() + static_cast<std::ptrdiff_t>(m_start), m_block.end(), m_block.begin());
      m_end -= m_start;
      m_start = 0;
    }
    const std::size_t count = m_input.read(std::span(m_block).subspan(m_end));
    m_fetched += count;
    const std::optional<std::uint64_t> expected = m_input.expectedSize();
    if (expected && (count == 0 ? m_fetched != *expected : m_fetched > *expected)) {
      throw StreamLengthChanged();
    }
    m_end += count;
    m_ended = count == 0;
    return !m_ended;
  }

  InputStream& m_input;
  std::vector<unsigned char> m_block;
  std::size_t m_start = 0;
  std::size_t m_end = 0;
  std::uint64_t m_fetched = 0;
  bool m_ended = false;
};

// The output is written into an unnamed file, which vanishes with the process
// whatever ends it. Where the system makes no unnamed files, it is written under a
// temporary name beside the output instead, and an interrupt (SIGINT, SIGTERM,
// SIGHUP) removes that file before the tool ends as the signal asks: a decrypt must
// not leave the plain text behind under a hidden name. The interrupts are held
// while the output takes its place; once it has, the command has succeeded, and an
// interrupt that came meanwhile or later no longer ends it.
namespace interrupt {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file the handler removes: its folder and its name in it, copied
// here while the signals are blocked.
std::array<char, NAME_MAX + 1> g_temporaryName{};
volatile std::sig_atomic_t g_temporaryFolder = -1;
volatile std::sig_atomic_t g_hasTemporaryName = 0;
volatile std::sig_atomic_t g_outputInPlace = 0;

extern "C" void removeTemporaryFileAndEnd(int signal) {
  if (g_outputInPlace != 0) {
    return;
  }
  if (g_hasTemporaryName != 0) {
    ::unlinkat(g_temporaryFolder, g_temporaryName.data(), 0);
  }
  // With the default disposition back, the signal ends the process as it would
  // have without us once the handler returns; the exit status tells the caller.
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

/// Installs the handler for every signal that is not ignored: a signal the caller
/// chose to ignore (a background job's SIGINT) stays ignored.
void installHandlers() {
  for (const int signal : kSignals) {
    struct sigaction former {};
    if (::sigaction(signal, nullptr, &former) != 0 || former.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeTemporaryFileAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals) {
      sigaddset(&action.sa_mask, other);
    }
    ::sigaction(signal, &action, nullptr);
  }
}

/// Holds the interrupts back while it lives, so that the temporary file and the
/// name the handler knows always agree.
class Block {
public:
  Block() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kSignals) {
      sigaddset(&blocked, signal);
    }
    ::sigprocmask(SIG_BLOCK, &blocked, &m_former);
  }
  ~Block() { ::sigprocmask(SIG_SETMASK, &m_former, nullptr); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

private:
  sigset_t m_former{};
};

/// Called with the interrupts blocked.
void remember(int folder, const std::string& name) {
  g_hasTemporaryName = 0;
  const std::string_view inFolder = fileNameOf(name);
  if (name.empty() || inFolder.size() >= g_temporaryName.size()) {
    return;
  }
  std::memcpy(g_temporaryName.data(), inFolder.data(), inFolder.size());
  g_temporaryName[inFolder.size()] = '\0';
  g_temporaryFolder = folder;
  g_hasTemporaryName = 1;
}

/// Called with the interrupts blocked, once the output has taken its place.
void outputIsInPlace() {
  g_hasTemporaryName = 0;
  g_outputInPlace = 1;
}

} // namespace interrupt

// The output: a file written by the program's one file writer, or standard output.
// Its name is taken as the system's bytes: the tool stores no name in a 1251 file.
class OutputStream {
public:
  OutputStream(const std::string& name, AtomicFileWriter::NewFileMode newFileMode, Overwrite overwrite) {
    if (name == kStandardStream) {
      struct stat status {};
      if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
        widenPipe(STDOUT_FILENO);
      }
      return;
    }
    const interrupt::Block block;
    m_writer.emplace(NativeFileName{name}, newFileMode, overwrite);
    interrupt::remember(m_writer->folderDescriptor(), m_writer->temporaryName());
  }
  ~OutputStream() {
    const interrupt::Block block;
    m_writer.reset();
    interrupt::remember(-1, {});
  }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  ByteSink sink() {
    return [this](std::span<const unsigned char> bytes) {
      const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (m_writer) {
        m_writer->write(view);
        return;
      }
      writeToStandardOutput(view);
    };
  }

  void commit() {
    if (!m_writer) {
      return;
    }
    const interrupt::Block block;
    m_writer->commit();
    interrupt::outputIsInPlace();
  }

private:
  static void writeToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (count < 0) {
        if (errno == EINTR) {
          continue;
        }
        throw ScrivletError(std::string("Cannot write to standard output. ") + std::strerror(errno));
      }
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }

  std::optional<AtomicFileWriter> m_writer;
};

Format formatNamed(std::string_view name) {
  if (name == "zeks") {
    return Format::Zeks;
  }
  if (name == "zek5") {
    return Format::Zek5;
  }
  throw UsageError{"--format: нужно zeks или zek5, а не \"" + std::string(name) + "\""};
}

Arguments parseArguments(std::span<char* const> arguments) {
  Arguments parsed;
  const std::string_view command = arguments.front();
  if (command == "encrypt") {
    parsed.command = Command::Encrypt;
  } else if (command == "decrypt") {
    parsed.command = Command::Decrypt;
  } else if (command == "check") {
    parsed.command = Command::Check;
  } else {
    throw UsageError{"неизвестная команда \"" + std::string(command) + "\""};
  }

  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string_view argument = arguments[index];
    if (optionsEnded || argument == kStandardStream || !argument.starts_with("-")) {
      positional.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--force") {
      parsed.force = true;
    } else if (argument == "--code-file") {
      if (index + 1 == arguments.size()) {
        throw UsageError{"после --code-file нужно имя файла с кодом"};
      }
      parsed.codeFile = arguments[++index];
    } else if (argument.starts_with("--code-file=")) {
      parsed.codeFile = argument.substr(std::string_view("--code-file=").size());
    } else if (argument == "--format") {
      if (index + 1 == arguments.size()) {
        throw UsageError{"после --format нужен формат: zeks или zek5"};
      }
      parsed.format = formatNamed(arguments[++index]);
    } else if (argument.starts_with("--format=")) {
      parsed.format = formatNamed(argument.substr(std::string_view("--format=").size()));
    } else {
      throw UsageError{"неизвестный параметр \"" + std::string(argument) + "\""};
    }
  }

  if (parsed.codeFile.empty()) {
    throw UsageError{"нужен --code-file: файл с текстом кода"};
  }
  if (parsed.format && parsed.command != Command::Encrypt) {
    throw UsageError{"--format только для encrypt: decrypt и check узнают формат по содержимому файла"};
  }
  const std::size_t wanted = parsed.command == Command::Check ? 1 : 2;
  if (positional.size() != wanted) {
    throw UsageError{wanted == 1 ? "нужно одно имя файла: ВХОД" : "нужны два имени файлов: ВХОД и ВЫХОД"};
  }
  parsed.input = positional[0];
  if (wanted == 2) {
    parsed.output = positional[1];
  }
  if (parsed.codeFile == kStandardStream && parsed.input == kStandardStream) {
    throw UsageError{"код и ВХОД не могут оба идти со стандартного ввода"};
  }
  return parsed;
}

// The code text as the code window holds it after loading the file. Only the first
// 13000 characters count, and line ends only grow in the conversion, so the first
// 13001 bytes of the file decide everything. The bytes read are wiped once converted;
// the caller wipes the text.
std::string readCodeText(const std::string& codeFile) {
  InputStream code(codeFile);
  std::vector<unsigned char> bytes(key_schedule::kCodeTextLimit + 1);
  const WipeOnExit wipeReadBytes(bytes);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t count = code.read(std::span(bytes).subspan(filled));
    if (count == 0) {
      break;
    }
    filled += count;
  }
  return codeTextFromFileBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), filled));
}

// The refusal every format makes of a code text, found before any input is opened:
// no character that counts, or too few. Nothing for a code text that may give a key.
std::optional<Derivation> refusalOfEveryFormat(std::string_view codeText) {
  std::string password = key_schedule::stripBlanks(codeText.substr(0, key_schedule::kCodeTextLimit));
  const WipeOnExit wipePassword(password);
  if (password.empty()) {
    return Derivation::NoCode;
  }
  if (password.size() < key_schedule::kMinimumCodeCharacters) {
    return Derivation::TooFewCharacters;
  }
  return std::nullopt;
}

ExitCode exitCodeFor(HeaderCheck outcome) {
  switch (outcome) {
  case HeaderCheck::Good:
    return ExitCode::Done;
  case HeaderCheck::NotEncrypted:
    return ExitCode::NotEncrypted;
  case HeaderCheck::WrongCode:
    return ExitCode::WrongCode;
  case HeaderCheck::NotText:
    return ExitCode::NotText;
  }
  return ExitCode::FileError;
}

ExitCode exitCodeFor(ZeksRead outcome) {
  switch (outcome) {
  case ZeksRead::Good:
    return ExitCode::Done;
  case ZeksRead::NotZeks:
    return ExitCode::NotEncrypted;
  case ZeksRead::DamagedHeader:
    return ExitCode::DamagedHeader;
  case ZeksRead::NewerVersion:
    return ExitCode::NewerVersion;
  case ZeksRead::OverCaps:
    return ExitCode::OverCaps;
  case ZeksRead::WrongCode:
    return ExitCode::WrongCode;
  case ZeksRead::DamagedChunk:
    return ExitCode::DamagedChunk;
  case ZeksRead::CutFile:
    return ExitCode::CutFile;
  case ZeksRead::BytesAfterEnd:
    return ExitCode::BytesAfterEnd;
  }
  return ExitCode::FileError;
}

bool pathExists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

void reportOutputExists(const std::string& output) {
  report(output, "Файл с таким именем  уже существует. Замените имя файла");
  report({}, "Чтобы заменить его, укажите --force.");
}

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return name.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [&](char wanted, char given) { return wanted == lower(given); });
}

// A new file is a ".zeks" file unless asked otherwise or named ".zek5" (in any case,
// as a name typed on the program's command line is).
Format formatOfNewFile(const Arguments& arguments) {
  if (arguments.format) {
    return *arguments.format;
  }
  return endsWithIgnoringCase(arguments.output, ".zek5") ? Format::Zek5 : Format::Zeks;
}

// What is in a file, told by its first bytes; anything but the ".zeks" magic is
// left to the ".zek5" reader, which knows its own header and every other file.
Format formatOfContent(BufferedInput& input) {
  return startsWithZeksMagic(input.peek(zeks::kMagic.size())) ? Format::Zeks : Format::Zek5;
}

// The text of one chunk as the reader hands it out, wiped when done: every chunk
// fits in the room reserved at the start, so no chunk's text is left in a buffer
// given back unwiped.
class ChunkText {
public:
  explicit ChunkText(std::size_t chunkSize) { m_text.reserve(chunkSize); }
  ~ChunkText() {
    m_text.resize(m_text.capacity());
    wipeBytes(m_text.data(), m_text.size());
  }
  ChunkText(const ChunkText&) = delete;
  ChunkText& operator=(const ChunkText&) = delete;

  std::vector<unsigned char>& text() { return m_text; }

private:
  std::vector<unsigned char> m_text;
};

// Reads a ".zeks" input: the header is checked first, then the key is derived once
// from its salt and cost, then each chunk goes to the sink once it has
// authenticated. Without a sink every chunk is checked and nothing is kept.
ZeksFailure readZeksInput(std::string_view codeText, BufferedInput& input, const ByteSink* sink) {
  ZeksReader reader(input.source());
  if (reader.readHeader() != ZeksRead::Good) {
    return reader.failure();
  }
  const ZeksHeader& header = reader.header();
  if (reader.authenticate(deriveZeksKey(codeText, header.salt, header.kdf).key) != ZeksRead::Good) {
    return reader.failure();
  }
  ChunkText chunk(header.chunkSize);
  while (!reader.atEnd()) {
    if (reader.nextChunk(chunk.text()) != ZeksRead::Good) {
      return reader.failure();
    }
    if (sink != nullptr) {
      (*sink)(chunk.text());
    }
  }
  return {};
}

// Decrypts (with a sink) or checks (without) an input of either format, told by its
// content, and reports a refusal.
ExitCode readInput(const Arguments& arguments, std::string_view codeText, BufferedInput& input,
                   const ByteSink* sink) {
  if (formatOfContent(input) == Format::Zeks) {
    const ZeksFailure failure = readZeksInput(codeText, input, sink);
    if (failure.outcome != ZeksRead::Good) {
      report(input.displayName(), zeksReadMessage(failure));
    }
    return exitCodeFor(failure.outcome);
  }
  const DerivationResult derived = deriveKeyDigits(codeText);
  if (derived.outcome != Derivation::Derived) {
    report(arguments.codeFile, derivationMessage(derived.outcome));
    return ExitCode::CodeRefused;
  }
  const HeaderCheck outcome = sink != nullptr
                                  ? decryptStream(derived.key, input.source(), *sink, input.expectedSize())
                                  : checkStream(derived.key, input.source(), input.expectedSize());
  if (outcome != HeaderCheck::Good) {
    report(input.displayName(), headerCheckMessage(outcome));
  }
  return exitCodeFor(outcome);
}

// Seals the input into a new ".zeks" file under a key of its own (a fresh salt), a
// block at a time as the input comes.
ExitCode encryptToZeks(const Arguments& arguments, std::string_view codeText, BufferedInput& input,
                       const ZeksKdfParameters& cost) {
  const ZeksKeyResult derived = deriveZeksKey(codeText, freshZeksSalt(), cost);
  if (derived.outcome != Derivation::Derived) {
    report(arguments.codeFile, derivationMessage(derived.outcome));
    return ExitCode::CodeRefused;
  }
  OutputStream output(arguments.output, AtomicFileWriter::NewFileMode::Shared,
                      arguments.force ? Overwrite::Allowed : Overwrite::Never);
  ZeksWriter writer(derived.key, TextEncoding::Windows1251, output.sink());
  for (auto piece = input.next(); !piece.empty(); piece = input.next()) {
    writer.write(piece);
  }
  writer.finish();
  output.commit();
  return ExitCode::Done;
}

ExitCode encryptToZek5(const Arguments& arguments, std::string_view codeText, BufferedInput& input) {
  const DerivationResult derived = deriveKeyDigits(codeText);
  if (derived.outcome != Derivation::Derived) {
    report(arguments.codeFile, derivationMessage(derived.outcome));
    return ExitCode::CodeRefused;
  }
  OutputStream output(arguments.output, AtomicFileWriter::NewFileMode::Shared,
                      arguments.force ? Overwrite::Allowed : Overwrite::Never);
  encryptStream(derived.key, input.source(), output.sink(), input.expectedSize());
  output.commit();
  return ExitCode::Done;
}

// The output takes its place only when the whole input has been read and checked:
// for a ".zeks" file, once its FINAL chunk has authenticated.
ExitCode decrypt(const Arguments& arguments, std::string_view codeText, BufferedInput& input) {
  // A deciphered document is as private as its code: a new file is readable by its
  // owner only.
  OutputStream output(arguments.output, AtomicFileWriter::NewFileMode::OwnerOnly,
                      arguments.force ? Overwrite::Allowed : Overwrite::Never);
  const ByteSink sink = output.sink();
  const ExitCode outcome = readInput(arguments, codeText, input, &sink);
  if (outcome != ExitCode::Done) {
    return outcome;
  }
  output.commit();
  return ExitCode::Done;
}

ExitCode runCommand(const Arguments& arguments, std::string_view codeText, BufferedInput& input,
                    const ZeksKdfParameters& newFileCost) {
  switch (arguments.command) {
  case Command::Encrypt:
    return formatOfNewFile(arguments) == Format::Zeks ? encryptToZeks(arguments, codeText, input, newFileCost)
                                                      : encryptToZek5(arguments, codeText, input);
  case Command::Decrypt:
    return decrypt(arguments, codeText, input);
  case Command::Check:
    return readInput(arguments, codeText, input, nullptr);
  }
  return ExitCode::Usage;
}

ExitCode run(const Arguments& arguments, const ZeksKdfParameters& newFileCost) {
  if (arguments.command != Command::Check && arguments.output != kStandardStream && !arguments.force &&
      pathExists(arguments.output)) {
    reportOutputExists(arguments.output);
    return ExitCode::OutputExists;
  }

  // The code text lives until the input's format says which key it gives; no copy
  // of it is left once the command ends.
  std::string codeText = readCodeText(arguments.codeFile);
  const WipeOnExit wipeCodeText(codeText);
  if (const std::optional<Derivation> refusal = refusalOfEveryFormat(codeText)) {
    report(arguments.codeFile, derivationMessage(*refusal));
    return ExitCode::CodeRefused;
  }

  interrupt::installHandlers();
  InputStream input(arguments.input);
  try {
    BufferedInput bufferedInput(input);
    return runCommand(arguments, codeText, bufferedInput, newFileCost);
  } catch (const StreamLengthChanged& error) {
    report(input.displayName(), error.what());
    return ExitCode::InputChanged;
  } catch (const LockTimeout& error) {
    // Another writer kept the output for itself: it is left as that writer leaves it.
    report({}, error.what());
    return ExitCode::OutputBusy;
  } catch (const TargetExists&) {
    // Something took the output's name while we worked: it is never replaced
    // without --force.
    reportOutputExists(arguments.output);
    return ExitCode::OutputExists;
  } catch (const std::bad_alloc&) {
    // Argon2id takes the memory a ".zeks" header names (256 MiB by default) at once.
    report({}, "Не хватает памяти для вычисления ключа");
    return ExitCode::OutOfMemory;
  }
}

} // namespace

ExitCode runCryptTool(std::span<char* const> arguments) {
  return runCryptTool(arguments, ZeksKdfParameters{});
}

ExitCode runCryptTool(std::span<char* const> arguments, const ZeksKdfParameters& newFileCost) {
  if (arguments.empty()) {
    report({}, "нужна команда: encrypt, decrypt или check. Подробнее: scrivlet-crypt --help");
    return ExitCode::Usage;
  }
  for (const std::string_view argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (argument == "--help" || argument == "-h") {
      writeAll(STDOUT_FILENO, textForTerminal(kHelp));
      return ExitCode::Done;
    }
  }
  const std::string_view first = arguments.front();
  if (first == "--version") {
    writeAll(STDOUT_FILENO, std::string(kToolName) + " " + SCRIVLET_VERSION + "\n");
    return ExitCode::Done;
  }
  try {
    return run(parseArguments(arguments), newFileCost);
  } catch (const UsageError& error) {
    report({}, error.sentence + ". Подробнее: scrivlet-crypt --help");
    return ExitCode::Usage;
  } catch (const ScrivletError& error) {
    report({}, error.what());
    return ExitCode::FileError;
  }
}

} // namespace scrivlet::cli
