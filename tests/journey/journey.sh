#!/usr/bin/env bash
# A new user's first session with the real program in a real X server, driven from
# outside with xdotool: type Cyrillic text, save it through the real file dialog,
# enter a code, save encrypted, open the encrypted file, add a bookmark, close with
# changes and answer the prompt, start again and press F3, start with the document
# on the command line and find a word in it with Ctrl+F, open a UTF-8 file and edit
# it. Checks the files on disk and the INI files, and saves screenshots of every
# window as artifacts.
#
# usage: journey.sh <scrivlet> <journey_x11> <artifact-folder>
set -euo pipefail

program=$(realpath "$1")
x11_helper=$(realpath "$2")
artifacts=$(realpath -m "$3")

for tool in Xvfb xdotool xdpyinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: the journey needs $tool (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

mkdir -p "$artifacts"
folder=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

# A private X server. -noreset: without it the server starts afresh whenever its last
# client leaves (the keyboard helper, a closing program), which throws away the Cyrillic
# key mapping and refuses a client that connects during the reset. -displayfd: the
# server picks a free display itself and writes its number once it accepts clients, so
# no lock files are raced.
start_x_server() {
  local number_file=$folder/.display
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$number_file" 2>"$artifacts/xvfb.log" &
  local server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$number_file" ] && break
    kill -0 "$server_pid" 2>/dev/null || { echo "FAILED: Xvfb did not start: $(cat "$artifacts/xvfb.log")"; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$number_file")"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAILED: the X server on $DISPLAY does not answer"
  exit 1
}
start_x_server
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

step() { echo "== $*"; }
fail() { echo "FAILED: $*"; shot_root "failure"; exit 1; }
pause() { sleep "${1:-0.4}"; }
shot_root() { /usr/bin/import -window root "$artifacts/$1.png" 2>/dev/null || true; }
shot() { /usr/bin/import -window "$1" "$artifacts/$2.png"; }

# The one visible window of that exact title other than the ones given.
wait_window() {
  local title=$1; shift
  for _ in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
      local other=0
      for known in "$@"; do [ "$id" = "$known" ] && other=1; done
      [ $other = 0 ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
focus() { xdotool windowfocus --sync "$1"; pause 0.2; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; pause; }
# Opens menu number $1 of the bar (0 = Закладка) and chooses its item number $2.
menu() {
  focus "$main"
  xdotool key alt; pause 0.3
  for _ in $(seq 1 "$1"); do xdotool key Right; done
  xdotool key Down; pause 0.3
  for _ in $(seq 1 "$2"); do xdotool key Down; done
  xdotool key Return; pause
}
# Answers the file dialog titled $1 with a path.
answer_file_dialog() {
  local dialog
  dialog=$(wait_window "$1") || fail "no \"$1\" dialog"
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 40 "$2"
  xdotool key Return
  wait_gone "$1" || fail "the \"$1\" dialog stayed open"
  pause
}
main_size() { xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)='; }
utf8() { iconv -f CP1251 -t UTF-8 "$1"; }
# The lines of one section of an INI file, as UTF-8 without CR.
ini_section() { utf8 "$1" | tr -d '\r' | awk -v s="[$2]" '$0 == s { f = 1; next } /^\[/ { f = 0 } f'; }

start_program() {
  keys_ready
  "$program" "$@" &
  program_pid=$!
  main=$(wait_window Scrivlet) || fail "the main window did not appear"
  pause 1
  focus "$main"
}

"$x11_helper" map-cyrillic || fail "cannot put Cyrillic letters on the keyboard"
# Typing Cyrillic relies on that mapping: check it is still there before each session.
keys_ready() { "$x11_helper" check-cyrillic || fail "the Cyrillic key mapping was lost"; }
type_text() { keys_ready; xdotool type --delay "${2:-60}" "$1"; }

step "start in a fresh working folder"
start_program
eval "$(main_size)"
[ "$WIDTH" = 715 ] && [ "$HEIGHT" = 400 ] || fail "main window is ${WIDTH}x${HEIGHT}, not 715x400"

step "type Cyrillic text"
type_text "Первая строка"; xdotool key Return
type_text "Вторая строка"; xdotool key Return
type_text "Третья строка"; xdotool key Return
type_text "Четвёртая строка"
pause
shot "$main" main

step "save it as plain text through the file dialog"
menu 5 2 # Файл > Сохранить как
answer_file_dialog "Сохранить как" "$folder/doc"
[ -f doc.txt ] || fail "doc.txt was not written"
expected=$(printf 'Первая строка\r\nВторая строка\r\nТретья строка\r\nЧетвёртая строка')
[ "$(utf8 doc.txt)" = "$expected" ] || fail "doc.txt holds $(utf8 doc.txt | od -c | head)"
grep -q "^ab9=$folder/doc.txt" Scrivlet.ini || fail "Scrivlet.ini does not name doc.txt as the last file"

step "derive a code in the code window"
menu 1 0 # Шифрование > Код
code=$(wait_window "Код") || fail "no code window"
focus "$code"
type_text "Мой длинный код для шифрования документа 2026" 40
shot "$code" code-window
click "$code" 507 348 # the "Код" panel-button
wait_gone "Код" || fail "the code window stayed open after a good code"

step "save encrypted, in the sealed format the dialog offers first"
menu 1 3 # Шифрование > Сохранить как
answer_file_dialog "Сохранить как" "$folder/secret"
# The key's derivation takes a moment; the file appears whole when it is done.
for _ in $(seq 100); do [ -f secret.zeks ] && break; sleep 0.1; done
[ -f secret.zeks ] || fail "secret.zeks was not written"
[ "$(head -c 4 secret.zeks)" = ZEKS ] || fail "secret.zeks does not start with its magic"
size=$(stat -c %s secret.zeks)
# The header, then one chunk: its length, the text and the authentication tag.
[ "$size" = $((104 + 4 + $(stat -c %s doc.txt) + 17)) ] || fail "secret.zeks has $size bytes"
grep -q "$(printf 'Первая' | iconv -f UTF-8 -t CP1251)" secret.zeks && fail "secret.zeks holds the text in the clear"

step "open the encrypted file"
xdotool key ctrl+a; xdotool key BackSpace
menu 1 1 # Шифрование > Открыть
answer_file_dialog "Открыть" "$folder/secret.zeks"
sleep 2 # the key is derived anew for the file's salt unless kept
shot "$main" main-encrypted-open

step "open the plain file again and add a bookmark on its third line"
menu 5 0 # Файл > Открыть
answer_file_dialog "Открыть" "$folder/doc.txt"
focus "$main"
xdotool key ctrl+Home Down Down
xdotool key F2; pause
xdotool key Tab
type_text "Глава"
eval "$(main_size)"
click "$main" 70 $((HEIGHT - 17 - 10)) # "Добавить закладку"
ini_section Bookmarks.ini "$folder/doc.txt" | grep -qx 'Глава=2' || fail "the bookmark was not stored: $(utf8 Bookmarks.ini)"
shot "$main" main-bookmarks

step "the bookmarked-files window and the help window"
xdotool key F5; pause
files=$(wait_window "Файлы с закладками") || fail "no bookmarked-files window"
shot "$files" files-window
focus "$files" # no window manager activates a new window here
xdotool key End
wait_gone "Файлы с закладками" || fail "End did not close the bookmarked-files window"
focus "$main"
xdotool key F1
help=$(wait_window "Справка") || fail "no help window"
focus "$help"
xdotool key Escape Return
pause
xdotool search --onlyvisible --name '^Справка$' >/dev/null || fail "Esc or Enter closed the help window"
shot "$help" help-window
"$x11_helper" close "$help"
wait_gone "Справка" || fail "the help window did not close"

step "change the text and close, answering Да"
focus "$main"
xdotool key ctrl+End
type_text " и ещё"
xdotool key ctrl+Home Down
"$x11_helper" close "$main"
prompt=$(wait_window Scrivlet "$main") || fail "no save prompt"
shot "$prompt" save-prompt
click "$prompt" 76 116 # "Да"
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Да"
[ "$(utf8 doc.txt)" = "$expected и ещё" ] || fail "doc.txt after closing holds $(utf8 doc.txt)"
grep -q "^ab9=$folder/doc.txt" Scrivlet.ini || fail "Scrivlet.ini does not name doc.txt as the last file"
grep -q '^prok=3' Scrivlet.ini || fail "Scrivlet.ini lacks prok"
ini_section Bookmarks.ini "$folder/doc.txt" | grep -qx 'end=1' || fail "the reading position was not stored: $(utf8 Bookmarks.ini)"

step "start again and press F3"
start_program
xdotool key F3; pause
type_text "X"
menu 5 1 # Файл > Сохранить
wait_gone "Сохранить как" || true
shot "$main" main-after-f3
second_line=$(utf8 doc.txt | sed -n 2p)
[ "$second_line" = $'XВторая строка\r' ] || fail "F3 did not reopen doc.txt at its reading position: line 2 is '$second_line'"
"$x11_helper" close "$main"
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"

step "start with the document on the command line and find a Cyrillic word"
start_program doc.txt
xdotool key ctrl+f; pause
type_text "третья"
xdotool key Return; pause
shot "$main" find-bar
xdotool key Escape; pause
# The word found is selected in the text: typing replaces it, and a save shows where.
type_text "3-я"
menu 5 1 # Файл > Сохранить
third_line=$(utf8 doc.txt | sed -n 3p)
[ "$third_line" = $'3-я строка\r' ] || fail "Ctrl+F did not select \"Третья\" in doc.txt opened from the command line: line 3 is '$third_line'"
"$x11_helper" close "$main"
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"

step "open a UTF-8 file and type inside its first Cyrillic word"
printf 'Здравствуй, мир\nВторая строка\n' > utf8.txt
start_program
menu 5 0 # Файл > Открыть
answer_file_dialog "Открыть" "$folder/utf8.txt"
focus "$main"
# Five steps of the caret are five letters only when the screen shows the Cyrillic
# letters; read as Windows-1251, each letter would be two characters.
xdotool key ctrl+Home Right Right Right Right Right
type_text "Ы"
shot "$main" main-utf8
xdotool key alt; pause 0.3; xdotool key Right Right Down; pause 0.3 # Формат
xdotool key Down Down Down Right; pause # Кодировка, its items
shot_root encoding-menu
xdotool key Escape Escape Escape; pause
menu 5 1 # Файл > Сохранить
cmp -s utf8.txt <(printf 'ЗдравЫствуй, мир\nВторая строка\n') || fail "utf8.txt after the edit holds $(od -c utf8.txt | head)"
"$x11_helper" close "$main"
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"

step "read a book: contents, night mode, go to and full screen"
{
  printf 'Часть первая\r\n\r\n'
  for chapter in 1 2 3; do
    printf 'Глава %s\r\n\r\n' "$chapter"
    for line in $(seq 1 40); do
      printf 'Вечер был тих, дорога уходила за реку, к дальнему лесу; строка %s главы %s.\r\n' "$line" "$chapter"
    done
    printf '\r\n'
  done
} | iconv -f UTF-8 -t CP1251 > book.txt
start_program book.txt
xdotool key F9; pause
# The list has the focus: Часть первая, Глава 1, Глава 2, Глава 3.
xdotool key Down Down Return; pause
# The caret is on the heading: the line below it is the blank one after Глава 2.
xdotool key Down
type_text "ж"
menu 5 1 # Файл > Сохранить
[ "$(utf8 book.txt | sed -n 47p)" = $'ж\r' ] || fail "the jump from the contents did not land on Глава 2: line 47 is '$(utf8 book.txt | sed -n 47p)'"
focus "$main"
xdotool key F8; pause
grep -q '^night=1' Scrivlet.ini || fail "night mode was not stored: $(utf8 Scrivlet.ini)"
shot "$main" book-night
xdotool key ctrl+g
go_to=$(wait_window "Перейти") || fail "no go-to dialog"
focus "$go_to"
xdotool key ctrl+a; xdotool type "100"; xdotool key Return
wait_gone "Перейти" || fail "the go-to dialog stayed open"
focus "$main"
type_text "Y"
menu 5 1 # Файл > Сохранить
utf8 book.txt | sed -n 100p | grep -q '^YВечер' || fail "Ctrl+G 100 did not put the caret on line 100: '$(utf8 book.txt | sed -n 100p)'"
xdotool key F11; pause
# Every shortcut works with the menu bar hidden: Ctrl+G opens its dialog.
xdotool key ctrl+g
go_to=$(wait_window "Перейти") || fail "Ctrl+G did nothing in full screen"
focus "$go_to"; xdotool key Escape
wait_gone "Перейти" || fail "Esc did not close the go-to dialog"
focus "$main"
shot "$main" book-full-screen
# Closed in full screen, the program stores the window as it was before.
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
"$x11_helper" close "$main"
for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"
grep -q "^ab7=$screen_width" Scrivlet.ini && grep -q "^ab8=$screen_height" Scrivlet.ini && fail "the full-screen size was stored"

step "start in a folder whose name Windows-1251 cannot hold"
mkdir "$folder/папка 中文"
(cd "$folder/папка 中文" && exec "$program" 2>"$folder/refusal.txt") &
refused_pid=$!
refusal=$(wait_window scrivlet) || fail "no message box refusing the folder"
shot "$refusal" refused-folder
"$x11_helper" close "$refusal"
refused_code=0
wait "$refused_pid" || refused_code=$?
[ "$refused_code" = 3 ] || fail "the refused start ended with $refused_code, not 3"
grep -q "Запустите программу из другой папки" "$folder/refusal.txt" || fail "no sentence on standard error: $(cat "$folder/refusal.txt")"
[ -z "$(ls -A "$folder/папка 中文")" ] || fail "the refused start left files behind"

echo "--- Scrivlet.ini"; utf8 Scrivlet.ini
echo "--- Bookmarks.ini"; utf8 Bookmarks.ini
echo "--- files"; ls -l "$folder"
echo "journey OK; screenshots in $artifacts"
