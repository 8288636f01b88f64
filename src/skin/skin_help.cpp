/*
 * Builds the skin author's help chapter as one HTML string. SkinAuthorChapter starts from the
 * fixed grammar text, fills its numeric placeholders from the script limits, adds one table for
 * each list the skin script knows, and ends with the fixed text on pictures and the worked
 * example. The small helpers turn table entries into cell text, escaping words and descriptions on
 * the way. WithSkinAuthorChapter then splices the finished chapter into a help page. No state is
 * kept between calls, so each call builds the chapter anew.
 */
#include "skin/skin_help.h"

#include "skin/script_grammar.h"
#include "skin/script_reader.h"

namespace melodeck::skin {

namespace {

// Works byte by byte, so UTF-8 sequences pass through whole. Quotes are left as they are, which
// suits text between tags but not attribute values. Call it once per text: a second pass would
// turn &lt; into &amp;lt; and show the entity itself.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escapes the word itself, so callers pass it raw and must not escape the result again.
std::string Code(std::string_view word) { return std::string("<code>") + Escaped(word) + "</code>"; }

// Lists the kinds in the order of SkinKinds, whatever order the bits were set in. A set with no
// bit of a listed kind gives an empty string and so an empty table cell.
std::string KindsOf(KindSet kinds) {
  // The short form needs the exact full set; a set lacking one kind is spelled out word by word.
  if (kinds == kEveryKind) return "every kind";
  std::string words;
  for (const KindEntry& k : SkinKinds()) {
    if ((kinds & KindBit(k.kind)) == 0) continue;
    if (!words.empty()) words += ", ";
    words += Code(k.word);
  }
  return words;
}

// Returns finished HTML, not plain text: some forms carry code tags, so the caller puts the result
// in its cell without escaping. A minimum of 0 and a maximum of 100 on an Integer keyword read
// "number (0 to 100)".
std::string FormOf(const KeywordEntry& k) {
  // Built before the switch because three forms share it: Integer, Dimension and Pair. The others
  // ignore the entry's limits.
  const std::string range = std::string(" (") + std::to_string(k.minimum) + " to " + std::to_string(k.maximum) + ")";
  switch (k.form) {
    case ValueForm::Integer: return std::string("number") + range;
    case ValueForm::Dimension: return std::string("number") + range + " or " + Code("FIT");
    case ValueForm::Rgb: return "red , green , blue (0 to 255 each)";
    case ValueForm::Text: return "one word";
    case ValueForm::Picture: return "BMP file name";
    case ValueForm::File: return "file name";
    case ValueForm::Flags: return std::string("flags joined by ") + Code("|");
    // The choices come from the entry itself, in its own order; two of them, A and B, read "A or
    // B". An entry without choices gives an empty cell.
    case ValueForm::Choice: {
      std::string choices;
      for (std::string_view c : k.choices) {
        if (!choices.empty()) choices += " or ";
        choices += Code(c);
      }
      return choices;
    }
    case ValueForm::Target: return "path of names";
    case ValueForm::Group: return std::string("paths joined by ") + Code("|");
    case ValueForm::Function: return "command or value name";
    case ValueForm::Popup: return "menu or window name";
    case ValueForm::Pair: return std::string("width , height") + range;
    case ValueForm::WayPoints: return "( x , y , value ) ...";
  }
  // Reached when the form matches none of the cases above; the Value cell then stays empty. A new
  // ValueForm needs its own case to be described.
  return {};
}

// Already HTML, so a literal < has to be written as an entity here. The words between @ signs are
// placeholders for SkinAuthorChapter to fill; a new one needs a matching ReplaceAll call there or
// it shows up in the help as it stands.
const char* const kGrammar = R"(<h2 id="skins-making">Making a skin</h2>
<p>A skin is a folder <code>SKIN\&lt;name&gt;\</code> beside the player holding a script, <code>UI.TXT</code>,
and the pictures, cursors and icons it names. Copy <code>SKIN\DEFAULT</code> to a folder of your own, change it,
choose it in the Configuration window (Visual page) and press Apply. The player checks a main skin before it
takes it: a skin whose first <code>WINDOW</code> cannot be shown is refused with the reason, and at start-up the
player falls back to <code>DEFAULT</code> rather than leave you without a window.</p>
<h3>Grammar</h3>
<ul>
<li>The script is plain text of at most @SCRIPT@ bytes; a line keeps its first @LINE@ characters and @WORDS@ words, a word its first @WORD@ characters.</li>
<li>Words are split at blanks and at each of <code>( ) , : ; = { | }</code>, which are words of their own. <code>//</code> starts a comment to the end of the line. Upper and lower case differ: write keywords as shown.</li>
<li>An object is a block <code>OBJECT NAME = KIND { ... }</code>. Blocks nest: a block inside another is its child and is placed inside it. At most @DEPTH@ levels are read.</li>
<li>Inside a block, each property is <code>KEYWORD = value ;</code>. A colour is <code>KEYWORD = red , green , blue ;</code>, a list <code>KEYWORD = A | B | C ;</code>. A property may run over several lines; the later of two equal keywords wins.</li>
<li>Write a kind's own keywords (<code>STATE</code>, <code>GROUP</code>, the window's <code>TYPE</code> flags, colours of views) before the first nested <code>OBJECT</code>: buttons, windows, equalizers, playlists and lyrics do not read them after it.</li>
<li>Names (<code>HELP</code>, <code>POPUP</code>, <code>FUNCTION</code>, <code>FONT_NAME</code>, <code>TEXT_...</code>) keep their first @FIELD@ characters.</li>
</ul>
)";

