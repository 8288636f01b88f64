/*
 * Converts lyrics between LRC text, ID3v2 synchronised entries and the player's time-coded lyric
 * text, where a code opens with "{" and stands for a fraction of the song's length. ReadLrc brings
 * the bytes into the code page, gathers stamped lines in a bounded heap, puts them in time order,
 * turns stamps into codes and ends in FitLyricToLimits, as SyncedLyricToText does too. WriteLrc
 * goes the other way, from codes to stamps. Imported lyric text passes through ImportedLyricText
 * before it is joined to codes, so that a "{" in the result marks a code. Nothing is kept between
 * calls.
 */
#include "songinfo/lrc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>

#include "songinfo/music_information.h"
#include "songinfo/text_util.h"
#include "songinfo/time_code.h"

namespace melodeck {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Divides without a test of its own: ReadLrc and SyncedLyricToText return early unless the song's
// length is above 0, a test that NaN fails too. 30 s in a song of 120 s is encoded as 0.25.
std::string CodeAt(double seconds, double songSeconds) { return EncodeTimeCode(seconds / songSeconds); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "mm:ss", "mm:ss.xx", "mm:ss.xxx" (or ":" before the fraction) in milliseconds.
bool ParseStamp(std::string_view text, int64_t* milliseconds) {
  size_t colon = text.find(':');
  // The colon's index is also the number of minute digits, so one to four of them are taken.
  if (colon == 0 || colon == std::string_view::npos || colon > 4) return false;
  int64_t minutes = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsDigit(text[i])) return false;
    minutes = minutes * 10 + (text[i] - '0');
  }
  std::string_view rest = text.substr(colon + 1);
  if (rest.size() < 2 || !IsDigit(rest[0]) || !IsDigit(rest[1])) return false;
  int64_t seconds = (rest[0] - '0') * 10 + (rest[1] - '0');
  if (seconds >= 60) return false;
  int64_t fraction = 0;
  std::string_view digits = rest.substr(2);
  if (!digits.empty()) {
    if (digits[0] != '.' && digits[0] != ':') return false;
    digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
    for (char c : digits) fraction = fraction * 10 + (c - '0');
    // Fills the fraction up to three digits, so ".5" counts as 500 ms and ".05" as 50 ms.
    // "01:02.5" thus gives (60 + 2) * 1000 + 500 = 62500.
    for (size_t i = digits.size(); i < 3; ++i) fraction *= 10;
  }
  *milliseconds = (minutes * 60 + seconds) * 1000 + fraction;
  return true;
}

// Leaves *milliseconds untouched on failure, so ReadLrc goes on with the offset it had before a
// malformed tag.
bool ParseOffset(std::string_view text, int64_t* milliseconds) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Nine digits at most keep the sum far inside 64 bits; a sign with nothing after it is refused
  // here as empty.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  *milliseconds = negative ? -value : value;
  return true;
}

// The text as code-page bytes: byte-order marks and valid UTF-8 with
// characters past ASCII are converted; anything else is taken as it stands.
std::string LrcTextInCodePage(std::string_view bytes, const CodePage& codePage) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return codePage.FromUtf16(Utf8ToUtf16(bytes.substr(3)));
  if (bytes.substr(0, 2) == "\xFF\xFE") return codePage.FromUtf16(Utf16BytesToUtf16(bytes.substr(2), false));
  if (bytes.substr(0, 2) == "\xFE\xFF") return codePage.FromUtf16(Utf16BytesToUtf16(bytes.substr(2), true));
  bool wide = std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (wide) {
    std::u16string utf16 = Utf8ToUtf16(bytes);
    // A replacement character in the decoded text is taken to mean that the bytes were not UTF-8;
    // they are then returned unchanged below.
    if (utf16.find(u'\xFFFD') == std::u16string::npos) return codePage.FromUtf16(utf16);
  }
  return std::string(bytes);
}

struct StampedLine {
  int64_t Milliseconds;
  size_t Order;
  std::string_view Text;  // word stamps still in it; points into the read text
  // Equal stamps are ordered by their place in the file. Lines sharing a time therefore keep their
  // order, and the heap in ReadLrc drops the later of them first.
  bool operator<(const StampedLine& other) const {
    return Milliseconds != other.Milliseconds ? Milliseconds < other.Milliseconds : Order < other.Order;
  }
};

// The longest stamp between "<" and ">": "mmmm:ss.xxx".
constexpr size_t kMaxStampText = 11;
// Bytes kept of one stamped line: one more than a lyric line may hold, so the
// cut to the limits still sees the line as over-long and cuts it where it would.
constexpr size_t kStampedLineBudget = kMaxLyricLineBytes + 1;

