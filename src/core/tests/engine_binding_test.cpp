#include "core/engine_binding.h"

#include <gtest/gtest.h>

#include <string>

namespace melodeck {
namespace {

// The variant name picks a subfolder, and the trailing backslash is part of what Load receives.
std::string EngineDir(const char* variant) { return std::string(MELODECK_FAKE_ENGINE_DIR "\\") + variant + "\\"; }

TEST(EngineBinding, EachMissingPieceHasItsOwnFailureAndLeavesNothingLoaded) {
  struct Case {
    const char* variant;
    EngineLoadError error;
    const char* text;
  } cases[] = {
      {"missing", EngineLoadError::kLibrary, "Can't load PLAYER.DLL."},
      {"no_action", EngineLoadError::kFunctions, "Failed to import functions."},
      {"null_variable", EngineLoadError::kVariables, "Failed to import variables."},
  };
  for (const Case& c : cases) {
    EngineBinding engine;
    EXPECT_EQ(c.error, engine.Load(EngineDir(c.variant))) << c.variant;
    EXPECT_STREQ(c.text, EngineLoadErrorText(c.error));
    EXPECT_FALSE(engine.Loaded());
    // Looked up while the binding is still alive, so Load itself must have let go of the library
    // rather than the destructor.
    EXPECT_EQ(nullptr, GetModuleHandleA("PLAYER.DLL")) << c.variant << " stayed loaded";
  }
}

TEST(EngineBinding, VariablesAreTheEnginesOwnAndTheLibraryGoesWithTheBinding) {
  {
    EngineBinding engine;
    ASSERT_EQ(EngineLoadError::kNone, engine.Load(EngineDir("ok")));
    ASSERT_NE(nullptr, GetModuleHandleA("PLAYER.DLL"));
    EXPECT_EQ(engine.Get(pvState), engine.IntVariable(pvState));
    EXPECT_EQ(engine.Get(pvGap), engine.FloatVariable(pvGap));
    EXPECT_EQ(engine.Get(pvStreamInfo), engine.StreamInfo());
    *engine.IntVariable(pvState) = kStatePaused;
    EXPECT_EQ(kStatePaused, engine.State());
    *engine.IntVariable(pvTEState) = 2;
    EXPECT_EQ(2, engine.EffectState(pvTEState));
  }
  // The inner scope has destroyed the binding; a reference left behind would keep the module
  // loaded.
  EXPECT_EQ(nullptr, GetModuleHandleA("PLAYER.DLL"));
}

}  // namespace
}  // namespace melodeck