// Goes into the chapter word for word, without placeholder replacement. Its rules are written by
// hand rather than taken from a table, so a change in how pictures are cut or drawn has to be made
// here too.
const char* const kPictures = R"(<h3 id="skins-pictures">Pictures</h3>
<ul>
<li>Pictures are uncompressed BMP files (8, 24 or 32 bits) in the skin's folder. Each object has three states:
<code>BITMAP_DEFAULT</code> (state 0, up), <code>BITMAP_ACTION</code> (state 1, pressed or dragged) and
<code>BITMAP_BACKGROUND</code> (state 2); <code>WIDTH = FIT</code> takes the current picture's size.</li>
<li><b>Digit strip</b> (a <code>TIME</code> display): the ten digits 0 to 9 side by side, each a tenth of the
picture's width and its full height. The time is drawn as four digits, mm ss; <code>GAP_A</code> adds pixels
between digits, <code>GAP_B</code> more between minutes and seconds.</li>
<li><b>TILE and FREETILE</b>: the picture is a 3 x 3 grid of equal cells: corners stay, edges repeat along the
sides, the centre fills the middle. <code>TILE</code> sizes round down to whole cells.</li>
<li><b>HBAR</b>: a left part (<code>REPEATSTART</code> pixels wide), a middle part (<code>REPEATLENGTH</code>)
repeated across, and the rest as the right part; 0 means a third of the picture.</li>
<li><b>Sliders</b>: the knob is the slider's own picture (states 0 and 1); it moves along the
<code>WAYPOINT</code> path, whose points are inside the parent, each with the value it stands for.</li>
<li><b>TRANSPARENT windows</b>: the colour of the picture's bottom-left pixel is see-through, so the window
takes the shape of the rest.</li>
</ul>
)";

// The numbers of the example fit together, so change them as a set. In the 60 pixel high face the
// 24 pixel button sits at (60 - 24) / 2 = 18 and the 14 pixel clock at (60 - 14) / 2 = 23. An 80
// pixel strip gives digits 8 wide: four take 32 of the clock's 44 pixels and leave 12 for the
// gaps.
const char* const kExample = R"(<h3 id="skins-example">A worked example</h3>
<p>A window with its picture, a play button and a time display. Save it as <code>SKIN\MINI\UI.TXT</code> with
<code>face.bmp</code> (200 x 60), <code>play_0.bmp</code> and <code>play_1.bmp</code> (24 x 24) and
<code>digits.bmp</code> (80 x 14, the digit strip) beside it:</p>
<pre><code>// MINI: a small main window
OBJECT FACE = WINDOW {
    LEFT = 200 ; TOP = 150 ; WIDTH = FIT ; HEIGHT = FIT ;
    BITMAP_DEFAULT = face.bmp ;
    TYPE = BITMAP | CANMOVE | TRANSPARENT | ACCEPTFILES ;
    HELP = Drag_to_move ;
    OBJECT PLAYBUTTON = BUTTON {
        FUNCTION = PLAY ; HELP = Play_or_pause ;
        TYPE = BITMAP | PUSHBUTTON ;
        LEFT = 12 ; TOP = 18 ; WIDTH = FIT ; HEIGHT = FIT ;
        BITMAP_DEFAULT = play_0.bmp ; BITMAP_ACTION = play_1.bmp ;
    }
    OBJECT CLOCK = DISPLAY {
        TYPE = TIME ; GAP_A = 1 ; GAP_B = 6 ;
        LEFT = 60 ; TOP = 23 ; WIDTH = 44 ; HEIGHT = 14 ;
        BITMAP_DEFAULT = digits.bmp ;
    }
}</code></pre>
<h3 id="skins-check">Finding mistakes</h3>
<p>The Visual page's <b>Check skin</b> lists the mistakes of the chosen slot's <code>UI.TXT</code> as it stands in
the editor, each with its line: unknown kinds, keywords and flags, braces that do not pair, numbers out of range,
missing pictures, unknown <code>FUNCTION</code> and <code>POPUP</code> names and objects without a size. When the
player loads a skin with mistakes it writes the same list to <code>SKIN\&lt;name&gt;\SKINCHECK.TXT</code>.</p>
)";