// Appends a line's text with its Enhanced-LRC word stamps made time codes,
// stopping once kStampedLineBudget bytes stand after lineStart. A word stamp
// where the line begins is the line's own stamp and is not repeated.
void AppendLineWithWordCodes(std::string* out, size_t lineStart, std::string_view text, int64_t offset,
                             double songSeconds) {
  // While out still has this size, nothing of the line's text has been written, which is how a
  // leading word stamp is recognised below.
  const size_t firstWord = out->size();
  auto full = [&] { return out->size() - lineStart >= kStampedLineBudget; };
  size_t at = 0;
  // Each pass either steps over a whole stamp or copies at least one byte, so the loop ends. A "<"
  // that opens no valid stamp is copied as text.
  while (at < text.size() && !full()) {
    if (text[at] == '<') {
      // A stamp is short: looking further for its ">" would make a line of "<" quadratic.
      size_t close = text.substr(at + 1, kMaxStampText + 1).find('>');
      int64_t stamp = 0;
      if (close != std::string_view::npos && ParseStamp(text.substr(at + 1, close), &stamp)) {
        if (out->size() != firstWord) {
          *out += CodeAt(static_cast<double>(std::max<int64_t>(0, stamp - offset)) / 1000, songSeconds);
        }
        // close is counted from the byte after "<", so two more cover both brackets: for "<00:01>"
        // close is 5 and at moves on by 7.
        at += close + 2;
        continue;
      }
    }
    // At least 1, because full() was false when the pass began. The search for the next "<" is
    // held to this room, so a huge line is not scanned again and again to its end.
    size_t room = lineStart + kStampedLineBudget - out->size();
    std::string_view ahead = text.substr(0, std::min(text.size(), at + room + 1));
    // Starts one past at, or a "<" that was no stamp would be found again and nothing would be
    // copied.
    size_t next = ahead.find('<', at + 1);
    if (next == std::string_view::npos) next = ahead.size();
    *out += ImportedLyricText(text.substr(at, std::min(next - at, room)));
    at = next;
  }
  // Text is cut to the room left, but a code is appended whole and can overshoot. A code cut here
  // stands at the very end, where FitLyricToLimits with its shorter limit leaves the stump out.
  if (out->size() > lineStart + kStampedLineBudget) out->resize(lineStart + kStampedLineBudget);
}

// Leaves out a time code cut in two by a cut at `at`.
size_t AvoidSplitCode(std::string_view line, size_t at) {
  // Looks for the last "{" before the cut. One standing exactly at the cut is already left out,
  // and a code that ends exactly at the cut is whole, so both cases return at unchanged.
  size_t open = line.rfind('{', at == 0 ? 0 : at - 1);
  if (open != std::string_view::npos && at > open && at < open + kTimeCodeLength) return open;
  return at;
}

}  // namespace

std::string LyricCutMessage(const LyricCuts& cuts) {
  if (!cuts.Any()) return {};
  std::string message = "Lyric shortened:";
  if (cuts.Lines) message += " only the first 255 lines kept;";
  if (cuts.LineBytes) message += " lines over 255 bytes cut;";
  if (cuts.TotalBytes) message += " cut to 8191 bytes;";
  // Every part ends in ";", and the last one is exchanged for a full stop: "Lyric shortened: only
  // the first 255 lines kept." The limits are written out in these texts, so they have to change
  // together with the constants.
  message.pop_back();
  message += '.';
  return message;
}

