// Two small X11 jobs for the journey test, where no window manager and no Russian
// keyboard layout exist:
//   journey_x11 close <window-id>   asks a top-level window to close, as a window
//                                   manager's close box would (WM_DELETE_WINDOW);
//   journey_x11 map-cyrillic        puts every Cyrillic letter of the Russian alphabet
//                                   on a spare key (lower case plain, upper case with
//                                   Shift), so xdotool can type Cyrillic text without
//                                   remapping keys while it types, which drops letters;
//                                   and turns key repeat off;
//   journey_x11 check-cyrillic      succeeds when every such letter is still on a key
//                                   (a server reset would have thrown the mapping away).

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A key the journey never presses: no symbol at all, or only vendor keys (media,
// brightness, ...) and function keys beyond F12.
bool isSpareKey(const KeySym* syms, int count) {
  for (int i = 0; i < count; ++i) {
    const KeySym sym = syms[i];
    const bool spare = sym == NoSymbol || sym >= 0x10080000 || (sym >= XK_F13 && sym <= XK_F35);
    if (!spare) {
      return false;
    }
  }
  return true;
}

int closeWindow(Display* display, const char* windowId) {
  const Window window = std::strtoul(windowId, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  return 0;
}

// Lower- and upper-case pairs а..я and ё, as the Unicode keysyms xdotool looks for.
std::vector<std::pair<KeySym, KeySym>> cyrillicLetters() {
  constexpr KeySym kUnicode = 0x1000000;
  std::vector<std::pair<KeySym, KeySym>> letters;
  for (KeySym lower = 0x430; lower <= 0x44F; ++lower) {
    letters.emplace_back(kUnicode + lower, kUnicode + lower - 0x20);
  }
  letters.emplace_back(kUnicode + 0x451, kUnicode + 0x401);
  return letters;
}

/// The server's keyboard map: the symbols of every keycode, perKeycode of them each.
struct KeyboardMap {
  explicit KeyboardMap(Display* display) {
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1,
                                  &perKeycode);
  }
  ~KeyboardMap() { XFree(symbols); }
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  const KeySym* symbolsOf(int keycode) const { return symbols + (keycode - minKeycode) * perKeycode; }

  int minKeycode = 0;
  int maxKeycode = 0;
  int perKeycode = 0;
  KeySym* symbols = nullptr;
};

int checkCyrillic(Display* display) {
  const KeyboardMap map(display);
  int missing = 0;
  for (const auto& [lower, upper] : cyrillicLetters()) {
    bool found = false;
    for (int keycode = map.minKeycode; keycode <= map.maxKeycode && !found; ++keycode) {
      const KeySym* symbols = map.symbolsOf(keycode);
      found = map.perKeycode >= 2 && symbols[0] == lower && symbols[1] == upper;
    }
    missing += found ? 0 : 1;
  }
  if (missing > 0) {
    std::fprintf(stderr, "journey_x11: %d Cyrillic letters are not on the keyboard\n", missing);
    return 1;
  }
  return 0;
}

int mapCyrillic(Display* display) {
  const std::vector<std::pair<KeySym, KeySym>> letters = cyrillicLetters();

  const KeyboardMap map(display);
  // Keys that act as modifiers stay as they are, even without a symbol.
  std::vector<bool> isModifier(static_cast<std::size_t>(map.maxKeycode) + 1, false);
  XModifierKeymap* modifiers = XGetModifierMapping(display);
  for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
    isModifier[modifiers->modifiermap[i]] = true;
  }
  XFreeModifiermap(modifiers);

  std::size_t next = 0;
  for (int keycode = map.maxKeycode; keycode >= map.minKeycode && next < letters.size(); --keycode) {
    if (isModifier[static_cast<std::size_t>(keycode)] || !isSpareKey(map.symbolsOf(keycode), map.perKeycode)) {
      continue;
    }
    KeySym pair[2] = {letters[next].first, letters[next].second};
    XChangeKeyboardMapping(display, keycode, 2, pair, 1);
    ++next;
  }
  // On a busy machine a key may stay down long enough to repeat; nobody holds keys here.
  XAutoRepeatOff(display);
  if (next < letters.size()) {
    std::fprintf(stderr, "journey_x11: only %zu spare keys for %zu letters\n", next, letters.size());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const bool isClose = argc == 3 && std::strcmp(argv[1], "close") == 0;
  const bool isMap = argc == 2 && std::strcmp(argv[1], "map-cyrillic") == 0;
  const bool isCheck = argc == 2 && std::strcmp(argv[1], "check-cyrillic") == 0;
  if (!isClose && !isMap && !isCheck) {
    std::fprintf(stderr, "usage: journey_x11 close <window-id> | map-cyrillic | check-cyrillic\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "journey_x11: cannot open the display\n");
    return 1;
  }
  int result = 0;
  if (isClose) {
    result = closeWindow(display, argv[2]);
  } else if (isMap) {
    result = mapCyrillic(display);
  } else {
    result = checkCyrillic(display);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return result;
}
