// The name of the executable-file section that holds the product version
// text, shared by the code that places the text and the code that reads it.
#pragma once

#define XUNIT_VERSION_SECTION ".adjustor_version"
