// Which build this is: the number of the VERSION file and the commit it was built from
// (written at every build by cmake/version.cmake).
#pragma once

extern const char* const vornVersion;      // "1.0.0"
extern const char* const vornCommit;       // `git describe --always --dirty`, or "" outside a checkout
extern const char* const vornVersionText;  // "vorn 1.0.0 (<commit>)", or "vorn 1.0.0"
