// Шифрование > Сохранить and Сохранить как: write the text on screen as an encrypted
// document. Save writes to the document's save path when it has one, in the
// document's own encrypted format; Save As, and Save without a path, ask for a name
// and a format.

#include "documents/bottom_strip.h"
#include "encryption/command_messages.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "shell/main_window.h"

#include <algorithm>
#include <tuple>

namespace scrivlet {

using namespace Qt::StringLiterals;

// Шифрование > Сохранить
SaveResult MainWindow::saveEncryptedFile() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  return saveEncrypted(m_document.savePath());
}

// Шифрование > Сохранить как
SaveResult MainWindow::saveEncryptedFileAs() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  return saveEncrypted(std::nullopt);
}

SaveResult MainWindow::saveEncrypted(const std::optional<std::string>& target) {
  m_bottomStrip->hideSaved();
  // What the formats need, the key, is taken once, now: a new derivation meanwhile
  // does not change this file. Without it no name is asked for.
  const DocumentFormat& oldest = m_formats.openedBy(OpenCommand::Encrypted);
  TransferStart start = oldest.beginTransfer();
  if (!start.transfer) {
    ShowMessage(sentence(start.refusal));
    return SaveResult::NothingWritten;
  }
  // An empty text is not saved, whatever a byte-order mark would add. The text
  // itself is taken once the path is settled: the dialogs shown until then let no
  // edit happen.
  if (m_textArea->isEmpty()) {
    return SaveResult::NothingWritten;
  }
  std::string path;
  const DocumentFormat* format = nullptr;
  if (target) {
    path = *target;
    format = &encryptedFormatForSave(path);
  } else {
    auto chosen = askForEncryptedFile();
    if (!chosen) {
      return SaveResult::NothingWritten;
    }
    std::tie(path, format) = std::move(*chosen);
  }
  if (format != &oldest) {
    start = format->beginTransfer();
    if (!start.transfer) {
      ShowMessage(sentence(start.refusal));
      return SaveResult::NothingWritten;
    }
  }
  if (!target) {
    m_bookmarkPanel->clearBookmarks();
  }
  m_document.setPath(path);
  const std::string text = writeTextOnScreen(path, *start.transfer);
  m_document.setFormat(*format);
  keepEncodingForReopening(path, text);
  return SaveResult::Written;
}

const DocumentFormat& MainWindow::encryptedFormatForSave(const std::string& target) const {
  if (m_document.format().isEncrypted()) {
    return m_document.format();
  }
  if (const DocumentFormat* named = m_formats.claimingName(target, NameCase::Exact); named && named->isEncrypted()) {
    return *named;
  }
  return *m_formats.listedFor(OpenCommand::Encrypted).front();
}

std::optional<std::pair<std::string, const DocumentFormat*>> MainWindow::askForEncryptedFile() {
  const std::vector<const DocumentFormat*> listed = m_formats.listedFor(OpenCommand::Encrypted);
  m_saveDialog.filter.clear();
  for (const DocumentFormat* format : listed) {
    m_saveDialog.filter += QStringView(format->dialogFilter()).toString();
  }
  const auto own = std::ranges::find(listed, &m_document.format());
  m_saveDialog.filterIndex = own == listed.end() ? 1 : static_cast<int>(own - listed.begin()) + 1;
  m_saveDialog.fileName.clear();
  if (!m_saveDialog.execute()) {
    return std::nullopt;
  }
  const DocumentFormat* format = listed.at(static_cast<std::size_t>(m_saveDialog.filterIndex - 1));
  m_saveDialog.fileName = format->nameWithExtension(m_saveDialog.fileName);
  if (fileExists(m_saveDialog.fileName)) {
    ShowMessage(fileExistsMessage());
    return std::nullopt;
  }
  return std::pair{m_saveDialog.fileName, format};
}

} // namespace scrivlet
