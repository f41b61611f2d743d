#pragma once

#include <QMessageBox>

class QWidget;

// Shows a fatal start-up error: the message followed by " Exiting QVR Telquin." in a modal
// box titled "QVR Telquin Error", parented to the main window. Where nobody can close a
// box (the offscreen platform), the same text goes to standard error instead.
void ShowFatalError(const char* text, QWidget* parent, QMessageBox::Icon icon);
