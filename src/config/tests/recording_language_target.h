// A language target that records what it is told and answers captions from it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/language_applier.h"

namespace melodeck::config {

// Keeps two records. The calls list holds each setter call as text in the order of arrival, and
// captions holds the latest text of each control, which is what Caption() answers from.
class RecordingLanguageTarget final : public LanguageTarget {
 public:
  void SetCaption(std::string_view control, const std::string& text) override {
    captions[std::string(control)] = text;
    calls.push_back("caption " + std::string(control) + "=" + text);
  }
  void SetColumnCaption(std::string_view list, int column, const std::string& text) override {
    // Columns, fonts and titles go into the list alone, so Caption() does not know them.
    calls.push_back("column " + std::string(list) + "[" + std::to_string(column) + "]=" + text);
  }
  void SetFontName(std::string_view control, const std::string& font_name) override {
    // An empty control name gives "font =Arial".
    calls.push_back("font " + std::string(control) + "=" + font_name);
  }
  void SetTitle(const std::string& title) override { calls.push_back("title=" + title); }
  std::string Caption(std::string_view control) const override {
    // find() leaves the map unchanged. A control that was never given a caption answers with an
    // empty text.
    auto found = captions.find(std::string(control));
    return found == captions.end() ? std::string() : found->second;
  }

  std::map<std::string, std::string> captions;
  std::vector<std::string> calls;
};

}  // namespace melodeck::config
