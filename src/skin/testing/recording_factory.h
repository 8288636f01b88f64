// A factory for tests and the fuzzer: builds plain records in the order the
// real objects run their scans, with picture sizes taken from a table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/script_reader.h"

namespace melodeck::skin::test_support {

struct RecordedObject : ScriptNode {
  ObjectKind kind = ObjectKind::Panel;
  std::string name;
  const RecordedObject* parent = nullptr;
  CommonProperties common;
  WindowProperties window;
  ButtonProperties button;
  DisplayProperties display;
  SliderProperties slider;
  EqualizerProperties equalizer;
  PlaylistProperties playlist;
  LyricProperties lyric;
  std::string body;  // the body as handed over, before any scan
  Size bitmaps[kStateSlots];
  std::vector<std::string> bitmap_paths[kStateSlots];  // every load, in order
  std::vector<std::string> cursors;
  std::vector<std::string> icons;
  Size size_at_font;  // width and height when the font was made
  bool font_made = false;
};

class RecordingFactory : public ObjectFactory {
 public:
  // Picture sizes by full path; a path not listed does not load, unless
  // any_picture gives every other path a size of its own.
  std::map<std::string, Size> pictures;
  std::function<Size(const std::string&)> any_picture;
  std::vector<std::unique_ptr<RecordedObject>> objects;  // in build order

  const RecordedObject* Find(const std::string& name) const {
    for (const auto& o : objects) {
      if (o->name == name) return o.get();
    }
    return nullptr;
  }

  void BuildObject(const ObjectBlock& block) override {
    auto owned = std::make_unique<RecordedObject>();
    RecordedObject& o = *owned;
    o.kind = block.kind();
    o.name = block.name();
    o.parent = dynamic_cast<const RecordedObject*>(block.parent());
    o.body = std::string(block.body_text());
    objects.push_back(std::move(owned));  // registered before its children, like the real list
    Host host(*this, o);
    switch (o.kind) {
      case ObjectKind::Window:
        RunCommonScan(block, &o, o.common, host);
        ScanWindow(block, o.window);
        break;
      case ObjectKind::Button:
        o.common.draw_type = DrawType::Bitmap;
        RunCommonScan(block, &o, o.common, host);
        ScanButton(block, o.button, o.common);
        break;
      case ObjectKind::Display:
        ScanDisplay(block, o.display);
        RunCommonScan(block, &o, o.common, host);
        break;
      case ObjectKind::Slider:
        ScanSlider(block, o.slider);
        RunCommonScan(block, &o, o.common, host);
        break;
      case ObjectKind::Equalizer:
        RunCommonScan(block, &o, o.common, host);
        ScanEqualizer(block, o.equalizer);
        break;
      case ObjectKind::Playlist:
        RunCommonScan(block, &o, o.common, host);
        ScanPlaylist(block, o.playlist);
        break;
      case ObjectKind::Panel:
        RunCommonScan(block, &o, o.common, host);
        break;
      case ObjectKind::Lyric:
        RunCommonScan(block, &o, o.common, host);
        ScanLyric(block, o.lyric);
        break;
    }
  }

 private:
  class Host : public CommonScanHost {
   public:
    Host(RecordingFactory& factory, RecordedObject& object) : factory_(factory), object_(object) {}
    void LoadBitmapFile(int slot, const std::string& path) override {
      object_.bitmap_paths[slot].push_back(path);
      const auto it = factory_.pictures.find(path);
      if (it != factory_.pictures.end()) object_.bitmaps[slot] = it->second;
      else object_.bitmaps[slot] = factory_.any_picture ? factory_.any_picture(path) : Size{};
    }
    void LoadCursorFile(const std::string& path) override { object_.cursors.push_back(path); }
    void LoadIconFile(const std::string& path) override { object_.icons.push_back(path); }
    Size BitmapSize(int slot) const override {
      return slot >= 0 && slot < kStateSlots ? object_.bitmaps[slot] : Size{};
    }
    void CreateObjectFont(const CommonProperties& p) override {
      object_.font_made = true;
      object_.size_at_font = Size{p.width, p.height};
    }

   private:
    RecordingFactory& factory_;
    RecordedObject& object_;
  };
};

}  // namespace melodeck::skin::test_support
