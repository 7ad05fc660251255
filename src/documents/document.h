#pragma once

// The document on screen apart from its text: the file it belongs to, the file Save
// writes to, the format it was last read or written in, and the long work (an open
// or a save) it is busy with. No widgets: the bottom strip, the bookmark panel, the
// encoding menu and the last-file setting follow its signals.

#include <QObject>

#include <optional>
#include <string>

namespace scrivlet {

class DocumentFormat;

/// The long work a document is busy with.
enum class DocumentWork { Opening, Saving };

class Document : public QObject {
  Q_OBJECT
public:
  /// A document without a file yet, in the format a new text is saved in.
  explicit Document(const DocumentFormat& newTextFormat, QObject* parent = nullptr);

  /// The file whose bookmarks the document has, remembered as the last file: the
  /// one opened or saved last. Empty while the text has no file.
  const std::string& path() const { return m_path; }
  void setPath(const std::string& path);

  /// The file opened last, which Save writes to; nothing before the first open.
  const std::optional<std::string>& savePath() const { return m_savePath; }
  void setSavePath(const std::string& path);

  /// The format the document was last opened from or saved in.
  const DocumentFormat& format() const { return *m_format; }
  void setFormat(const DocumentFormat& format) { m_format = &format; }

  /// The work the document is busy with; nothing while it is idle. Commands that
  /// would change the document do nothing meanwhile.
  std::optional<DocumentWork> work() const { return m_work; }
  bool isBusy() const { return m_work.has_value(); }

signals:
  void pathChanged(const std::string& path);
  void savePathChanged(const std::string& path);
  /// The document is idle again after an open or a save, also after one that failed.
  void workEnded();

private:
  friend class DocumentWorkScope;

  std::string m_path;
  std::optional<std::string> m_savePath;
  const DocumentFormat* m_format;
  std::optional<DocumentWork> m_work;
};

/// Marks a document as busy with some work for the life of the scope.
class DocumentWorkScope {
public:
  DocumentWorkScope(Document& document, DocumentWork work);
  /// Ends the work and says so (Document::workEnded) on every way out; whoever
  /// follows the signal must not throw.
  ~DocumentWorkScope();
  DocumentWorkScope(const DocumentWorkScope&) = delete;
  DocumentWorkScope& operator=(const DocumentWorkScope&) = delete;

private:
  Document& m_document;
};

} // namespace scrivlet
