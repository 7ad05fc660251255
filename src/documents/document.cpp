/*
 * Setters store the new value before they emit, and emit even when it is unchanged.
 */
#include "documents/document.h"

namespace scrivlet {

Document::Document(const DocumentFormat& newTextFormat, QObject* parent) : QObject(parent), m_format(&newTextFormat) {}

void Document::setPath(const std::string& path) {
  m_path = path;
  emit pathChanged(m_path);
}

void Document::setSavePath(const std::string& path) {
  m_savePath = path;
  emit savePathChanged(path);
}

DocumentWorkScope::DocumentWorkScope(Document& document, DocumentWork work) : m_document(document) {
  m_document.m_work = work;
}

DocumentWorkScope::~DocumentWorkScope() {
  // Cleared before the signal, so that a directly connected slot already finds the document idle.
  m_document.m_work.reset();
  emit m_document.workEnded();
}

} // namespace scrivlet
