// The skin script's vocabulary as data: every kind, keyword, TYPE flag,
// FUNCTION and popup name with the form its value takes and a line on what it
// does. The checker judges scripts by these tables and the help's skin
// author's chapter is generated from them, so both follow the reader.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "skin/commands.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

// A set of kinds, one bit per ObjectKind.
using KindSet = unsigned;
constexpr KindSet KindBit(ObjectKind kind) { return 1u << static_cast<unsigned>(kind); }
inline constexpr KindSet kEveryKind = ~0u;

struct KindEntry {
  ObjectKind kind;
  std::string_view word;
  std::string_view description;
};

enum class ValueForm {
  Integer,    // KEY = 12 ;
  Dimension,  // KEY = 12 ; or KEY = FIT ;
  Rgb,        // KEY = red , green , blue ;
  Text,       // KEY = one_word ; (an underscore shows as a space where it is shown)
  Picture,    // KEY = file.bmp ; a file of the skin's folder
  File,       // KEY = file.ico ; a file of the skin's folder that is no BMP
  Flags,      // KEY = FLAG | FLAG ;
  Choice,     // KEY = WORD ; one of the keyword's choices
  Target,     // KEY = OBJECT.CHILD ;
  Group,      // KEY = NAME | NAME ;
  Function,   // KEY = COMMAND ;
  Popup,      // KEY = MENU ;
  Pair,       // KEY = 800 , 600 ;
  WayPoints,  // KEY = ( x , y , value ) ( x , y , value ) ;
};

struct KeywordEntry {
  std::string_view word;
  KindSet kinds;  // kEveryKind for the keywords every object reads
  ValueForm form;
  int minimum = 0;  // Integer, Dimension, Pair, WayPoints: the accepted range
  int maximum = 0;
  std::span<const std::string_view> choices;  // Choice
  std::string_view description;
};

struct FlagEntry {
  std::string_view word;
  KindSet kinds;
  std::string_view description;
};

struct CommandEntry {
  Command command;
  std::string_view description;
};

struct PopupEntry {
  std::string_view word;
  std::string_view description;
};

std::span<const KindEntry> SkinKinds();
std::span<const KeywordEntry> SkinKeywords();
std::span<const FlagEntry> SkinTypeFlags();
// Every Command but None, in the order of the enum.
std::span<const CommandEntry> SkinCommands();
std::span<const PopupEntry> SkinPopups();

// The keyword as the kind reads it; null when the kind does not know it.
const KeywordEntry* FindKeyword(ObjectKind kind, std::string_view word);
// The TYPE flag as the kind reads it; null when the kind does not know it.
const FlagEntry* FindTypeFlag(ObjectKind kind, std::string_view word);
bool IsPopupMenuName(std::string_view word);

}  // namespace melodeck::skin
