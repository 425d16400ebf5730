/*
 * Passes only if the indirectly linked executable carries the version section.
 */
#include <gtest/gtest.h>

#include "ChainProbe.h"

namespace {

TEST(VersionSection, ReachesExecutablesThatLinkXunitOnlyIndirectly) {
  EXPECT_EQ(ChainProbe::OwnVersion(), "1.02 (Build 111116)");
}

}  // namespace
