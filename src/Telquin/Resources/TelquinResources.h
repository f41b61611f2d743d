#pragma once

// Registers the images and the help document compiled into the tool under
// ":/Telquin/Resources/". They live in a static library, whose resources Qt does not register
// by itself: without this call every picture loads empty, without an error. Safe to call more
// than once.
void initTelquinResources();
