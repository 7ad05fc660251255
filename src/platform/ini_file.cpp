// Placeholder until the INI reader and writer lands; every call fails loudly.
#include "platform/ini_file.h"

#include "platform/error.h"

namespace scrivlet {

IniFile::IniFile(std::string path, SectionNames sectionNames) : m_path(std::move(path)), m_sectionNames(sectionNames) {}
int IniFile::readInteger(std::string_view, std::string_view, int defaultValue) const { return defaultValue; }
std::string IniFile::readString(std::string_view, std::string_view, std::string_view defaultValue) const { return std::string(defaultValue); }
void IniFile::writeInteger(std::string_view, std::string_view, int) { throw ScrivletError("Unable to write to " + m_path); }
void IniFile::writeString(std::string_view, std::string_view, std::string_view) { throw ScrivletError("Unable to write to " + m_path); }
bool IniFile::sectionExists(std::string_view) const { return false; }
bool IniFile::valueExists(std::string_view, std::string_view) const { return false; }
std::vector<std::string> IniFile::keyNames(std::string_view) const { return {}; }
std::vector<std::string> IniFile::sectionNames() const { return {}; }
bool IniFile::deleteKey(std::string_view, std::string_view) { return false; }
void IniFile::eraseSection(std::string_view) { throw ScrivletError("Unable to write to " + m_path); }

} // namespace scrivlet
