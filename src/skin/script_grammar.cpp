/*
 * Holds the vocabulary of the skin script in constant tables and answers lookups on it. The
 * accessors hand out whole tables as spans, while the Find functions match a word together with a
 * kind, so a word can be known to one kind and unknown to another. No script is read here:
 * script_reader.cpp recognises words by lists of its own, and a kind, keyword or flag added on one
 * side has to be added on the other to keep them in step. The tables have static storage, so spans
 * and pointers into them stay valid for the whole run and calls may come in any order.
 */
#include "skin/script_grammar.h"

#include <array>

namespace melodeck::skin {

namespace {

// One bit per kind, shifted by the kind's number in the enum, so sets are joined with | and tested
// with &: a kind numbered 3 has the value 8. PANEL has no constant because no row below belongs to
// it alone; it takes the rows marked kEveryKind.
constexpr KindSet kWindow = KindBit(ObjectKind::Window);
constexpr KindSet kButton = KindBit(ObjectKind::Button);
constexpr KindSet kDisplay = KindBit(ObjectKind::Display);
constexpr KindSet kSlider = KindBit(ObjectKind::Slider);
constexpr KindSet kEqualizer = KindBit(ObjectKind::Equalizer);
constexpr KindSet kPlaylist = KindBit(ObjectKind::Playlist);
constexpr KindSet kLyric = KindBit(ObjectKind::Lyric);

// Bounds a position on both sides of zero: the rows negate it for their minimum, which lets an
// object start left of or above its parent's corner.
constexpr int kCoordinateLimit = 32767;
// Bounds sizes, whose rows start at 0. It can change without the coordinate limit, although the
// two numbers are equal now.
constexpr int kLengthLimit = 32767;

// These words must stay equal to those of kKinds in script_reader.cpp, which the reader matches
// against. A word listed only here would be described to skin authors while the reader stops at
// its block.
constexpr KindEntry kKindTable[] = {
    {ObjectKind::Window, "WINDOW", "A top-level window of its own; the first one read from the main skin is the player's main window."},
    {ObjectKind::Button, "BUTTON", "A button that runs its FUNCTION when clicked; up to three pictures, one per state."},
    {ObjectKind::Display, "DISPLAY", "Shows the play time (a digit strip), a text, the volume, balance and speed, or the spectrum."},
    {ObjectKind::Slider, "SLIDER", "A knob dragged along a path or a bar that sets a value such as VOLUME or POSITION."},
    {ObjectKind::Equalizer, "EQUALIZER", "The ten equalizer bands and the preamp, drawn as bars the user drags."},
    {ObjectKind::Playlist, "PLAYLIST", "The playlist's rows; click to select, double-click to play."},
    {ObjectKind::Panel, "PANEL", "A plain picture or rectangle that holds other objects."},
    {ObjectKind::Lyric, "LYRIC", "The song's lyric rows; timed words light up as the song reaches them."},
};

// The choices column of kKeywordTable points at these arrays instead of copying them, so they need
// static storage and have to stand before the table. Of the two words the reader compares only
// FALSE, which hides the object; TRUE leaves it as it was.
constexpr std::array<std::string_view, 2> kVisibleChoices{"FALSE", "TRUE"};
// ScanButton turns UP into state 0 and DOWN into state 1, and uses the same number to pick the
// current picture slot.
constexpr std::array<std::string_view, 2> kStateChoices{"UP", "DOWN"};
// ScanSlider compares the same four words, one for each geometry it can set. A fifth word needs a
// branch there as well, or the slider keeps its former geometry.
constexpr std::array<std::string_view, 4> kDirectionChoices{"HORIZONTAL", "VERTICAL", "HORIZONTALRECT",
                                                            "VERTICALRECT"};

// The columns are word, kinds, form, minimum, maximum, choices and description. Rows whose form
// takes no number carry 0 and 0, which is no range; the colour rows give 0 to 255 for a component.
// The reader does not apply the ranges: LEFT = 40000 is stored as 40000 although the row ends at
// 32767, so they matter only to code that compares against them. A word stands once, with the bits
// of its kinds joined as for ROW_HEIGHT, because the lookup returns the first match. OBJECT is
// left out: it opens a block and takes no value.
constexpr KeywordEntry kKeywordTable[] = {
    {"TARGET", kEveryKind, ValueForm::Target, 0, 0, {}, "The object a command acts on, as a path of names: WINDOW.PANEL.OBJECT."},
    {"LEFT", kEveryKind, ValueForm::Integer, -kCoordinateLimit, kCoordinateLimit, {}, "Left edge inside the parent (on the screen for a WINDOW)."},
    {"TOP", kEveryKind, ValueForm::Integer, -kCoordinateLimit, kCoordinateLimit, {}, "Top edge inside the parent (on the screen for a WINDOW)."},
    {"WIDTH", kEveryKind, ValueForm::Dimension, 0, kLengthLimit, {}, "Width in pixels, or FIT for the width of the current picture."},
    {"HEIGHT", kEveryKind, ValueForm::Dimension, 0, kLengthLimit, {}, "Height in pixels, or FIT for the height of the current picture."},
    {"MINIMUMWIDTH", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "The narrowest a sizable window may become."},
    {"MINIMUMHEIGHT", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "The lowest a sizable window may become."},
    {"MAXIMUMWIDTH", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "Accepted for older skins; not used."},
    {"MAXIMUMHEIGHT", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "Accepted for older skins; not used."},
    {"REPEATSTART", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "HBAR: width of the picture's fixed left part (0: a third)."},
    {"REPEATLENGTH", kEveryKind, ValueForm::Integer, 0, kLengthLimit, {}, "HBAR: width of the picture's repeated middle part (0: a third)."},
    {"FUNCTION", kEveryKind, ValueForm::Function, 0, 0, {}, "The command a button runs or the value a slider sets (see the list of names)."},
    {"COLOR_DEFAULT", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Colour of state 0 (red, green, blue from 0 to 255)."},
    {"COLOR_STATE_A", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Same as COLOR_DEFAULT."},
    {"COLOR_ACTION", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Colour of state 1 (pressed)."},
    {"COLOR_STATE_B", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Same as COLOR_ACTION."},
    {"COLOR_STATE_C", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Colour of state 2."},
    {"TEXT_DEFAULT", kEveryKind, ValueForm::Text, 0, 0, {}, "Text of state 0 (a LABEL shows it); makes state 0 current."},
    {"TEXT_STATE_A", kEveryKind, ValueForm::Text, 0, 0, {}, "Same as TEXT_DEFAULT."},
    {"TEXT_ACTION", kEveryKind, ValueForm::Text, 0, 0, {}, "Text of state 1."},
    {"TEXT_STATE_B", kEveryKind, ValueForm::Text, 0, 0, {}, "Same as TEXT_ACTION."},
    {"TEXT_STATE_C", kEveryKind, ValueForm::Text, 0, 0, {}, "Text of state 2."},
    {"BITMAP_DEFAULT", kEveryKind, ValueForm::Picture, 0, 0, {}, "Picture of state 0 (a BMP in the skin's folder); makes state 0 current."},
    {"BITMAP_STATE_A", kEveryKind, ValueForm::Picture, 0, 0, {}, "Same as BITMAP_DEFAULT."},
    {"BITMAP_ACTION", kEveryKind, ValueForm::Picture, 0, 0, {}, "Picture of state 1: a pressed button, a knob being dragged."},
    {"BITMAP_STATE_B", kEveryKind, ValueForm::Picture, 0, 0, {}, "Same as BITMAP_ACTION."},
    {"BITMAP_BACKGROUND", kEveryKind, ValueForm::Picture, 0, 0, {}, "Picture of state 2 (a slider's track); makes state 2 current."},
    {"BITMAP_STATE_C", kEveryKind, ValueForm::Picture, 0, 0, {}, "Same as BITMAP_BACKGROUND."},
    {"CURSOR", kEveryKind, ValueForm::File, 0, 0, {}, "A mouse cursor file (.cur or .ani) for the skin's windows."},
    {"ICON", kEveryKind, ValueForm::File, 0, 0, {}, "An icon file (.ico) for the skin's windows."},
    {"FONT_NAME", kEveryKind, ValueForm::Text, 0, 0, {}, "Font face, for example Tahoma (the user's interface font overrides it)."},
    {"FONT_SIZE", kEveryKind, ValueForm::Integer, 0, 1000, {}, "Font cell height in pixels; no font when 0."},
    {"FONT_COLOR", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Text colour."},
    {"PEN_COLOR", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Outline colour (a WAVE display's spectrum colour)."},
    {"BRUSH_COLOR", kEveryKind, ValueForm::Rgb, 0, 255, {}, "Fill colour (a WAVE display's background)."},
    {"VISIBLE", kEveryKind, ValueForm::Choice, 0, 0, kVisibleChoices, "FALSE: the object starts hidden (a SHOW button can show it)."},
    {"HELP", kEveryKind, ValueForm::Text, 0, 0, {}, "Help text shown in the text displays; write _ for a space."},
    {"POPUP", kEveryKind, ValueForm::Popup, 0, 0, {}, "What a right click opens: a menu name or the name of a WINDOW."},
    {"TYPE", kEveryKind, ValueForm::Flags, 0, 0, {}, "Flags joined by |: how the object is drawn and kind-specific choices."},
    {"FULLSCREEN", kWindow, ValueForm::Pair, 0, kLengthLimit, {}, "Screen resolution for full-screen mode: FULLSCREEN = 800 , 600 ;"},
    {"STATE", kButton, ValueForm::Choice, 0, 0, kStateChoices, "The button's first state: UP or DOWN."},
    {"GROUP", kButton, ValueForm::Group, 0, 0, {}, "Up to 16 other buttons released when this one is pressed: GROUP = A.B | A.C ;"},
    {"GAP_A", kDisplay, ValueForm::Integer, 0, 1000, {}, "TIME: pixels between two digits."},
    {"GAP_B", kDisplay, ValueForm::Integer, 0, 1000, {}, "TIME: extra pixels between the minutes and the seconds."},
    {"TEXT", kDisplay, ValueForm::Text, 0, 0, {}, "TEXT: the text shown before a song is loaded."},
    {"VALUE", kSlider, ValueForm::Integer, -32768, 32767, {}, "The slider's first value."},
    {"RESOLUTION", kSlider, ValueForm::Integer, 0, 1000, {}, "The step of the value (0 counts as 1)."},
    {"DIRECTION", kSlider, ValueForm::Choice, 0, 0, kDirectionChoices, "How the slider moves: along its WAYPOINT path or as a bar filling its rectangle."},
    {"WAYPOINT", kSlider, ValueForm::WayPoints, -kCoordinateLimit, kCoordinateLimit, {}, "The knob's path: points ( x , y , value ) inside the parent, value at each."},
    {"COLOR_MAXIMUM", kEqualizer, ValueForm::Rgb, 0, 255, {}, "Colour of a band at its top."},
    {"COLOR_MINIMUM", kEqualizer, ValueForm::Rgb, 0, 255, {}, "Colour of a band at its bottom."},
    {"COLOR_PREAMP", kEqualizer, ValueForm::Rgb, 0, 255, {}, "Colour of the preamp bar."},
    {"ROW_HEIGHT", kPlaylist | kLyric, ValueForm::Integer, 0, 1000, {}, "Pixels per row."},
    {"SHADOW_DEPTH", kPlaylist | kLyric, ValueForm::Integer, 0, 100, {}, "Offset of the text's shadow in pixels (0: none)."},
    {"SHADOW_COLOR", kPlaylist | kLyric, ValueForm::Rgb, 0, 255, {}, "Colour of the text's shadow."},
    {"COLOR_ACTIVE", kPlaylist, ValueForm::Rgb, 0, 255, {}, "Colour of the row that plays."},
    {"COLOR_SELECTED", kPlaylist, ValueForm::Rgb, 0, 255, {}, "Colour of selected rows."},
    {"HIGHLIGHT_COLOR", kLyric, ValueForm::Rgb, 0, 255, {}, "Colour of the words already sung."},
};

// Flags for every kind are applied by ApplyCommonType, the others by the scan of their kind, and
// both read the same TYPE list. Flags that write the same field replace each other, the last one
// winning: TILE | HBAR draws as HBAR, and DOCKING | POPUP starts as a popup. Some words are
// keywords too, such as TEXT, POPUP and FULLSCREEN; they do not clash, since a flag is looked up
// here and a keyword in kKeywordTable.
constexpr FlagEntry kFlagTable[] = {
    {"BITMAP", kEveryKind, "Draw the current picture at its own size."},
    {"TILE", kEveryKind, "Stretch the picture in nine cells (a 3 x 3 grid); sizes round down to whole cells."},
    {"FREETILE", kEveryKind, "As TILE, without rounding sizes."},
    {"HBAR", kEveryKind, "A horizontal bar: fixed left and right parts, the middle repeated (REPEATSTART, REPEATLENGTH)."},
    {"VBAR", kEveryKind, "Accepted; draws nothing."},
    {"PATTERN", kEveryKind, "Repeat the picture across and down the object."},
    {"LABEL", kEveryKind, "A filled box with the state's text in the object's font."},
    {"LEFTJUSTIFY", kEveryKind, "Text starts at the left edge."},
    {"CENTERJUSTIFY", kEveryKind, "Text is centred (the default)."},
    {"ALIGNABCD", kEveryKind, "Grows in width and height with the parent."},
    {"ALIGNB", kEveryKind, "Keeps to the parent's top-right corner."},
    {"ALIGNC", kEveryKind, "Keeps to the parent's bottom-right corner."},
    {"ALIGND", kEveryKind, "Keeps to the parent's bottom-left corner."},
    {"ALIGNAB", kEveryKind, "Grows in width with the parent, keeps to its top."},
    {"ALIGNBC", kEveryKind, "Keeps to the parent's right side, grows in height."},
    {"ALIGNCD", kEveryKind, "Keeps to the parent's bottom, grows in width."},
    {"ALIGNDA", kEveryKind, "Keeps to the parent's left side, grows in height."},
    {"CANMOVE", kWindow, "The user can drag the window."},
    {"CANSIZE", kWindow, "The user can size the window from its edges."},
    {"CANLIRABAR", kWindow, "The window can become a bar at the screen's edge."},
    {"CANFULLSCREEN", kWindow, "The window can go full screen."},
    {"TRANSPARENT", kWindow, "The window takes the shape of its picture: pixels of the colour of the bottom-left pixel are see-through."},
    {"ACCEPTFILES", kWindow, "Songs dropped on the window are added to the playlist."},
    {"FASTMOVE", kWindow, "While dragged only an outline moves; the window follows when the mouse is let go."},
    {"ALWAYSONTOP", kWindow, "The window stays above other programs."},
    {"DOCKING", kWindow, "Starts docked: moves with the main window."},
    {"AUTOHIDE", kWindow, "Starts hidden at the screen's edge, shows when the mouse comes."},
    {"LIRABAR", kWindow, "Starts as a bar at the screen's edge."},
    {"POPUP", kWindow, "Starts as a popup: shown where a right click opens it."},
    {"FULLSCREEN", kWindow, "Starts full screen."},
    {"PUSHBUTTON", kButton, "Runs its command on every click (the default)."},
    {"DOUBLESTATEBUTTON", kButton, "Toggles between up and down."},
    {"TRIPLESTATEBUTTON", kButton, "Steps through three states (REPEATSTATE, the effect buttons)."},
    {"GROUPBUTTON", kButton, "Stays down and releases the buttons of its GROUP."},
    {"LITWHENPLAYING", kButton, "Shows its BITMAP_ACTION picture while a song plays."},
    {"LITWHENPAUSED", kButton, "Shows its BITMAP_ACTION picture while a song is paused."},
    {"TIME", kDisplay, "Play time from a digit strip picture; drag sideways to seek; blinks while the song is paused."},
    {"TEXT", kDisplay, "Song title, help texts and slider read-outs in the object's font."},
    {"INFO", kDisplay, "Volume, balance and speed."},
    {"WAVE", kDisplay, "The spectrum plug-in draws here; a click changes its style."},
    {"HORIZONTAL", kDisplay, "TEXT scrolls sideways; INFO lays out its lines in a row."},
    {"VERTICAL", kDisplay, "INFO lays out its lines one above the other (the default)."},
};

// A row holds the enum value and not the word a script writes for it, so a renamed word needs no
// change here. The rows follow the order of the enum, which SkinCommands promises to its callers.
constexpr CommandEntry kCommandTable[] = {
    {Command::Play, "Play, or pause while playing."},
    {Command::Stop, "Stop."},
    {Command::NextSong, "The next song of the playlist."},
    {Command::PrevSong, "The previous song of the playlist."},
    {Command::Show, "Show the TARGET object."},
    {Command::Hide, "Hide the TARGET object."},
    {Command::ShowAndHide, "Show the TARGET object when hidden, hide it when shown."},
    {Command::ShuffleState, "Shuffle on or off (kept between runs)."},
    {Command::RepeatState, "Repeat off, one song, all songs (kept between runs)."},
    {Command::HelpState, "Help texts on or off."},
    {Command::TopState, "Keep the player above other programs."},
    {Command::PopupState, "Popup mode of the window on or off."},
    {Command::DockingState, "Docking of the window on or off."},
    {Command::Popup, "Open the menu named by POPUP."},
    {Command::MusicManager, "Open the Music Manager."},
    {Command::Configuration, "Open the Configuration window."},
    {Command::OpenFile, "Choose songs to play."},
    {Command::SavePlaylist, "Save the playlist."},
    {Command::Minimize, "Minimise the player."},
    {Command::Close, "Close the window, or end the player from the main window."},
    {Command::EqState, "Equalizer on or off."},
    {Command::TeState, "Treble effect: off, low, high."},
    {Command::CrState, "Crossfade effect: off, low, high."},
    {Command::WsState, "Wide stereo effect: off, low, high."},
    {Command::VrState, "Reverb effect: off, low, high."},
    {Command::EqReset, "All equalizer bands back to the middle."},
    {Command::EqLoadSetA, "Load equalizer preset A."},
    {Command::EqLoadSetB, "Load equalizer preset B."},
    {Command::EqLoadSetC, "Load equalizer preset C."},
    {Command::EqLoadSetD, "Load equalizer preset D."},
    {Command::LyricPageDown, "The TARGET lyric view one page on."},
    {Command::LyricPageUp, "The TARGET lyric view one page back."},
    {Command::LyricDown, "The TARGET lyric view one row on."},
    {Command::LyricUp, "The TARGET lyric view one row back."},
    {Command::PlaylistPageDown, "The TARGET playlist view one page on."},
    {Command::PlaylistPageUp, "The TARGET playlist view one page back."},
    {Command::PlaylistDown, "The TARGET playlist view one row on."},
    {Command::PlaylistUp, "The TARGET playlist view one row back."},
    {Command::PlaylistMoveDown, "Move the selected songs one row down."},
    {Command::PlaylistMoveUp, "Move the selected songs one row up."},
    {Command::PlaylistMovePageDown, "Move the selected songs one page down."},
    {Command::PlaylistMovePageUp, "Move the selected songs one page up."},
    {Command::Volume, "Slider value: volume, 0 to 100."},
    {Command::Pan, "Slider value: balance, -100 (left) to 100 (right)."},
    {Command::Speed, "Slider value: speed in percent, 10 to 200."},
    {Command::Position, "Slider value: the place in the song, 0 to 100."},
    {Command::ScrollPlaylist, "Slider value: scrolls the TARGET playlist view, 0 to 100."},
    {Command::ScrollLyric, "Slider value: scrolls the TARGET lyric view, 0 to 100."},
};
// Stops the build when a command is added without its description; the 1 taken off is
// Command::None, which has no row. Only the number of rows is compared, so a command listed twice
// in place of another, or a wrong order, has to be caught by eye.
static_assert(std::size(kCommandTable) == kCommandCount - 1, "every command has its line");

// The menus a POPUP keyword can name without the script defining anything. The names of the
// script's own windows are valid there too, but they differ from skin to skin and cannot be
// listed.
constexpr PopupEntry kPopupTable[] = {
    {"ADD", "Add songs, a folder or a playlist."},
    {"REMOVE", "Remove songs from the playlist."},
    {"ITEM", "The playlist row's menu."},
    {"WINDOW", "The window menu: modes, always on top, docking."},
    {"SYSTEM", "The player menu."},
    {"SONGCONTROL", "Play, stop, songs, repeat and shuffle."},
    {"SOUNDCONTROL", "Volume, balance, speed and effects."},
};

}  // namespace

// Callers get a view of the table itself, so the entries must be treated as shared and constant.
std::span<const KindEntry> SkinKinds() { return kKindTable; }
// Holds the common and the kind-specific keywords in one sequence; a caller that wants those of a
// single kind filters by the kinds bits.
std::span<const KeywordEntry> SkinKeywords() { return kKeywordTable; }
// As with the keywords, the kinds bits tell whether a flag is common or belongs to certain kinds.
std::span<const FlagEntry> SkinTypeFlags() { return kFlagTable; }
// One row shorter than the enum, because None is absent: an index into this span is not the number
// of the command.
std::span<const CommandEntry> SkinCommands() { return kCommandTable; }
// A complete check of a POPUP value needs the script's window names besides this list.
std::span<const PopupEntry> SkinPopups() { return kPopupTable; }

// Searches from the top and compares letter by letter, so lower-case spellings are not found. The
// pointer leads into the static table; the caller does not own it and may keep it.
const KeywordEntry* FindKeyword(ObjectKind kind, std::string_view word) {
  for (const KeywordEntry& k : kKeywordTable) {
    // Word and kind must fit the same row. GROUP asked for a Button matches; asked for a Slider
    // the word is equal but the two bits have nothing in common, so the search runs on to the end.
    if (k.word == word && (k.kinds & KindBit(kind)) != 0) return &k;
  }
  // Covers two cases the caller cannot tell apart here: a word that no kind knows, and a word that
  // belongs to another kind.
  return nullptr;
}

// Works as FindKeyword does, over the flags. It expects one flag, so a list such as TILE | ALIGNB
// has to be split before it is looked up.
const FlagEntry* FindTypeFlag(ObjectKind kind, std::string_view word) {
  for (const FlagEntry& f : kFlagTable) {
    // TEXT is a flag for a Display but not for a Button, although the word is the same; the kind
    // bit decides.
    if (f.word == word && (f.kinds & KindBit(kind)) != 0) return &f;
  }
  // Callers have to test for null before they use the description or the kinds.
  return nullptr;
}

// Answers for the built-in menus alone. False does not prove a mistake, since a POPUP may also
// name a window of the script.
bool IsPopupMenuName(std::string_view word) {
  for (const PopupEntry& p : kPopupTable) {
    // The whole word has to be equal: SYSTEM is found, while SYSTEM2 and an empty word are not.
    if (p.word == word) return true;
  }
  return false;
}

}  // namespace melodeck::skin