// The pattern must not be empty, since an empty one matches at each position and the loop would
// not end.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// The sections follow reading order, and their heading and table ids serve as anchors, so renaming
// one breaks whatever points to it.
std::string SkinAuthorChapter() {
  std::string html = kGrammar;
  // Placeholders are filled while the string holds just the grammar text. Table words and
  // descriptions join later, so an @ in them stays untouched. The stated script limit is one byte
  // less than the buffer size.
  ReplaceAll(html, "@SCRIPT@", std::to_string(kScriptBufferSize - 1));
  ReplaceAll(html, "@LINE@", std::to_string(kMaxLineLength));
  ReplaceAll(html, "@WORDS@", std::to_string(kMaxWordsPerLine));
  // The closing @ is part of the pattern, so this does not hit the front of @WORDS@ and the order
  // of these calls is free.
  ReplaceAll(html, "@WORD@", std::to_string(kMaxWordLength));
  ReplaceAll(html, "@DEPTH@", std::to_string(kMaxNestingDepth));
  ReplaceAll(html, "@FIELD@", std::to_string(kFieldLength));

  html += "<h3 id=\"skins-kinds\">Kinds</h3>\n<table id=\"skin-kinds\">\n<tr><th>Kind</th><th>What it is</th></tr>\n";
  for (const KindEntry& k : SkinKinds()) {
    html += std::string("<tr><td>") + Code(k.word) + "</td><td>" + Escaped(k.description) + "</td></tr>\n";
  }
  html += "</table>\n";

  html += "<h3 id=\"skins-keywords\">Keywords</h3>\n<table id=\"skin-keywords\">\n"
          "<tr><th>Keyword</th><th>Read by</th><th>Value</th><th>What it does</th></tr>\n";
  for (const KeywordEntry& k : SkinKeywords()) {
    // The description is raw text and gets escaped here; KindsOf and FormOf return markup, and
    // escaping that would show its tags to the reader.
    html += std::string("<tr><td>") + Code(k.word) + "</td><td>" + KindsOf(k.kinds) + "</td><td>" + FormOf(k) + "</td><td>" +
            Escaped(k.description) + "</td></tr>\n";
  }
  html += "</table>\n";

  html += "<h3 id=\"skins-flags\">TYPE flags</h3>\n<table id=\"skin-flags\">\n"
          "<tr><th>Flag</th><th>Read by</th><th>What it does</th></tr>\n";
  for (const FlagEntry& f : SkinTypeFlags()) {
    html += std::string("<tr><td>") + Code(f.word) + "</td><td>" + KindsOf(f.kinds) + "</td><td>" + Escaped(f.description) +
            "</td></tr>\n";
  }
  html += "</table>\n";

  html += "<h3 id=\"skins-functions\">FUNCTION names</h3>\n<p>Buttons run a command; sliders carry a value name. "
          "Commands that act on another object name it with <code>TARGET</code>.</p>\n<table id=\"skin-functions\">\n"
          "<tr><th>Name</th><th>What it does</th></tr>\n";
  for (const CommandEntry& c : SkinCommands()) {
    // The name comes from CommandName rather than from the entry, so the row shows the word that
    // function gives for the command.
    html += std::string("<tr><td>") + Code(CommandName(c.command)) + "</td><td>" + Escaped(c.description) + "</td></tr>\n";
  }
  html += "</table>\n";

  html += "<h3 id=\"skins-popups\">POPUP names</h3>\n<p>A right click opens the object's <code>POPUP</code>: one of "
          "these menus, or a <code>WINDOW</code> of the skin named there.</p>\n<table id=\"skin-popups\">\n"
          "<tr><th>Name</th><th>What it opens</th></tr>\n";
  for (const PopupEntry& p : SkinPopups()) {
    html += std::string("<tr><td>") + Code(p.word) + "</td><td>" + Escaped(p.description) + "</td></tr>\n";
  }
  html += "</table>\n";

  html += kPictures;
  html += kExample;
  return html;
}

// Replaces the first occurrence of the marker and leaves later ones in place. The whole line goes,
// indentation and other text on it included, so the marker should stand on a line of its own.
std::string WithSkinAuthorChapter(std::string_view help_template, std::string_view marker) {
  const std::size_t at = help_template.find(marker);
  if (at == std::string_view::npos) return std::string(help_template);
  // Looks back for the newline before the marker and starts just behind it, so that newline stays
  // with the text above. A marker on the first line finds none and the cut starts at 0.
  std::size_t line_start = help_template.rfind('\n', at);
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  // The cut takes the line's own newline too; the chapter ends with one of its own. In "a\n
  // M\nb\n" with marker M the cut runs from 2 to 6, which leaves "a\n" before the chapter and
  // "b\n" after it. A last line without a newline is cut to the end of the template.
  std::size_t line_end = help_template.find('\n', at);
  line_end = line_end == std::string_view::npos ? help_template.size() : line_end + 1;
  return std::string(help_template.substr(0, line_start)) + SkinAuthorChapter() +
         std::string(help_template.substr(line_end));
}

}  // namespace melodeck::skin
