#pragma once

// Settings of the process's own environment, made once at the top of main(), before
// Qt or any thread reads them.
namespace ProcessEnvironment {
// Names the system's zone file in TZ when TZ is unset (see the source for why).
void init();
} // namespace ProcessEnvironment