std::string ImportedLyricText(std::string_view text) {
  std::string out;
  // A lone CR or LF grows to two bytes; the extra sixteenth usually spares a second allocation.
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += kLineEnd;
      // Takes CR LF as one break. Without this step each such pair would come out as two line
      // ends.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '{') {
      out += '(';
    } else if (c == '}') {
      out += ')';
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Walks the lyric line by line and rebuilds it in fitted, then replaces *lyric. Line ends keep
// their form, LF or CR LF, and count towards both byte limits.
LyricCuts FitLyricToLimits(std::string* lyric, const CodePage& codePage) {
  LyricCuts cuts;
  std::string fitted;
  fitted.reserve(std::min(lyric->size(), kMaxLyricText));
  std::string_view text = *lyric;
  size_t lines = 0;
  size_t at = 0;
  // "<=" lets the empty line after a final LF be counted, and gives an empty lyric one pass with
  // one empty line.
  while (at <= text.size()) {
    size_t feed = text.find('\n', at);
    bool last = feed == std::string_view::npos;
    std::string_view line = text.substr(at, last ? std::string_view::npos : feed + 1 - at);
    std::string_view end = last ? std::string_view() : line.size() >= 2 && line[line.size() - 2] == '\r' ? kLineEnd : "\n";
    std::string_view body = line.substr(0, line.size() - end.size());
    if (++lines > kMaxLyricLines) {
      // Blank lines past the limit are dropped without being reported as a cut.
      cuts.Lines = !IsBlankLine(text.substr(at));
      break;
    }
    if (line.size() > kMaxLyricLineBytes) {
      cuts.LineBytes = true;
      // Room for the line end is set aside first, so the line with its end stays within the limit.
      // With 255 bytes and CR LF, at most 253 are left for the text.
      size_t keep = CharacterBoundary(body, kMaxLyricLineBytes - end.size(), codePage);
      body = body.substr(0, AvoidSplitCode(body, keep));
    }
    // The first line that does not fit ends the lyric; a shorter one after it is not tried, so no
    // gap appears in the middle.
    if (fitted.size() + body.size() + end.size() > kMaxLyricText) {
      cuts.TotalBytes = true;
      break;
    }
    fitted.append(body);
    if (lines < kMaxLyricLines) fitted.append(end);
    if (last) break;
    at = feed + 1;
  }
  // No line end may be left dangling after the last kept line.
  if (lines > kMaxLyricLines || cuts.TotalBytes) {
    while (!fitted.empty() && (fitted.back() == '\n' || fitted.back() == '\r')) fitted.pop_back();
  }
  *lyric = std::move(fitted);
  return cuts;
}

// Title, artist and album are filled even when no lyric comes out. The views in the heap point
// into text, which must therefore stay unchanged until the lyric is built.
LrcLyric ReadLrc(std::string_view bytes, double songSeconds, const CodePage& codePage) {
  LrcLyric result;
  std::string text = LrcTextInCodePage(bytes, codePage);
  int64_t offset = 0;
  // Only the earliest stamps can become lyric lines: one more than the limit is
  // kept (so a cut is seen), as a heap whose top is the latest of them.
  std::priority_queue<StampedLine> earliest;
  size_t order = 0;
  size_t at = 0;
  while (at < text.size()) {
    // CR and LF each end a line, so CR LF adds an empty line in between; having no stamp, it
    // leaves no trace.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    line = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));

    size_t firstStamp = order;
    // One text may carry several stamps: "[00:10][00:50]La" becomes two entries that share "La".
    std::vector<int64_t> stamps;
    while (!line.empty() && line[0] == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) break;
      std::string_view inside = line.substr(1, close - 1);
      int64_t stamp = 0;
      if (ParseStamp(inside, &stamp)) {
        stamps.push_back(stamp);
      } else {
        size_t colon = inside.find(':');
        // A bracket without a colon, such as "[Chorus]", is text and ends the run of stamps and
        // tags.
        if (colon == std::string_view::npos) break;
        std::string key = UpperCopy(TrimBlanks(inside.substr(0, colon)));
        std::string_view value = TrimBlanks(inside.substr(colon + 1));
        auto field = [&](std::string* target) {
          // A field is cut to kMaxFieldText bytes: no more of it is looked at.
          std::string cleaned = ImportedLyricText(value.substr(0, kMaxFieldText + 1));
          *target = cleaned.substr(0, CharacterBoundary(cleaned, kMaxFieldText, codePage));
        };
        if (key == "OFFSET") {
          ParseOffset(value, &offset);
        } else if (key == "TI") {
          field(&result.Title);
        } else if (key == "AR") {
          field(&result.Artist);
        } else if (key == "AL") {
          field(&result.Album);
        } else if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
          break;  // no tag: the bracket belongs to the text
        }
      }
      // Reached for stamps and for tags made of letters, including ones not evaluated, such as
      // "[by:x]", which are dropped in this way.
      line.remove_prefix(close + 1);
    }
    for (int64_t stamp : stamps) {
      earliest.push(StampedLine{stamp, firstStamp++, line});
      // Popping removes the latest line, so memory stays bounded however many stamps the file
      // holds.
      if (earliest.size() > kMaxLyricLines + 1) earliest.pop();
    }
    order = firstStamp;
  }
  if (earliest.empty() || !(songSeconds > 0)) return result;

  std::vector<StampedLine> stamped;
  stamped.reserve(earliest.size());
  // The heap gives up its latest line first, so the list is turned round afterwards.
  for (; !earliest.empty(); earliest.pop()) stamped.push_back(earliest.top());
  std::reverse(stamped.begin(), stamped.end());
  std::string lyric;
  for (const StampedLine& line : stamped) {
    if (&line != &stamped.front()) lyric += kLineEnd;
    size_t lineStart = lyric.size();
    // The offset is applied only now, after the whole file was read, so its tag works wherever it
    // stands. A stamp of 10000 ms with offset 500 gives 9.5 s; results below 0 become 0.
    double seconds = static_cast<double>(std::max<int64_t>(0, line.Milliseconds - offset)) / 1000;
    lyric += CodeAt(seconds, songSeconds);
    AppendLineWithWordCodes(&lyric, lineStart, line.Text, offset, songSeconds);
  }
  result.Cuts = FitLyricToLimits(&lyric, codePage);
  result.Lyric = std::move(lyric);
  return result;
}

