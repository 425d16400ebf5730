// The product version text, placed in a section of its own in every
// executable that links xunit; GetProductVersion finds it there by name.
//
// This file is not part of the xunit archive: a static archive only
// contributes objects that something references, and nothing references this
// array. It is compiled as an object library whose object file xunit puts on
// the link line of every executable that links it, however indirectly.
// Internal linkage keeps two copies (should an executable ever get two) from
// clashing; "used" and "retain" keep the compiler and --gc-sections from
// dropping it.
#include "VersionSection.h"

namespace {

[[gnu::section(XUNIT_VERSION_SECTION), gnu::used, gnu::retain]] const char ProductVersionText[] = "1.02 (Build 111116)";

}  // namespace
