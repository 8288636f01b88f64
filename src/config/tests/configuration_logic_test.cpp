#include "config/configuration_logic.h"

#include <gtest/gtest.h>

namespace melodeck::config {
namespace {

TEST(ConfigurationLogic, Builds) { EXPECT_EQ(0, CorrectedZeroOrOne(2)); }

}  // namespace
}  // namespace melodeck::config