namespace {

// Writes at least two minute digits and more when needed: 62.5 s with square brackets becomes
// "[01:02.500]". The small amount taken off before rounding up keeps floating-point noise, such as
// 1500.0000000002, from turning into 1501.
std::string FormatStamp(double seconds, char open, char close) {
  // Rounded up to the millisecond, so the stamp reads back as the same code.
  int64_t milliseconds = static_cast<int64_t>(std::ceil(seconds * 1000 - 1e-6));
  if (milliseconds < 0) milliseconds = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%02lld:%02lld.%03lld%c", open, static_cast<long long>(milliseconds / 60000),
                static_cast<long long>(milliseconds / 1000 % 60), static_cast<long long>(milliseconds % 1000), close);
  return buffer;
}

// Reads the second and third byte unchecked; WriteLrc makes sure that kTimeCodeLength bytes are
// there before calling.
double CodeSeconds(std::string_view code, double songSeconds) {
  return CodeToSeconds(CodeValue(code[1], code[2]), songSeconds);
}

}  // namespace

std::string WriteLrc(std::string_view lyric, double songSeconds, const LrcHeader& header) {
  std::string out;
  if (!header.Title.empty()) out += "[ti:" + header.Title + "]\r\n";
  if (!header.Artist.empty()) out += "[ar:" + header.Artist + "]\r\n";
  if (!header.Album.empty()) out += "[al:" + header.Album + "]\r\n";
  double previous = 0;
  size_t at = 0;
  while (at < lyric.size()) {
    size_t feed = lyric.find('\n', at);
    if (feed == std::string_view::npos) feed = lyric.size();
    std::string_view line = lyric.substr(at, feed - at);
    at = feed + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t first = line.find('{');
    // Lines before the first code have no earlier time to take and are stamped 0.
    double lineTime = previous;
    if (first != std::string_view::npos && first + kTimeCodeLength <= line.size()) {
      lineTime = CodeSeconds(line.substr(first), songSeconds);
    }
    previous = lineTime;
    out += FormatStamp(lineTime, '[', ']');
    for (size_t i = 0; i < line.size();) {
      if (line[i] != '{') {
        out += line[i++];
        continue;
      }
      // A code at the very start of the line is already its "[...]" stamp. A first code further in
      // sets the line stamp and is written as a word stamp as well.
      if (i + kTimeCodeLength <= line.size() && !(i == 0 && i == first)) {
        out += FormatStamp(CodeSeconds(line.substr(i), songSeconds), '<', '>');
      }
      // Also steps over a code cut short by the line's end, which is dropped.
      i += kTimeCodeLength;
    }
    out += kLineEnd;
  }
  return out;
}

std::string SyncedLyricToText(const std::vector<SyncedText>& lines, double secondsPerStamp, double songSeconds,
                              const CodePage& codePage, LyricCuts* cuts) {
  std::string lyric;
  // On this way out *cuts is left as it was.
  if (lines.empty() || !(songSeconds > 0)) return lyric;
  // Either every entry is a line, or the entries carry their own line breaks.
  bool ownBreaks = std::any_of(lines.begin(), lines.end(), [](const SyncedText& line) {
    return line.Text.find_first_of("\r\n") != std::string::npos;
  });
  for (const SyncedText& line : lines) {
    std::string text = ImportedLyricText(line.Text);
    if (!ownBreaks && !lyric.empty()) lyric += kLineEnd;
    // Leading breaks are written before the code, so that the code opens its own line: "\nLa"
    // becomes a line end, the code, then "La".
    size_t words = 0;
    while (words < text.size() && (text[words] == '\r' || text[words] == '\n')) ++words;
    lyric.append(text, 0, words);
    lyric += CodeAt(static_cast<double>(line.Stamp) * secondsPerStamp, songSeconds);
    lyric.append(text, words, std::string::npos);
  }
  LyricCuts fitted = FitLyricToLimits(&lyric, codePage);
  if (cuts != nullptr) *cuts = fitted;
  return lyric;
}

// Uses the same rule for line breaks as SyncedLyricToText but applies no limits; FillFromId3v2
// does that afterwards.
std::string SyncedLyricPlainText(const std::vector<SyncedText>& lines) {
  bool ownBreaks = std::any_of(lines.begin(), lines.end(), [](const SyncedText& line) {
    return line.Text.find_first_of("\r\n") != std::string::npos;
  });
  std::string lyric;
  for (const SyncedText& line : lines) {
    if (!ownBreaks && !lyric.empty()) lyric += kLineEnd;
    lyric += ImportedLyricText(line.Text);
  }
  return lyric;
}

}  // namespace melodeck
