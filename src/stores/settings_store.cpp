/*
 * Gives typed access to the settings file: each public read or write pairs one key with one of
 * four private helpers, and those helpers open the file through settingsFile. Nothing is cached,
 * so a value written through one store is seen by the next read through another. Values pass
 * through unchecked in both directions, which leaves ranges and odd values to the callers.
 */
#include "stores/settings_store.h"

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "stores/settings_keys.h"
#include "stores/stored_files.h"

namespace scrivlet {

// Keeps a reference, not a copy, so state must outlive this store; a settingsPath set later is
// picked up by the next call.
SettingsStore::SettingsStore(const ProgramState& state) : m_state(state) {
}

bool SettingsStore::exists() const {
  return fileExists(m_state.settingsPath);
}

int SettingsStore::fontSize(int fallback) const {
  return readInteger(kFontSizeKey, fallback);
}

int SettingsStore::fontStyleCode(int fallback) const {
  return readInteger(kFontStyleKey, fallback);
}

ColourNumber SettingsStore::fontColour(ColourNumber fallback) const {
  // Colours share the integer helpers: pure red, with red in the low byte, is stored as 255.
  return readInteger(kFontColourKey, fallback);
}

std::string SettingsStore::fontName(std::string_view fallback) const {
  return readString(kFontNameKey, fallback);
}

ColourNumber SettingsStore::backgroundColour(ColourNumber fallback) const {
  return readInteger(kBackgroundColourKey, fallback);
}

int SettingsStore::windowWidth(int fallback) const {
  return readInteger(kWindowWidthKey, fallback);
}

int SettingsStore::windowHeight(int fallback) const {
  return readInteger(kWindowHeightKey, fallback);
}

int SettingsStore::maximized(int fallback) const {
  return readInteger(kMaximizedKey, fallback);
}

int SettingsStore::readOnly(int fallback) const {
  // Returns the whole stored number, so the caller has to reduce it to its lowest byte: 256 counts
  // as editable, 257 as read-only.
  return readInteger(kReadOnlyKey, fallback);
}

int SettingsStore::scrollInterval(int fallback) const {
  return readInteger(kScrollIntervalKey, fallback);
}

std::string SettingsStore::lastFile(std::string_view fallback) const {
  return readString(kLastFileKey, fallback);
}

int SettingsStore::startCounter(int fallback) const {
  return readInteger(kStartCounterKey, fallback);
}

int SettingsStore::nightMode(int fallback) const {
  return readInteger(kNightModeKey, fallback);
}

void SettingsStore::writeFontSize(int pointSize) {
  writeInteger(kFontSizeKey, pointSize);
}

void SettingsStore::writeFontStyleCode(int styleCode) {
  writeInteger(kFontStyleKey, styleCode);
}

void SettingsStore::writeFontColour(ColourNumber colour) {
  writeInteger(kFontColourKey, colour);
}

void SettingsStore::writeFontName(std::string_view name) {
  writeString(kFontNameKey, name);
}

void SettingsStore::writeBackgroundColour(ColourNumber colour) {
  writeInteger(kBackgroundColourKey, colour);
}

void SettingsStore::writeWindowWidth(int width) {
  // Width and height are separate writes, so if the second one throws, the file keeps a new value
  // beside an old one.
  writeInteger(kWindowWidthKey, width);
}

void SettingsStore::writeWindowHeight(int height) {
  writeInteger(kWindowHeightKey, height);
}

void SettingsStore::writeMaximized(int maximized) {
  writeInteger(kMaximizedKey, maximized);
}

void SettingsStore::writeReadOnly(bool readOnly) {
  // Stores a plain 1 or 0, so a value with higher bits set is replaced by a clean flag.
  writeInteger(kReadOnlyKey, readOnly ? 1 : 0);
}

void SettingsStore::writeScrollInterval(int seconds) {
  writeInteger(kScrollIntervalKey, seconds);
}

void SettingsStore::writeLastFile(std::string_view path) {
  writeString(kLastFileKey, path);
}

void SettingsStore::writeStartCounter(int counter) {
  writeInteger(kStartCounterKey, counter);
}

void SettingsStore::writeNightMode(bool on) {
  writeInteger(kNightModeKey, on ? 1 : 0);
}

int SettingsStore::readInteger(std::string_view key, int fallback) const {
  // The IniFile is a temporary that lives for this one statement, and the path is taken from
  // m_state at this moment.
  return settingsFile(m_state).readInteger(kSettingsSection, key, fallback);
}

std::string SettingsStore::readString(std::string_view key, std::string_view fallback) const {
  return settingsFile(m_state).readString(kSettingsSection, key, fallback);
}

void SettingsStore::writeInteger(std::string_view key, int value) {
  // Each call is its own change to the file, with its own wait for other writers; several settings
  // saved in a row are not one atomic update.
  settingsFile(m_state).writeInteger(kSettingsSection, key, value);
}

void SettingsStore::writeString(std::string_view key, std::string_view value) {
  settingsFile(m_state).writeString(kSettingsSection, key, value);
}

} // namespace scrivlet
