#pragma once

class QApplication;

// The always-light look of the app, in Chinese: Fusion with a light palette, the zh locale and
// Qt's own texts (dialog buttons, date pickers, text editing) in Chinese.
void applyAppStyle(QApplication &app);
