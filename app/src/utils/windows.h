#pragma once

class QWidget;

// The main window's options: 800 × 800 centred, at least 400 × 400, titled "岚溪理财", shown in
// the task bar and focused — also when the platform left it maximised, minimised or full-screen.
namespace WindowUtil {

// Starts the ready-to-show sequence of `window`; it runs once the event loop turns.
void init(QWidget *window);

// The sequence itself.
void readyToShow(QWidget *window);

}  // namespace WindowUtil
