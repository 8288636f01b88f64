// skin-help <template> <output>: writes the help with the skin author's
// chapter, made from the script's tables, in place of the template's marker.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "skin/skin_help.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skin-help <template> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "skin-help: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string help_template((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (help_template.find(melodeck::skin::kSkinChapterMarker) == std::string::npos) {
    std::fprintf(stderr, "skin-help: %s has no chapter marker\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << melodeck::skin::WithSkinAuthorChapter(help_template, melodeck::skin::kSkinChapterMarker);
  out.close();
  if (!out) {
    std::fprintf(stderr, "skin-help: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
