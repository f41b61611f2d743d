#pragma once

// Qt asks for the session's runtime directory (XDG_RUNTIME_DIR) while the application object
// starts. Where the session sets none (cron, ssh, containers, CI), Qt would make one up and
// say so on standard error, so every console run would print a line the tool never meant to.
// Instead the tool provides a private one before the application object exists:
// "telquin-runtime-<uid>" in the temporary directory, created with user-only permissions and
// used only when it is a real directory (not a symbolic link) owned by the user that nobody
// else may enter. A variable the session set is left as it is.
//
// True when a runtime directory is set afterwards; false leaves the variable unset (Qt then
// falls back to its own choice and says so).
bool provideRuntimeDirectory();
