#pragma once

#include <QByteArray>

// Places only this user can enter, for what other users must not see or replace: the session's
// runtime directory, or one the tool makes for itself in the temporary directory.
//
// A place counts as private when it is a real directory (not a symbolic link) owned by the user
// that nobody else may enter (mode 0700). The check is made through a descriptor of the directory
// itself, so that nothing can be swapped in between the check and the answer.

// Whether the directory at path is private in that sense.
bool isPrivateDirectory(const QByteArray& path);

// "telquin-runtime-<uid>" in the temporary directory, created with user-only permissions when
// absent. Empty when it cannot be had: no usable temporary directory, or something that is not a
// private directory stands there (it is then left as it is).
QByteArray ownPrivateDirectory();

// Where only the user can create entries: the session's runtime directory (XDG_RUNTIME_DIR)
// when it is private, otherwise ownPrivateDirectory(). Empty when neither can be had.
QByteArray privateRuntimeDirectory();

// Qt asks for the session's runtime directory (XDG_RUNTIME_DIR) while the application object
// starts. Where the session sets none (cron, ssh, containers, CI), Qt would make one up and
// say so on standard error, so every console run would print a line the tool never meant to.
// Instead the tool provides ownPrivateDirectory() before the application object exists. A
// variable the session set is left as it is.
//
// True when a runtime directory is set afterwards; false leaves the variable unset (Qt then
// falls back to its own choice and says so).
bool provideRuntimeDirectory();
